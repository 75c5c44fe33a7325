#include "motor_formulas/motor.h"

#include <algorithm>
#include <deque>
#include <new>
#include <tuple>

#include "motor_formulas/evaluador.h"
#include "nucleo/libro.h"

namespace motor_formulas {

using nucleo::ErrorCelda;
using nucleo::TipoCelda;
using nucleo::Valor;

bool Motor::hojaValida(int32_t hoja) const {
  return hoja >= 0 && hoja < libro_->numHojas() && libro_->hojas[size_t(hoja)];
}

const nucleo::Celda* Motor::celdaFormula(uint64_t id) const {
  const int32_t hoja = nucleo::hojaDeClaveCelda(id);
  if (!hojaValida(hoja)) return nullptr;
  const nucleo::Celda* c =
      libro_->hoja(hoja).celda(nucleo::filaDeClaveCelda(id), nucleo::columnaDeClaveCelda(id));
  return c && c->tipo == TipoCelda::Formula ? c : nullptr;
}

// The cell to write a formula's value into, looked up for writing (a recalculation reaches
// formulas and the edited cell, whose bands are to be written anyway).
nucleo::Celda* Motor::celdaFormulaPropia(uint64_t id) {
  const int32_t hoja = nucleo::hojaDeClaveCelda(id);
  if (!hojaValida(hoja)) return nullptr;
  nucleo::Celda* c =
      libro_->hoja(hoja).celda(nucleo::filaDeClaveCelda(id), nucleo::columnaDeClaveCelda(id));
  return c && c->tipo == TipoCelda::Formula ? c : nullptr;
}

const NodoExpr* Motor::arbolDe(uint64_t id, const std::string& entrada) {
  EntradaArbol& e = arboles_(id);
  e.pasada = pasada_;
  if (entrada.empty()) {
    e.forma = UsoForma();
    e.arbol = nullptr;
    e.largo = 0;
    return nullptr;
  }
  const uint64_t huella = std::hash<std::string>()(entrada);
  if (!e.forma || e.largo != entrada.size() || e.huella != huella) {
    e.forma = formas_.tomar(entrada, nucleo::filaDeClaveCelda(id), nucleo::columnaDeClaveCelda(id), &e.forma);
    e.arbol = e.forma.get()->arbol.get();
    e.huella = huella;
    e.largo = uint32_t(entrada.size());
  }
  return e.arbol;
}

nucleo::Valor Motor::evaluarArbol(uint64_t id, const NodoExpr& arbol, IndiceColumnas* indice) {
  return evaluarArbol(nucleo::hojaDeClaveCelda(id), nucleo::filaDeClaveCelda(id), nucleo::columnaDeClaveCelda(id),
                      arbol, indice);
}

// A formula whose evaluation runs out of memory shows "#¡VALOR!", like one past a stated limit:
// what it allocated is freed on the way out, and the rest of the workbook is recalculated.
nucleo::Valor Motor::evaluarArbol(int32_t hoja, int32_t fila, int32_t col, const NodoExpr& arbol,
                                  IndiceColumnas* indice) {
  try {
    Evaluador ev(libro_, hoja);
    ev.filaBase = fila;
    ev.colBase = col;
    ev.indice = indice;
    return ev.evaluar(arbol);
  } catch (const std::bad_alloc&) {
    return Valor::deError(ErrorCelda::ValorInvalido);
  }
}

// Parsed without a cell: every reference reads as written.
nucleo::Valor Motor::evaluarFormula(int32_t hoja, const std::string& entrada) {
  PtrNodo arbol = entrada.empty() ? nullptr : Parser::parsear(entrada.substr(1));
  if (!arbol) return Valor::deError(ErrorCelda::ValorInvalido);
  return evaluarArbol(hoja, 0, 0, *arbol, nullptr);
}

// ---- Precedents ----

Motor::Precedentes Motor::precedentesDe(int32_t hoja, int32_t fila, int32_t col, const NodoExpr* arbol) {
  Precedentes p;
  if (!arbol) return p;
  auto hojaDe = [&](const RefCelda& r) { return r.hoja.empty() ? hoja : libro_->indiceHoja(r.hoja); };
  auto filaDe = [fila](const RefCelda& r) { return r.filaAbs ? r.fila : r.fila + fila; };
  auto colDe = [col](const RefCelda& r) { return r.colAbs ? r.col : r.col + col; };
  // Depth first, children in order, with an explicit stack: trees may be deep.
  std::vector<const NodoExpr*>& pila = pila_;
  pila.assign(1, arbol);
  while (!pila.empty()) {
    const NodoExpr* n = pila.back();
    pila.pop_back();
    if (n->tipo == NodoExpr::Referencia) {
      const int32_t h = hojaDe(n->ref());
      if (h >= 0) p.ids.push_back(nucleo::claveCelda(h, filaDe(n->ref()), colDe(n->ref())));
    } else if (n->tipo == NodoExpr::Rango) {
      const int32_t h = hojaDe(n->ref());
      if (h < 0) continue;
      const int32_t f1 = filaDe(n->ref()), c1 = colDe(n->ref());
      const int32_t f2 = filaDe(n->ref2()), c2 = colDe(n->ref2());
      Rectangulo r{h, std::min(f1, f2), std::min(c1, c2), std::max(f1, f2), std::max(c1, c2)};
      const uint64_t area = uint64_t(r.fila2 - r.fila1 + 1) * uint64_t(r.col2 - r.col1 + 1);
      if (area <= kCeldasExpandidas && p.ids.size() + area <= kMaxIdsPorFormula) {
        for (int32_t f = r.fila1; f <= r.fila2; ++f)
          for (int32_t c = r.col1; c <= r.col2; ++c) p.ids.push_back(nucleo::claveCelda(h, f, c));
      } else {
        p.rangos.push_back(r);
      }
    } else {
      if (n->tipo == NodoExpr::Funcion && (n->texto() == "HOY" || n->texto() == "AHORA")) p.volatil = true;
      for (auto it = n->hijos.rbegin(); it != n->hijos.rend(); ++it)
        if (*it) pila.push_back(it->get());
    }
  }
  std::sort(p.ids.begin(), p.ids.end());
  p.ids.erase(std::unique(p.ids.begin(), p.ids.end()), p.ids.end());
  std::sort(p.rangos.begin(), p.rangos.end(), [](const Rectangulo& a, const Rectangulo& b) {
    return std::tie(a.hoja, a.fila1, a.col1, a.fila2, a.col2) <
           std::tie(b.hoja, b.fila1, b.col1, b.fila2, b.col2);
  });
  p.rangos.erase(std::unique(p.rangos.begin(), p.rangos.end()), p.rangos.end());
  return p;
}

std::vector<uint64_t> Motor::extraerPrecedentes(int32_t hoja, const std::string& entrada) {
  PtrNodo arbol = entrada.empty() ? nullptr : Parser::parsear(entrada.substr(1));
  return precedentesDe(hoja, 0, 0, arbol.get()).ids;
}

std::vector<Motor::Rectangulo> Motor::extraerRangos(int32_t hoja, const std::string& entrada) {
  PtrNodo arbol = entrada.empty() ? nullptr : Parser::parsear(entrada.substr(1));
  return precedentesDe(hoja, 0, 0, arbol.get()).rangos;
}

// Where a formula's rectangles are filed: under each column while narrow and within the
// formula's budget of column entries (a formula of a million narrow ranges must not cost 64
// entries each), else in its sheet's list. The same answer for the same list, in order.
bool Motor::porColumnas(const Rectangulo& r, size_t& usadas) {
  const size_t ancho = size_t(r.col2 - r.col1) + 1;
  if (ancho > size_t(kColumnasPorCubeta) || usadas + ancho > kMaxEntradasPorFormula) return false;
  usadas += ancho;
  return true;
}

void Motor::quitarRangos(uint64_t id) {
  auto it = rangos_.find(id);
  if (it == rangos_.end()) return;
  auto quitar = [id](auto& v) {
    v.erase(std::remove_if(v.begin(), v.end(), [id](const auto& e) { return e.formula == id; }), v.end());
  };
  size_t usadas = 0;
  for (const Rectangulo& r : it->second) {
    if (!porColumnas(r, usadas)) {
      auto a = anchos_.find(r.hoja);
      if (a == anchos_.end()) continue;
      quitar(a->second);
      if (a->second.empty()) anchos_.erase(a);
      continue;
    }
    for (int32_t c = r.col1; c <= r.col2; ++c) {
      auto b = porColumna_.find(claveColumna(r.hoja, c));
      if (b == porColumna_.end()) continue;
      quitar(b->second);
      if (b->second.empty()) porColumna_.erase(b);
    }
  }
  rangos_.erase(it);
}

bool Motor::fijarDependencias(uint64_t id, Precedentes p) {
  const bool conLista = !p.ids.empty();
  if (p.volatil) volatiles_.insert(id);
  else if (!volatiles_.empty()) volatiles_.erase(id);
  libro_->establecerPrecedentes(id, p.ids);
  quitarRangos(id);
  if (p.rangos.empty()) return conLista;
  archivarRangos(id, p.rangos);
  rangos_[id] = std::move(p.rangos);
  return conLista;
}

void Motor::archivarRangos(uint64_t id, const std::vector<Rectangulo>& rangos) {
  size_t usadas = 0;
  for (const Rectangulo& r : rangos) {
    if (!porColumnas(r, usadas)) {
      anchos_[r.hoja].push_back({id, r});
      continue;
    }
    for (int32_t c = r.col1; c <= r.col2; ++c)
      porColumna_[claveColumna(r.hoja, c)].push_back({id, r.fila1, r.fila2});
  }
}

void Motor::actualizarDependencias(int32_t hoja, int32_t fila, int32_t col) {
  // Off the grid the id would alias a real cell («0, 65536» is A1) and drop its edges.
  if (!nucleo::dentroDeLaGrilla(fila, col)) return;
  const uint64_t id = nucleo::claveCelda(hoja, fila, col);
  const nucleo::Celda* c = hojaValida(hoja) ? libro_->hoja(hoja).celda(fila, col) : nullptr;
  if (!c || c->tipo != TipoCelda::Formula) {
    libro_->quitarDependencias(id);
    quitarRangos(id);
    arboles_.quitar(id);
    volatiles_.erase(id);
    return;
  }
  fijarDependencias(id, precedentesDe(hoja, fila, col, arbolDe(id, c->entrada)));
}

const std::vector<Motor::Rectangulo>* Motor::rangosDe(uint64_t formula) const {
  auto it = rangos_.find(formula);
  return it == rangos_.end() ? nullptr : &it->second;
}

void Motor::leenPorRango(uint64_t celda, std::vector<uint64_t>& salida) const {
  const int32_t h = nucleo::hojaDeClaveCelda(celda), f = nucleo::filaDeClaveCelda(celda);
  const int32_t c = nucleo::columnaDeClaveCelda(celda);
  if (!porColumna_.empty()) {
    auto b = porColumna_.find(claveColumna(h, c));
    if (b != porColumna_.end())
      for (const EntradaColumna& e : b->second)
        if (f >= e.fila1 && f <= e.fila2) salida.push_back(e.formula);
  }
  if (!anchos_.empty()) {
    auto a = anchos_.find(h);
    if (a != anchos_.end())
      for (const EntradaAncha& e : a->second)
        if (e.rect.contiene(h, f, c)) salida.push_back(e.formula);
  }
}

std::vector<uint64_t> Motor::formulasQueLeenRango(uint64_t celda) const {
  std::vector<uint64_t> r;
  leenPorRango(celda, r);
  std::sort(r.begin(), r.end());
  r.erase(std::unique(r.begin(), r.end()), r.end());
  return r;
}

// A dependent may come twice (a cell read alone and through a range): the recalculation counts
// and discounts every edge alike, so repeats do no harm.
void Motor::dependientesDe(uint64_t id, std::vector<uint64_t>& salida) const {
  salida.clear();
  // In sheet order rather than the set's: kinder to the caches when there are many.
  libro_->dependientes.de(id).anexarOrdenados(salida);
  leenPorRango(id, salida);
}

void Motor::dependientesPorId(uint64_t id, std::vector<uint64_t>& salida, bool soloGrafo) const {
  if (!soloGrafo) {
    dependientesDe(id, salida);
    return;
  }
  salida.clear();
  libro_->dependientes.de(id).anexarOrdenados(salida);
}

// ---- Recalculation ----

// The wait of rectangle readers in a full recalculation. The pass's formula cells are grouped by
// (sheet, column) and sorted by row; over each group a tree counts the cells not yet evaluated in
// each span of rows. A reader waits on the few tree nodes that cover the rows of its rectangle in
// each column, as on one edge, and is released from it when all of them reach zero. Which
// formulas are evaluated, and after what, is the same as with an edge from every cell; the cost
// is that of the cells and rectangles times the trees' depth.
struct Motor::EsperaRangos {
  struct Grupo {
    int32_t hoja;
    int32_t col;
    size_t desde;   // its rows in filas_, ascending
    size_t hasta;
    size_t ancho;   // leaves of its tree (a power of two)
    size_t arbol;   // its tree's first node in cuenta_ (node 1 of the tree)
  };
  std::vector<Grupo> grupos;
  std::vector<int32_t> filas;
  std::vector<uint32_t> nodoDe;      // node index of each row's formula
  std::vector<uint32_t> grupoDe;     // per node: group, or kSin
  std::vector<uint32_t> hojaDe;      // per node: leaf position within its group
  std::vector<int32_t> cuenta;       // per tree node: formulas below it not yet evaluated
  std::vector<uint32_t> inicio;      // per tree node: its waits in esperas[inicio .. inicio+1)
  std::vector<uint32_t> esperas;     // wait indices
  std::vector<uint32_t> lector;      // per wait: the formula's node
  std::vector<uint32_t> pendientes;  // per wait: its tree nodes not yet at zero
  static constexpr uint32_t kSin = UINT32_MAX;

