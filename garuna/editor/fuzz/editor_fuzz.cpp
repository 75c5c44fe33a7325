// A presentation from hostile bytes, then edits driven by the input: nothing may crash, every
// geometry stays finite, and undoing what the history holds restores the bytes exactly.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "editor/comandos.h"
#include "editor/comandos_diapositiva.h"
#include "editor/editor.h"
#include "nucleo/presentacion.h"
#include "nucleo/serializador.h"

namespace {

struct Guion {
  const uint8_t* p;
  size_t n;
  // An exhausted script yields zeros instead of reading past its end, so a step cut short still
  // gets all its arguments.
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  // Low byte first, as a signed 16-bit count of sixteenths: 0x40, 0x01 gives 320 / 16 = 20. The
  // result is always finite, from -2048 to 2047.9375.
  double coord() {
    const uint8_t bajo = byte(), alto = byte();
    return static_cast<int16_t>(bajo | (alto << 8)) / 16.0;
  }
};

// Works on a copy with the id counter levelled: insertions and groupings advance siguienteId
// before their command is made, so contents restored by undo could otherwise still differ in
// bytes.
std::vector<uint8_t> bytesDe(const nucleo::Presentacion& p) {
  nucleo::Presentacion c = p;
  c.siguienteId = 1;
  std::vector<uint8_t> b;
  nucleo::Serializador::serializar(c, b);
  return b;
}

// One script byte picks the action and the next ones its arguments. Each action runs at most one
// command, which the caller's count relies on.
void paso(editor::Editor& ed, Guion& g) {
  nucleo::Presentacion& p = *ed.presentacion;
  const uint64_t n = p.diapositivas.size();
  switch (g.byte() % 20) {
    case 0: ed.seleccionarTodo(); break;
    case 1: ed.seleccionarEnPunto(g.coord(), g.coord(), g.byte() & 1); break;
    case 2: ed.seleccionarRectangulo(g.coord(), g.coord(), g.coord(), g.coord()); break;
    case 3: {
      nucleo::Elemento e;
      e.x = g.coord();
      e.y = g.coord();
      e.ancho = g.byte();
      e.alto = g.byte();
      e.rotacion = g.coord();
      e.id = g.byte() % 8;  // small ids clash with loaded ones
      ed.insertarElemento(e);
      break;
    }
    case 4: ed.eliminarSeleccion(); break;
    case 5: ed.moverSeleccion(g.coord(), g.coord()); break;
    // Remainder 11 is no handle: iniciarArrastre turns it into Ninguno and starts nothing.
    case 6: ed.iniciarArrastre(static_cast<editor::Manejador>(g.byte() % 12), g.coord(), g.coord()); break;
    case 7: ed.actualizarArrastre(g.coord(), g.coord()); break;
    case 8: ed.confirmarArrastre(); break;
    case 9: ed.cancelarArrastre(); break;
    case 10: ed.traerAlFrente(); break;
    case 11: ed.atrasUnNivel(); break;
    case 12: ed.agruparSeleccion(); break;
    case 13: ed.desagruparSeleccion(); break;
    // With n slides the index runs from 0 to n + 1, so positions past the end are tried too.
    case 14: ed.ejecutar(std::make_unique<editor::CmdAgregarDiapositiva>(g.byte() % (n + 2))); break;
    case 15:
      if (n >= 2) ed.ejecutar(std::make_unique<editor::CmdEliminarDiapositiva>(g.byte() % (n + 1)));
      break;
    case 16: ed.ejecutar(std::make_unique<editor::CmdMoverDiapositiva>(g.byte() % (n + 1), g.byte() % (n + 1))); break;
    case 17:
      ed.ejecutar(std::make_unique<editor::CmdPropiedadesDiapositiva>(
          g.byte() % (n + 1), static_cast<int8_t>(g.byte()), nucleo::Transicion{g.byte(), g.byte()}, 0xFF000000u));
      break;
    case 18: ed.irADiapositiva(g.byte() % (n + 1)); break;
    default: ed.adelanteUnNivel(); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  if (tam < 1) return 0;
  // The first byte asks for the script's length, capped to what is left. With tam 100 and datos[0]
  // 30, bytes 1 to 30 are script and the last 69 are loaded as the presentation.
  const size_t largoGuion = std::min<size_t>(datos[0], tam - 1);
  Guion g{datos + 1, largoGuion};
  nucleo::Presentacion p;
  if (nucleo::Serializador::cargarMemoria(datos + 1 + largoGuion, tam - 1 - largoGuion, p) != 0) {
    nucleo::Presentacion nueva;
    p = nueva;
    for (int i = 0; i < 4; ++i) {
      nucleo::Elemento e;
      e.id = p.tomarId();
      e.x = 100.0 * i;
      e.ancho = e.alto = 80;
      e.grupo = i < 2 ? 99 : 0;
      p.diapositivas[0].elementos.push_back(e);
    }
  }
  editor::Editor ed(&p);
  const std::vector<uint8_t> inicial = bytesDe(p);
  size_t comandos = 0;
  while (g.n) {
    p.modificado = false;
    paso(ed, g);
    if (p.modificado) ++comandos;
  }
  // Live drag geometry belongs to no command, so it must go before the final bytes are taken: redo
  // could not bring it back.
  ed.cancelarArrastre();
  for (const nucleo::Diapositiva& d : p.diapositivas)
    for (const nucleo::Elemento& e : d.elementos)
      if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.ancho) || !std::isfinite(e.alto) ||
          !std::isfinite(e.rotacion))
        std::abort();
  const std::vector<uint8_t> final = bytesDe(p);
  while (ed.deshacer()) {
  }
  // Past 15 commands the oldest are dropped and undo stops short of the start, so only the redo
  // comparison below still applies.
  if (comandos <= editor::Historial::kMaximoPasos && bytesDe(p) != inicial) std::abort();
  while (ed.rehacer()) {
  }
  if (bytesDe(p) != final) std::abort();
  return 0;
}
