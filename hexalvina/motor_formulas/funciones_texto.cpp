// Text and date functions. Lengths and positions count UTF-8 characters, not bytes.

#include <cmath>
#include <ctime>
#include <mutex>

#include "motor_formulas/evaluador.h"
#include "motor_formulas/funciones.h"

namespace motor_formulas {

namespace {

using nucleo::TipoValor;
using nucleo::Valor;

// The lock is a local static, built on first use, so it exists even for a caller that runs during
// static initialization. It guards the function held by relojActual.
std::mutex& mutexReloj() {
  static std::mutex m;
  return m;
}
// An empty function means the system time. Touch the reference only while holding mutexReloj.
std::function<std::time_t()>& relojActual() {
  static std::function<std::time_t()> reloj;
  return reloj;
}

// The clock broken down in the machine's time zone.
std::tm ahoraLocal() {
  std::time_t t = 0;
  {
    // The lock is held while the clock itself runs, so a clock given to establecerReloj must not
    // call establecerReloj or ahoraLocal: the mutex is not recursive.
    std::lock_guard<std::mutex> cerrojo(mutexReloj());
    t = relojActual() ? relojActual()() : std::time(nullptr);
  }
  std::tm local{};
  // localtime_r fills the caller's own buffer, so the conversion can run outside the lock;
  // localtime would share one buffer between threads.
  localtime_r(&t, &local);
  return local;
}

// A text longer than a cell entry may be is "#¡VALOR!": cells that join each other twice over would
// otherwise double their length at every step until memory runs out.
Valor concatenar(std::vector<Arg>& args, Evaluador&) {
  std::string r;
  bool cabe = true;
  // Once the text is too long, later values are skipped but the walk goes on, so an error value
  // further along is still returned ahead of the length error. The limit is compared with bytes,
  // and a text of exactly that size fits.
  const auto agregar = [&](const Valor& v) {
    if (!cabe) return;
    r += Evaluador::aTexto(v);
    cabe = r.size() <= nucleo::kMaxLongitudTexto;
  };
  for (const Arg& a : args) {
    if (a.esRango) {
      Valor error;
      if (!recorrerSinError(a, agregar, error)) return error;
    } else {
      if (a.escalar.tipo == TipoValor::Error) return a.escalar;
      agregar(a.escalar);
    }
  }
  if (!cabe) return errorValor();
  return Valor::deTexto(std::move(r));
}

// "IZQUIERDA" and "DERECHA".
Valor extremo(std::vector<Arg>& args, bool izquierda) {
  if (args.empty() || args.size() > 2) return errorValor();
  std::string texto;
  Valor error;
  if (!leerTexto(args[0], texto, error)) return error;
  double n = 1;
  if (args.size() == 2 && !leerNumero(args[1], n, error)) return error;
  // NaN passes this test, since comparing it gives false, and takes the whole text below.
  if (n < 0) return errorValor();
  const uint64_t m = contarPuntosDeCodigo(texto);
  // NaN and large counts are settled before the cast, which is undefined for values uint64_t
  // cannot hold. A fraction is cut off: 2.7 takes 2 characters.
  const uint64_t cuantas = std::isnan(n) || n >= double(m) ? m : uint64_t(n);
  if (izquierda) return Valor::deTexto(texto.substr(0, bytesDePuntos(texto, cuantas)));
  // cuantas is at most m, so the subtraction cannot wrap. For "año" and 2, m is 3, one character
  // is skipped and "ño" remains.
  return Valor::deTexto(texto.substr(bytesDePuntos(texto, m - cuantas)));
}

Valor izquierda(std::vector<Arg>& args, Evaluador&) { return extremo(args, true); }
Valor derecha(std::vector<Arg>& args, Evaluador&) { return extremo(args, false); }

// Reads the only argument of a one-text function.
bool unTexto(std::vector<Arg>& args, std::string& texto, Valor& error) {
  if (args.size() != 1) {
    error = errorValor();
    return false;
  }
  return leerTexto(args[0], texto, error);
}

Valor largo(std::vector<Arg>& args, Evaluador&) {
  std::string texto;
  Valor error;
  if (!unTexto(args, texto, error)) return error;
  return Valor::deNumero(double(contarPuntosDeCodigo(texto)));
}

Valor mayusc(std::vector<Arg>& args, Evaluador&) {
  std::string texto;
  Valor error;
  if (!unTexto(args, texto, error)) return error;
  return Valor::deTexto(cambiarCaso(texto, true));
}

Valor minusc(std::vector<Arg>& args, Evaluador&) {
  std::string texto;
  Valor error;
  if (!unTexto(args, texto, error)) return error;
  return Valor::deTexto(cambiarCaso(texto, false));
}

Valor espacios(std::vector<Arg>& args, Evaluador&) {
  std::string texto;
  Valor error;
  if (!unTexto(args, texto, error)) return error;
  std::string r;
  r.reserve(texto.size());
  bool trasEspacio = true;  // leading spaces are dropped like repeated ones
  // Going byte by byte is enough, because no byte of a multibyte UTF-8 character equals a space. "
  // a  b " becomes "a b " here, and the last space goes after the loop.
  for (char b : texto) {
    if (b == ' ') {
      if (!trasEspacio) r.push_back(' ');
      trasEspacio = true;
    } else {
      r.push_back(b);
      trasEspacio = false;
    }
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return Valor::deTexto(std::move(r));
}

double serialDeHoy(const std::tm& t) {
  // tm_mon counts from 0 and tm_year from 1900: August 2024 arrives as 7 and 124.
  return nucleo::serialDesdeFecha(t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
}

Valor hoy(std::vector<Arg>& args, Evaluador&) {
  if (!args.empty()) return errorValor();
  return Valor::deNumero(serialDeHoy(ahoraLocal()));
}

Valor ahora(std::vector<Arg>& args, Evaluador&) {
  if (!args.empty()) return errorValor();
  // Date and time come from one reading, so midnight cannot fall between them. At 18:00:00 the
  // fraction added is 64800 / 86400 = 0.75.
  const std::tm t = ahoraLocal();
  return Valor::deNumero(serialDeHoy(t) + (t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec) / 86400.0);
}

enum class Parte { Dia, Mes, Anio };

Valor parteDeFecha(std::vector<Arg>& args, Parte parte) {
  if (args.size() != 1) return errorValor();
  double serial = 0;
  Valor error;
  if (!leerNumero(args[0], serial, error)) return error;
  int32_t dia = 1, mes = 1, anio = 1900;
  nucleo::fechaDesdeSerial(serial, dia, mes, anio);
  return Valor::deNumero(parte == Parte::Dia ? dia : parte == Parte::Mes ? mes : anio);
}

Valor dia(std::vector<Arg>& args, Evaluador&) { return parteDeFecha(args, Parte::Dia); }
Valor mes(std::vector<Arg>& args, Evaluador&) { return parteDeFecha(args, Parte::Mes); }
Valor anio(std::vector<Arg>& args, Evaluador&) { return parteDeFecha(args, Parte::Anio); }

Valor dias(std::vector<Arg>& args, Evaluador&) {
  if (args.size() != 2) return errorValor();
  double fin = 0, inicio = 0;
  Valor error;
  if (!leerNumero(args[0], fin, error) || !leerNumero(args[1], inicio, error)) return error;
  // Each side is floored before subtracting, so times of day do not count: 11.1 and 10.9 are 1 day
  // apart, not 0.
  return Valor::deNumero(std::floor(fin) - std::floor(inicio));
}

}  // namespace

void establecerReloj(std::function<std::time_t()> reloj) {
  std::lock_guard<std::mutex> cerrojo(mutexReloj());
  relojActual() = std::move(reloj);
}

const std::vector<EntradaCatalogo>& funcionesTexto() {
  // Motor::precedentesDe recognizes volatile formulas by the names HOY and AHORA, so renaming
  // either here means changing it there too.
  static const std::vector<EntradaCatalogo> lista = {
      {"CONCATENAR", concatenar}, {"IZQUIERDA", izquierda}, {"DERECHA", derecha},
      {"LARGO", largo},           {"MAYUSC", mayusc},       {"MINUSC", minusc},
      {"ESPACIOS", espacios},     {"HOY", hoy},             {"AHORA", ahora},
      {"DIA", dia},               {"MES", mes},             {"A\xC3\x91O", anio},
      {"DIAS", dias},
  };
  return lista;
}

}  // namespace motor_formulas