  // Groups the nodes that are formula cells (`celdas` not null).
  void agrupar(const std::vector<nucleo::Celda*>& celdas, const TablaIds<char>& indice) {
    const size_t n = celdas.size();
    grupoDe.assign(n, kSin);
    hojaDe.assign(n, 0);
    // Sheet, column and row packed in one key (sheet index below 2^15, row below 2^24).
    std::vector<std::pair<uint64_t, uint32_t>> orden;
    for (size_t i = 0; i < n; ++i) {
      if (!celdas[i]) continue;
      const uint64_t id = indice[i].id;
      orden.emplace_back((uint64_t(nucleo::hojaDeClaveCelda(id)) << 48) |
                             (uint64_t(uint32_t(nucleo::columnaDeClaveCelda(id))) << 24) |
                             uint64_t(uint32_t(nucleo::filaDeClaveCelda(id))),
                         uint32_t(i));
    }
    std::sort(orden.begin(), orden.end());
    size_t nodos = 0;
    for (size_t k = 0; k < orden.size();) {
      const uint64_t linea = orden[k].first >> 24;
      Grupo g{int32_t(linea >> 24), int32_t(linea & 0xFFFFFF), filas.size(), 0, 1, 0};
      for (; k < orden.size() && (orden[k].first >> 24) == linea; ++k) {
        grupoDe[orden[k].second] = uint32_t(grupos.size());
        hojaDe[orden[k].second] = uint32_t(filas.size() - g.desde);
        filas.push_back(int32_t(orden[k].first & 0xFFFFFF));
        nodoDe.push_back(orden[k].second);
      }
      g.hasta = filas.size();
      while (g.ancho < g.hasta - g.desde) g.ancho *= 2;
      g.arbol = nodos;
      nodos += 2 * g.ancho;
      grupos.push_back(g);
    }
    cuenta.assign(nodos, 0);
    for (const Grupo& g : grupos) {
      int32_t* t = cuenta.data() + g.arbol;  // t[1] is the root, t[ancho + j] leaf j
      for (size_t j = 0; j < g.hasta - g.desde; ++j) t[g.ancho + j] = 1;
      for (size_t v = g.ancho - 1; v >= 1; --v) t[v] = t[2 * v] + t[2 * v + 1];
    }
  }

