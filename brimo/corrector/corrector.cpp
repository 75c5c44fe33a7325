#include "corrector/corrector.h"

#include <hunspell.hxx>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <unordered_map>

#include "corrector/texto.h"

namespace corrector {

namespace {

// Answers kept per distinct word; a long session with many names stays bounded.
constexpr size_t kMaxRespuestas = 200000;
constexpr size_t kMaxSugerencias = 5;

// Words any usable Spanish dictionary accepts.
const char* const kPalabrasComunes[] = {"de", "la", "que", "el", "en", "casa"};

bool esPalabraSuelta(const std::string& palabra) {
  for (unsigned char c : palabra)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

// Answers are Hunspell's own, which the personal and ignored lists never change: the lists are
// looked up afresh on every question, so the kept answers stay valid when they grow.
struct Corrector::Privado {
  std::unique_ptr<Hunspell> hunspell;
  std::string rutaAff, rutaDic;
  mutable std::unordered_map<std::string, bool> correctas;

  mutable std::mutex cerrojo;  // guards what follows, shared with the background thread
  mutable std::unordered_map<std::string, std::vector<std::string>> sugeridas;
  mutable std::deque<std::string> cola;
  mutable std::unordered_set<std::string> pedidas;
  mutable std::condition_variable hayTrabajo;
  bool parar = false;
  std::function<void()> listas;
  std::thread fondo;

  void trabajar(std::string aff, std::string dic);
};

void Corrector::Privado::trabajar(std::string aff, std::string dic) {
  Hunspell propio(aff.c_str(), dic.c_str(), nullptr);
  std::unique_lock<std::mutex> bloqueo(cerrojo);
  for (;;) {
    hayTrabajo.wait(bloqueo, [&] { return parar || !cola.empty(); });
    if (parar) return;
    const std::string palabra = std::move(cola.front());
    cola.pop_front();
    bloqueo.unlock();
    std::vector<std::string> lista = propio.suggest(palabra);
    if (lista.size() > kMaxSugerencias) lista.resize(kMaxSugerencias);
    bloqueo.lock();
    if (parar) return;
    if (sugeridas.size() >= kMaxRespuestas) sugeridas.clear();
    sugeridas[palabra] = std::move(lista);
    pedidas.erase(palabra);
    if (cola.empty() && listas) {
      const std::function<void()> avisar = listas;
      bloqueo.unlock();
      avisar();
      bloqueo.lock();
    }
  }
}

Corrector::Corrector() : p_(std::make_unique<Privado>()) {}
Corrector::~Corrector() { detenerFondo(); }

void Corrector::detenerFondo() {
  {
    std::lock_guard<std::mutex> bloqueo(p_->cerrojo);
    p_->parar = true;
  }
  p_->hayTrabajo.notify_all();
  if (p_->fondo.joinable()) p_->fondo.join();
  std::lock_guard<std::mutex> bloqueo(p_->cerrojo);
  p_->parar = false;
  p_->cola.clear();
  p_->pedidas.clear();
}

void Corrector::sugerirEnSegundoPlano(std::function<void()> listas) {
  detenerFondo();
  p_->listas = std::move(listas);
  if (p_->hunspell) p_->fondo = std::thread(&Privado::trabajar, p_.get(), p_->rutaAff, p_->rutaDic);
}

bool Corrector::cargar(const std::string& rutaAff, const std::string& rutaDic) {
  const bool enFondo = p_->fondo.joinable();
  detenerFondo();
  p_->hunspell = std::make_unique<Hunspell>(rutaAff.c_str(), rutaDic.c_str(), nullptr);
  p_->rutaAff = rutaAff;
  p_->rutaDic = rutaDic;
  p_->correctas.clear();
  {
    std::lock_guard<std::mutex> bloqueo(p_->cerrojo);
    p_->sugeridas.clear();
  }
  bool util = false;
  for (const char* palabra : kPalabrasComunes)
    if (p_->hunspell->spell(std::string(palabra))) util = true;
  if (!util) p_->hunspell.reset();
  if (enFondo || p_->listas) sugerirEnSegundoPlano(p_->listas);
  return listo();
}

bool Corrector::listo() const { return p_->hunspell != nullptr; }

bool Corrector::palabraCorrecta(const std::string& palabra) const {
  if (!p_->hunspell) return true;
  auto it = p_->correctas.find(palabra);
  if (it != p_->correctas.end()) return it->second;
  if (p_->correctas.size() >= kMaxRespuestas) p_->correctas.clear();
  const bool bien = p_->hunspell->spell(palabra);
  p_->correctas.emplace(palabra, bien);
  return bien;
}

bool Corrector::enPersonal(const std::string& palabra) const { return personal_.count(aMinuscula(palabra)) != 0; }

void Corrector::ignorar(const std::string& palabra) {
  ignoradas_.insert(aMinuscula(palabra));
}

bool Corrector::ignorada(const std::string& palabra) const { return ignoradas_.count(aMinuscula(palabra)) != 0; }

std::vector<std::string> Corrector::sugerencias(const std::string& palabra) const {
  if (!p_->hunspell) return {};
  {
    std::lock_guard<std::mutex> bloqueo(p_->cerrojo);
    auto it = p_->sugeridas.find(palabra);
    if (it != p_->sugeridas.end()) return it->second;
    if (p_->fondo.joinable()) {
      if (p_->pedidas.insert(palabra).second) {
        p_->cola.push_back(palabra);
        p_->hayTrabajo.notify_one();
      }
      return {};
    }
  }
  std::vector<std::string> lista = p_->hunspell->suggest(palabra);
  if (lista.size() > kMaxSugerencias) lista.resize(kMaxSugerencias);
  std::lock_guard<std::mutex> bloqueo(p_->cerrojo);
  if (p_->sugeridas.size() >= kMaxRespuestas) p_->sugeridas.clear();
  p_->sugeridas.emplace(palabra, lista);
  return lista;
}

bool Corrector::sugerenciasHechas(const std::string& palabra, std::vector<std::string>& lista) const {
  if (!p_->hunspell) return false;
  std::lock_guard<std::mutex> bloqueo(p_->cerrojo);
  auto it = p_->sugeridas.find(palabra);
  if (it == p_->sugeridas.end()) return false;
  lista = it->second;
  return true;
}

void Corrector::cargarPersonal(const std::string& ruta) {
  rutaPersonal_ = ruta;
  personal_.clear();
  std::ifstream archivo(ruta, std::ios::binary);
  if (!archivo) return;
  std::string linea;
  while (std::getline(archivo, linea)) {
    while (!linea.empty() && (linea.back() == '\r' || linea.back() == '\n')) linea.pop_back();
    if (linea.empty()) continue;
    personal_.insert(aMinuscula(linea));
  }
}

void Corrector::agregarAlPersonal(const std::string& palabra) {
  // One word per line: a line break or a control character would make a different list.
  if (!esPalabraSuelta(palabra)) return;
  std::string clave = aMinuscula(palabra);
  if (clave.empty() || personal_.count(clave)) return;
  personal_.insert(std::move(clave));
  if (rutaPersonal_.empty()) return;
  bool faltaSalto = false;
  {
    std::ifstream previo(rutaPersonal_, std::ios::binary | std::ios::ate);
    if (previo && previo.tellg() > 0) {
      previo.seekg(-1, std::ios::end);
      faltaSalto = previo.get() != '\n';
    }
  }
  std::ofstream archivo(rutaPersonal_, std::ios::binary | std::ios::app);
  if (!archivo) return;
  // A list edited by hand may lack its final line break: the new word gets a line of its own.
  if (faltaSalto) archivo << '\n';
  archivo << palabra << '\n';
}

}  // namespace corrector
