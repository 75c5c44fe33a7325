#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace nucleo {
class Documento;
}

namespace corrector {

// One finding about one word; offsets are bytes into the paragraph's joined run texts.
struct Marca {
  int32_t seccion = 0;
  int32_t bloque = 0;
  int32_t fila = -1;
  int32_t columna = -1;
  int32_t inicio = 0;
  int32_t fin = 0;
  int32_t tipo = 0;  // 0 ortografía, 1 palabra repetida, 2 conector repetido
  std::string palabra;
  std::string mensaje;
  std::vector<std::string> sugerencias;
};

// Hunspell plus the personal word list and the words ignored for this run.
class Corrector {
public:
  Corrector();
  ~Corrector();
  Corrector(const Corrector&) = delete;
  Corrector& operator=(const Corrector&) = delete;

  // Loads an affix/dictionary pair. False (and no dictionary) when the pair does not accept a
  // single common word: an empty or broken pair would otherwise mark nothing and look loaded.
  bool cargar(const std::string& rutaAff, const std::string& rutaDic);
  bool listo() const;

  bool palabraCorrecta(const std::string& palabra) const;
  bool enPersonal(const std::string& palabra) const;
  void ignorar(const std::string& palabra);
  bool ignorada(const std::string& palabra) const;
  // Hunspell's suggestions, asked once per distinct word. In the background mode a word not yet
  // answered gives none for now and is queued.
  std::vector<std::string> sugerencias(const std::string& palabra) const;

  // Suggestions for new words cost tens of milliseconds each: from now on they are computed on a
  // thread of their own (with its own Hunspell instance), and `listas` is called from that thread
  // whenever the queue runs empty, so the caller can analyse again.
  void sugerirEnSegundoPlano(std::function<void()> listas);

  // The most of the personal list that is read: past it, only the first part, up to its last whole
  // line, and `personalRecortado` tells the window to say so.
  static constexpr uint64_t kMaxBytesPersonal = uint64_t(4) << 20;
  // A list that cannot be read (missing, not a regular file) leaves the list empty.
  void cargarPersonal(const std::string& ruta);
  bool personalRecortado() const { return recortado_; }
  // Adds one word (no control characters, no spaces) to the list and appends it to the file.
  void agregarAlPersonal(const std::string& palabra);

  std::vector<Marca> analizar(const nucleo::Documento& documento, bool estilo) const;
  // Appends the marks of blocks [desde, hasta) of one section, in the order `analizar` gives them.
  void analizarBloques(const nucleo::Documento& documento, size_t seccion, size_t desde, size_t hasta, bool estilo,
                       std::vector<Marca>& marcas) const;
  // The suggestions already found for a word, without asking for them; false when none were yet.
  bool sugerenciasHechas(const std::string& palabra, std::vector<std::string>& lista) const;

  const std::set<std::string>& personal() const { return personal_; }
  const std::set<std::string>& ignoradas() const { return ignoradas_; }
  const std::string& rutaPersonal() const { return rutaPersonal_; }

private:
  struct Privado;
  void detenerFondo();

  std::unique_ptr<Privado> p_;
  std::set<std::string> personal_;
  std::set<std::string> ignoradas_;
  std::string rutaPersonal_;
  bool recortado_ = false;
};

}  // namespace corrector