  // The waits of formula node `i` on its rectangles; the tree nodes of each are returned in
  // `pares` as (tree node, wait). Returns how many waits it took, and whether a rectangle holds
  // the formula's own cell (which it then does not wait on).
  size_t esperar(uint32_t i, const std::vector<Rectangulo>& rangos,
                 std::vector<std::pair<uint32_t, uint32_t>>& pares, bool& propia) {
    size_t tomadas = 0;
    for (const Rectangulo& r : rangos) {
      auto g = std::lower_bound(grupos.begin(), grupos.end(), std::make_pair(r.hoja, r.col1),
                                [](const Grupo& a, const std::pair<int32_t, int32_t>& b) {
                                  return std::make_pair(a.hoja, a.col) < b;
                                });
      for (; g != grupos.end() && g->hoja == r.hoja && g->col <= r.col2; ++g) {
        const auto primera = filas.begin() + ptrdiff_t(g->desde), ultima = filas.begin() + ptrdiff_t(g->hasta);
        size_t lo = size_t(std::lower_bound(primera, ultima, r.fila1) - primera);
        const size_t hi = size_t(std::upper_bound(primera, ultima, r.fila2) - primera);
        if (lo >= hi) continue;
        const size_t propio = grupoDe[i] == uint32_t(g - grupos.begin()) ? hojaDe[i] : SIZE_MAX;
        if (propio >= lo && propio < hi) {
          propia = true;
          tomadas += cubrir(*g, lo, propio, i, pares);
          lo = propio + 1;
        }
        tomadas += cubrir(*g, lo, hi, i, pares);
      }
    }
    return tomadas;
  }

