/*
 * Answers whether a word is spelt correctly, which words could replace it, and whether the user
 * has added or ignored it. Spelling is asked of Hunspell directly and the answers kept.
 * Suggestions are either computed on the spot or queued for a worker thread, which stores them and
 * calls back when its queue runs empty, so that the caller can ask again. The mutex covers the
 * suggestion state shared with that thread; the spelling cache and the word lists have no lock, so
 * they belong to the calling thread. Loading a dictionary or changing the callback stops the
 * worker first.
 */
#include "corrector/corrector.h"

#include <hunspell.hxx>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <unordered_map>

#include "corrector/texto.h"
#include "shared/nucleo/binario.h"

namespace corrector {

namespace {

// Answers kept per distinct word; a long session with many names stays bounded.
constexpr size_t kMaxRespuestas = 200000;
constexpr size_t kMaxSugerencias = 5;

// Words any usable Spanish dictionary accepts.
const char* const kPalabrasComunes[] = {"de", "la", "que", "el", "en", "casa"};

// Bytes are read as unsigned: as signed values, the two bytes of "ñ" would be negative and fail
// the comparison with 0x20. An empty word passes, and the caller rejects it separately.
bool esPalabraSuelta(const std::string& palabra) {
  for (unsigned char c : palabra)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

// Answers are Hunspell's own, which the personal and ignored lists never change: the lists are
// looked up afresh on every question, so the kept answers stay valid when they grow.
struct Corrector::Privado {
  // Null while no usable dictionary is loaded. The worker does not touch it.
  std::unique_ptr<Hunspell> hunspell;
  std::string rutaAff, rutaDic;
  // Read and written without the lock, which works because trabajar does not use it.
  mutable std::unordered_map<std::string, bool> correctas;

  mutable std::mutex cerrojo;  // guards what follows, shared with the background thread
  mutable std::unordered_map<std::string, std::vector<std::string>> sugeridas;
  mutable std::deque<std::string> cola;
  // Words queued or being worked on. One leaves the set only once its answer is stored, so asking
  // again meanwhile does not queue it twice.
  mutable std::unordered_set<std::string> pedidas;
  mutable std::condition_variable hayTrabajo;
  bool parar = false;
  std::function<void()> listas;
  std::thread fondo;

  void trabajar(std::string aff, std::string dic);
};

void Corrector::Privado::trabajar(std::string aff, std::string dic) {
  // Built before taking the lock, so loading the dictionary does not hold up callers.
  Hunspell propio(aff.c_str(), dic.c_str(), nullptr);
  std::unique_lock<std::mutex> bloqueo(cerrojo);
  for (;;) {
    // The condition is tested before sleeping, so a word queued before the thread got here is not
    // missed.
    hayTrabajo.wait(bloqueo, [&] { return parar || !cola.empty(); });
    if (parar) return;
    const std::string palabra = std::move(cola.front());
    cola.pop_front();
    // The slow call runs unlocked, so callers can read answers and queue more words meanwhile.
    bloqueo.unlock();
    std::vector<std::string> lista = propio.suggest(palabra);
    if (lista.size() > kMaxSugerencias) lista.resize(kMaxSugerencias);
    bloqueo.lock();
    // The stop may have been requested during suggest; the answer is then thrown away.
    if (parar) return;
    if (sugeridas.size() >= kMaxRespuestas) sugeridas.clear();
    sugeridas[palabra] = std::move(lista);
    pedidas.erase(palabra);
    if (cola.empty() && listas) {
      const std::function<void()> avisar = listas;
      // The callback may ask for suggestions, which takes this same non-recursive mutex, so it is
      // called unlocked and through a copy. It must not reload the dictionary or replace the
      // callback from this thread: detenerFondo would then have the thread join itself.
      bloqueo.unlock();
      avisar();
      bloqueo.lock();
    }
  }
}

Corrector::Corrector() : p_(std::make_unique<Privado>()) {}
// Destroying a std::thread that is still joinable ends the program, and the worker uses *p_, so it
// has to finish first.
Corrector::~Corrector() { detenerFondo(); }

// Waits for the word in progress to finish, then resets the flag so that a new thread can start.
// Words still queued are forgotten, while answers already found are kept. Does no harm when no
// thread is running.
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
  // Without a dictionary only the callback is kept; a later cargar starts the thread.
  if (p_->hunspell) p_->fondo = std::thread(&Privado::trabajar, p_.get(), p_->rutaAff, p_->rutaDic);
}

bool Corrector::cargar(const std::string& rutaAff, const std::string& rutaDic) {
  // Read before detenerFondo, because after the join the thread no longer counts as joinable.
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
  // With the instance dropped, listo returns false and every word passes as correct.
  if (!util) p_->hunspell.reset();
  if (enFondo || p_->listas) sugerirEnSegundoPlano(p_->listas);
  return listo();
}

bool Corrector::listo() const { return p_->hunspell != nullptr; }

bool Corrector::palabraCorrecta(const std::string& palabra) const {
  // Without a dictionary nothing is reported as misspelt.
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
    // Background mode: the first question queues the word, and later ones return empty until the
    // worker has stored its answer.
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

// True with an empty list means Hunspell had nothing to offer; false leaves lista untouched.
bool Corrector::sugerenciasHechas(const std::string& palabra, std::vector<std::string>& lista) const {
  if (!p_->hunspell) return false;
  std::lock_guard<std::mutex> bloqueo(p_->cerrojo);
  auto it = p_->sugeridas.find(palabra);
  if (it == p_->sugeridas.end()) return false;
  lista = it->second;
  return true;
}

void Corrector::cargarPersonal(const std::string& ruta) {
  // Kept even if the file cannot be read, so that agregarAlPersonal can create it later.
  rutaPersonal_ = ruta;
  personal_.clear();
  recortado_ = false;
  // Regular files only, opened without blocking: a FIFO there would stop the start for ever.
  const int fd = zorvani::abrirRegular(ruta);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    close(fd);
    return;
  }
  // Past the cap only the first part is read, up to its last whole line.
  recortado_ = uint64_t(st.st_size) > kMaxBytesPersonal;
  std::string texto(size_t(std::min<uint64_t>(uint64_t(st.st_size), kMaxBytesPersonal)), '\0');
  size_t leidos = 0;
  // read may deliver less than asked or be interrupted, so it repeats until the buffer is full,
  // the file ends or an error occurs.
  while (leidos < texto.size()) {
    const ssize_t n = read(fd, &texto[leidos], texto.size() - leidos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    leidos += size_t(n);
  }
  close(fd);
  texto.resize(leidos);
  // The last line may have been cut mid-word, so the text is shortened to its last line break:
  // "casa\nper" becomes "casa\n", and a piece with no break is dropped whole.
  if (recortado_ || leidos < size_t(st.st_size)) {
    const size_t ultimo = texto.rfind('\n');
    texto.resize(ultimo == std::string::npos ? 0 : ultimo + 1);
  }
  for (size_t inicio = 0; inicio < texto.size();) {
    size_t fin = texto.find('\n', inicio);
    if (fin == std::string::npos) fin = texto.size();
    size_t largo = fin - inicio;
    while (largo > 0 && texto[inicio + largo - 1] == '\r') --largo;
    if (largo > 0) personal_.insert(aMinuscula(texto.substr(inicio, largo)));
    inicio = fin + 1;
  }
}

void Corrector::agregarAlPersonal(const std::string& palabra) {
  // One word per line: a line break or a control character would make a different list.
  if (!esPalabraSuelta(palabra)) return;
  std::string clave = aMinuscula(palabra);
  if (clave.empty() || personal_.count(clave)) return;
  // Added in memory before the file is touched, so the word counts for this run even if writing
  // fails. The set holds the lowercase form while the file gets the word as typed; cargarPersonal
  // lowers it on reading.
  personal_.insert(std::move(clave));
  if (rutaPersonal_.empty()) return;
  // Non-blocking and only into a regular file (created when missing): a FIFO would block here.
  const int fd = open(rutaPersonal_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return;
  }
  // A list edited by hand may lack its final line break: the new word gets a line of its own.
  char final = '\n';
  std::string linea;
  // For a file ending in "sol", adding "Ana" appends "\nAna\n". An empty file needs no leading
  // break.
  if (st.st_size > 0 && pread(fd, &final, 1, st.st_size - 1) == 1 && final != '\n') linea = "\n";
  linea += palabra;
  linea += '\n';
  // A write may take only part of the line, so the rest is sent in further turns.
  for (size_t escritos = 0; escritos < linea.size();) {
    const ssize_t n = write(fd, linea.data() + escritos, linea.size() - escritos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    escritos += size_t(n);
  }
  close(fd);
}

}  // namespace corrector
