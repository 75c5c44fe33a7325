#include "corrector/corrector.h"

#include <hunspell.hxx>

#include <fstream>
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

struct Corrector::Privado {
  std::unique_ptr<Hunspell> hunspell;
  mutable std::unordered_map<std::string, bool> correctas;
  mutable std::unordered_map<std::string, std::vector<std::string>> sugeridas;
};

Corrector::Corrector() : p_(std::make_unique<Privado>()) {}
Corrector::~Corrector() = default;

bool Corrector::cargar(const std::string& rutaAff, const std::string& rutaDic) {
  p_->hunspell = std::make_unique<Hunspell>(rutaAff.c_str(), rutaDic.c_str(), nullptr);
  olvidarRespuestas();
  bool util = false;
  for (const char* palabra : kPalabrasComunes)
    if (p_->hunspell->spell(std::string(palabra))) util = true;
  if (!util) p_->hunspell.reset();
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
  if (ignoradas_.insert(aMinuscula(palabra)).second) olvidarRespuestas();
}

bool Corrector::ignorada(const std::string& palabra) const { return ignoradas_.count(aMinuscula(palabra)) != 0; }

std::vector<std::string> Corrector::sugerencias(const std::string& palabra) const {
  if (!p_->hunspell) return {};
  auto it = p_->sugeridas.find(palabra);
  if (it != p_->sugeridas.end()) return it->second;
  if (p_->sugeridas.size() >= kMaxRespuestas) p_->sugeridas.clear();
  std::vector<std::string> lista = p_->hunspell->suggest(palabra);
  if (lista.size() > kMaxSugerencias) lista.resize(kMaxSugerencias);
  p_->sugeridas.emplace(palabra, lista);
  return lista;
}

void Corrector::cargarPersonal(const std::string& ruta) {
  rutaPersonal_ = ruta;
  personal_.clear();
  olvidarRespuestas();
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
  olvidarRespuestas();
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

void Corrector::olvidarRespuestas() const {
  p_->correctas.clear();
  p_->sugeridas.clear();
}

}  // namespace corrector