  // One wait of node i on leaves [lo, hi) of the group; 0 when the span is empty.
  size_t cubrir(const Grupo& g, size_t lo, size_t hi, uint32_t i, std::vector<std::pair<uint32_t, uint32_t>>& pares) {
    if (lo >= hi) return 0;
    const uint32_t espera = uint32_t(lector.size());
    lector.push_back(i);
    uint32_t n = 0;
    for (size_t a = lo + g.ancho, b = hi + g.ancho; a < b; a >>= 1, b >>= 1) {
      if (a & 1) {
        pares.emplace_back(uint32_t(g.arbol + a++), espera);
        ++n;
      }
      if (b & 1) {
        pares.emplace_back(uint32_t(g.arbol + --b), espera);
        ++n;
      }
    }
    pendientes.push_back(n);
    return 1;
  }

  void indexar(std::vector<std::pair<uint32_t, uint32_t>>& pares) {
    std::sort(pares.begin(), pares.end());
    inicio.assign(cuenta.size() + 1, 0);
    for (const auto& [nodo, espera] : pares) ++inicio[nodo + 1];
    for (size_t v = 0; v < cuenta.size(); ++v) inicio[v + 1] += inicio[v];
    esperas.resize(pares.size());
    for (size_t k = 0; k < pares.size(); ++k) esperas[k] = pares[k].second;
    std::vector<std::pair<uint32_t, uint32_t>>().swap(pares);
  }

  // Node k has been evaluated: calls listo(reader) for every wait this releases.
  template <class F>
  void evaluada(uint32_t k, F&& listo) {
    if (grupoDe.empty() || grupoDe[k] == kSin) return;
    const Grupo& g = grupos[grupoDe[k]];
    for (size_t v = g.ancho + hojaDe[k]; v >= 1; v >>= 1) {
      const size_t nodo = g.arbol + v;
      if (--cuenta[nodo] != 0) continue;
      for (uint32_t e = inicio[nodo]; e < inicio[nodo + 1]; ++e)
        if (--pendientes[esperas[e]] == 0) listo(lector[esperas[e]]);
    }
  }
};

// One pass over the cells reachable from the origins: search, in-degrees among the affected
// formulas, then evaluation in dependency order. Whatever is never ready lies on a cycle or
// depends on one and shows "#¡CIRCULAR!".
void Motor::recalcular(const std::vector<uint64_t>& origenes,
                       const std::vector<Conocida>* conocidas, bool todas) {
  // Node numbers are the positions in this table: ids are only ever appended to it, so it also
  // lists the nodes in the order they were found.
  TablaIds<char> indice;
  indice.reservar(origenes.size() + 16);
  auto nodo = [&indice](size_t i) { return indice[i].id; };
  std::vector<uint32_t> inicio;   // edges of node i: aristas[inicio[i] .. inicio[i + 1])
  std::vector<uint32_t> aristas;  // target node indices
  bool guardadas = true;
  std::vector<uint8_t> propia;    // the formula reads its own cell
  for (uint64_t o : origenes) {
    bool nuevo = false;
    indice.insertar(o, nuevo);
  }
  std::vector<uint64_t> deps;
  for (size_t i = 0; i < indice.size(); ++i) {
    if (guardadas) inicio.push_back(uint32_t(aristas.size()));
    propia.push_back(0);
    const uint64_t id = nodo(i);
    dependientesPorId(id, deps, todas);
    if (deps.size() > 64) indice.reservar(indice.size() + deps.size());
    for (uint64_t d : deps) {
      if (d == id) {
        propia[i] = 1;
        continue;
      }
      bool nuevo = false;
      const uint32_t destino = uint32_t(indice.insertar(d, nuevo));
      if (guardadas) aristas.push_back(destino);
    }
    if (guardadas && aristas.size() > maxAristas_) {
      guardadas = false;
      std::vector<uint32_t>().swap(aristas);
      std::vector<uint32_t>().swap(inicio);
    }
  }
  if (guardadas) inicio.push_back(uint32_t(aristas.size()));
  // Calls f with the index of every dependent of node i other than itself.
  auto vecinos = [&](size_t i, auto&& f) {
    if (guardadas) {
      for (uint32_t e = inicio[i]; e < inicio[i + 1]; ++e) f(aristas[e]);
      return;
    }
    const uint64_t id = nodo(i);
    dependientesPorId(id, deps, todas);
    for (uint64_t d : deps)
      if (d != id) f(uint32_t(indice.posicion(d)));
  };

  const size_t n = indice.size();
  std::vector<nucleo::Celda*> celdas(n, nullptr);
  // Origins are distinct in every caller, so the first nodes are the origins in order.
  const size_t sabidas = conocidas ? std::min(conocidas->size(), n) : 0;
  for (size_t i = 0; i < n; ++i)
    celdas[i] = i < sabidas ? (*conocidas)[i].celda : celdaFormulaPropia(nodo(i));

  std::vector<int32_t> grado(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (!celdas[i]) continue;
    vecinos(i, [&](uint32_t d) {
      if (celdas[d]) ++grado[d];
    });
  }
  // A formula outside this pass that is still unevaluated because of a cycle keeps its dependents
  // here unevaluated too, exactly as a full recalculation would leave them.
  if (!enCiclo_.empty()) {
    for (uint64_t c : enCiclo_) {
      if (indice.posicion(c) != TablaIds<char>::kNinguna) continue;
      dependientesDe(c, deps);
      for (uint64_t d : deps) {
        const size_t nodo = indice.posicion(d);
        if (d != c && nodo != TablaIds<char>::kNinguna && celdas[nodo]) ++grado[nodo];
      }
    }
  }

  EsperaRangos rangos;
  const bool esperanRangos = todas && !rangos_.empty();  // else nobody waits on a rectangle
  if (esperanRangos) {
    rangos.agrupar(celdas, indice);
    std::vector<std::pair<uint32_t, uint32_t>> pares;
    for (size_t i = 0; i < n; ++i) {
      if (!celdas[i]) continue;
      const auto r = rangos_.find(nodo(i));
      if (r == rangos_.end()) continue;
      bool propiaPorRango = false;
      grado[i] += int32_t(rangos.esperar(uint32_t(i), r->second, pares, propiaPorRango));
      if (propiaPorRango) propia[i] = 1;
    }
    rangos.indexar(pares);
  }

  std::deque<uint32_t> listos;
  for (size_t i = 0; i < n; ++i)
    if (celdas[i] && grado[i] == 0) listos.push_back(uint32_t(i));
  std::vector<uint8_t> hecho(n, 0);
  IndiceColumnas columnas;  // no cell is added or removed until the pass ends
  // A cascade over a large sheet reads cells and trees far apart: the ones a few steps ahead are
  // asked for early, so their cache misses overlap with this evaluation.
  constexpr size_t kAdelanto = 8;
  while (!listos.empty()) {
    if (listos.size() > kAdelanto) {
      const uint32_t p = listos[kAdelanto];
      if (celdas[p]) __builtin_prefetch(celdas[p]);
      if (p >= sabidas) arboles_.anticipar(nodo(p));
    }
    const uint32_t k = listos.front();
    listos.pop_front();
    hecho[k] = 1;
    nucleo::Celda* c = celdas[k];
    if (propia[k]) {
      c->valor = Valor::deError(ErrorCelda::Circular);
    } else {
      const NodoExpr* arbol = k < sabidas ? (*conocidas)[k].arbol : arbolDe(nodo(k), c->entrada);
      if (arbol) {
        c->valor = evaluarArbol(nodo(k), *arbol, &columnas);
      } else {
        c->valor = Valor::deError(ErrorCelda::ValorInvalido);
      }
    }
    vecinos(k, [&](uint32_t d) {
      if (celdas[d] && !hecho[d] && --grado[d] == 0) listos.push_back(d);
    });
    if (esperanRangos) {
      rangos.evaluada(k, [&](uint32_t d) {
        if (celdas[d] && !hecho[d] && --grado[d] == 0) listos.push_back(d);
      });
    }
  }
  for (size_t i = 0; i < n; ++i) {
    enCiclo_.erase(nodo(i));
    if (celdas[i] && !hecho[i]) {
      celdas[i]->valor = Valor::deError(ErrorCelda::Circular);
      enCiclo_.insert(nodo(i));
    }
  }
}

void Motor::recalcularCascada(uint64_t id) { recalcular({id}); }

void Motor::recalcularTodo() {
  // The graph is rebuilt in place: an entry that comes out the same is left alone, which spares
  // the allocator after undo, sorting and structural edits; what remains stale is removed below.
  rangos_.clear();
  porColumna_.clear();
  anchos_.clear();
  enCiclo_.clear();
  volatiles_.clear();
  ++pasada_;
  // The graph's tables grow by doubling as they fill: cheap for flat arrays, and room reserved for
  // every cell would hold three times what a sheet of formulas beside their data needs.
  std::vector<uint64_t> formulas;
  std::vector<Conocida> conocidas;
  size_t conLista = 0;  // formulas found that have an entry in the graph
  for (int32_t h = 0; h < libro_->numHojas(); ++h) {
    if (!libro_->hojas[size_t(h)]) continue;
    // Read through the constant map, so that only the bands holding formulas are made this
    // workbook's own (after undo they are shared with a snapshot): their values are written below.
    const nucleo::Hoja& lectura = libro_->hoja(h);
    const size_t desde = formulas.size();
    for (const auto& [clave, celda] : lectura.celdas) {
      const int32_t fila = nucleo::filaDeClaveMapa(clave), col = nucleo::columnaDeClaveMapa(clave);
      if (celda.tipo != TipoCelda::Formula || !nucleo::dentroDeLaGrilla(fila, col)) continue;
      const uint64_t id = nucleo::claveCelda(h, fila, col);
      const NodoExpr* arbol = arbolDe(id, celda.entrada);
      conLista += fijarDependencias(id, precedentesDe(h, fila, col, arbol));
      formulas.push_back(id);
      conocidas.push_back({nullptr, arbol});
    }
    for (size_t i = desde; i < formulas.size(); ++i)
      conocidas[i].celda = libro_->hoja(h).celda(nucleo::filaDeClaveCelda(formulas[i]),
                                                 nucleo::columnaDeClaveCelda(formulas[i]));
  }
  // Entries of cells that are no longer formulas go; usually there are none, and then the count
  // says so without a look at each.
  if (libro_->precedentes.size() > conLista) {
    std::vector<uint64_t> vigentes = formulas;
    std::sort(vigentes.begin(), vigentes.end());
    std::vector<uint64_t> viejos;
    for (const auto& entrada : libro_->precedentes)
      if (!std::binary_search(vigentes.begin(), vigentes.end(), entrada.id)) viejos.push_back(entrada.id);
    for (uint64_t id : viejos) libro_->quitarDependencias(id);
  }
  // Trees of cells that are no longer formulas go.
  arboles_.quitarSi([this](const auto& e) { return e.valor.pasada != pasada_; });
  recalcular(formulas, &conocidas, true);
}

// ---- Typed entries ----

void Motor::establecerCelda(int32_t hoja, int32_t fila, int32_t col, const std::string& texto) {
  // Coordinates off the grid would alias other cells in the graph's ids.
  if (!hojaValida(hoja) || !nucleo::dentroDeLaGrilla(fila, col)) return;
  if (texto.empty()) {
    limpiarCelda(hoja, fila, col);
    return;
  }
  nucleo::Celda& c = libro_->hoja(hoja).celdaMut(fila, col);
  c.entrada = texto;
  c.valor = Valor{};
  nucleo::Formato provisional;
  provisional.formatoNumero = c.formato.formatoNumero;
  provisional.decimales = c.formato.decimales;
  provisional.miles = c.formato.miles;
  double numero = 0;
  if (texto.size() >= 2 && texto[0] == '=') {
    c.tipo = TipoCelda::Formula;
  } else if (nucleo::parsearFecha(texto, numero)) {
    c.tipo = TipoCelda::Numero;
    c.numero = numero;
    if (c.formato.formatoNumero == nucleo::FormatoNumero::General)
      c.formato.formatoNumero = nucleo::FormatoNumero::Fecha;
  } else if (nucleo::parsearNumeroUsuario(texto, numero, &provisional)) {
    c.tipo = TipoCelda::Numero;
    c.numero = numero;
    if (c.formato.formatoNumero == nucleo::FormatoNumero::General) {
      c.formato.formatoNumero = provisional.formatoNumero;
      c.formato.decimales = provisional.decimales;
      c.formato.miles = provisional.miles;
    }
  } else {
    c.tipo = TipoCelda::Texto;
  }
  actualizarDependencias(hoja, fila, col);
  libro_->modificado = true;
  recalcularCascada(nucleo::claveCelda(hoja, fila, col));
}

void Motor::limpiarCelda(int32_t hoja, int32_t fila, int32_t col) {
  if (!hojaValida(hoja) || !nucleo::dentroDeLaGrilla(fila, col)) return;
  nucleo::Hoja& h = libro_->hoja(hoja);
  nucleo::Celda* c = h.celda(fila, col);
  if (!c) return;
  const uint64_t id = nucleo::claveCelda(hoja, fila, col);
  libro_->quitarDependencias(id);
  quitarRangos(id);
  arboles_.quitar(id);
  volatiles_.erase(id);
  c->tipo = TipoCelda::Vacia;
  c->entrada.clear();
  c->numero = 0;
  c->valor = Valor{};
  if (c->formato.esPorDefecto()) h.quitarCelda(fila, col);
  libro_->modificado = true;
  recalcularCascada(id);
}

}  // namespace motor_formulas
