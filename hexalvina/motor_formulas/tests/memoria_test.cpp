// Hostile workbooks that once took memory without bound, each opened and recalculated in a child
// process whose address space is limited: the child must finish with the stated errors.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "motor_formulas/motor.h"
#include "nucleo/libro.h"
#include "nucleo/serializador.h"

using motor_formulas::Motor;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kConSanitizador = true;  // its shadow memory does not fit under the limit
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kConSanitizador = true;
#else
constexpr bool kConSanitizador = false;
#endif
#else
constexpr bool kConSanitizador = false;
#endif

constexpr rlim_t kLimite = rlim_t(384) << 20;

// Runs `cuerpo` in a child under kLimite of address space; its result is the exit code, 99 when
// an exception (std::bad_alloc) escapes.
int enHijoConLimite(const std::function<int()>& cuerpo) {
  const pid_t pid = fork();
  if (pid == 0) {
    rlimit limite{kLimite, kLimite};
    if (setrlimit(RLIMIT_AS, &limite) != 0) _exit(90);
    try {
      _exit(cuerpo());
    } catch (...) {
      _exit(99);
    }
  }
  int estado = 0;
  if (pid < 0 || waitpid(pid, &estado, 0) != pid) return -2;
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

std::string rutaTemporal(const std::string& nombre) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/" + nombre;
}

void poner(nucleo::Hoja& h, int32_t fila, int32_t col, nucleo::TipoCelda tipo, std::string entrada,
           double numero = 0) {
  nucleo::Celda& c = h.celdaMut(fila, col);
  c.tipo = tipo;
  c.entrada = std::move(entrada);
  c.numero = numero;
}

// The workbook saved and opened again into `abierto`, as a file given to a pupil would be.
bool guardarYAbrir(const nucleo::Libro& libro, const std::string& nombre, nucleo::Libro& abierto) {
  const std::string ruta = rutaTemporal(nombre);
  return nucleo::Serializador::guardar(libro, ruta) == 0 && nucleo::Serializador::cargar(ruta, abierto) == 0;
}

bool esValorInvalido(const nucleo::Celda* c) {
  return c && c->valor.tipo == nucleo::TipoValor::Error && c->valor.error == nucleo::ErrorCelda::ValorInvalido;
}

// A1 holds 1 000 "x" and every next cell doubles the one above: from A16 on, past the 16 MiB of a
// text, each shows "#¡VALOR!", on open and when typed.
int libroQueDuplica() {
  nucleo::Libro libro;
  nucleo::Hoja& h = libro.hoja(0);
  poner(h, 0, 0, nucleo::TipoCelda::Texto, std::string(1000, 'x'));
  for (int32_t f = 1; f < 60; ++f)
    poner(h, f, 0, nucleo::TipoCelda::Formula, "=A" + std::to_string(f) + "&A" + std::to_string(f));
  nucleo::Libro abierto;
  if (!guardarYAbrir(libro, "duplica.hxv", abierto)) return 10;
  Motor motor(&abierto);
  motor.recalcularTodo();
  const nucleo::Hoja& a = abierto.hoja(0);
  if (a.celda(14, 0)->valor.texto.size() != size_t(1000) << 14) return 12;
  for (int32_t f = 15; f < 60; ++f)
    if (!esValorInvalido(a.celda(f, 0))) return 13;
  motor.establecerCelda(0, 60, 0, "=A15&A15&A15");
  if (!esValorInvalido(a.celda(60, 0))) return 14;
  motor.establecerCelda(0, 61, 0, "=CONCATENAR(A15;A15)");
  if (!esValorInvalido(a.celda(61, 0))) return 15;
  return 0;
}

// 200 000 numbers named 100 times by each function: the adding and counting ones walk them, the
// collecting ones stop past their count.
int rangoRepetido() {
  nucleo::Libro libro;
  nucleo::Hoja& h = libro.hoja(0);
  double total = 0;
  for (int32_t f = 0; f < 50000; ++f)
    for (int32_t c = 0; c < 4; ++c) {
      const double n = f * 4 + c;
      poner(h, f, c, nucleo::TipoCelda::Numero, std::to_string(f * 4 + c), n);
      total += n;
    }
  std::string argumentos;
  for (int i = 0; i < 100; ++i) argumentos += (i ? ";" : "") + std::string("A1:D50000");
  const char* funciones[] = {"SUMA", "PROMEDIO", "MAX", "CONTAR", "DESVEST", "MEDIANA", "MODA"};
  for (int32_t i = 0; i < 7; ++i)
    poner(h, i, 5, nucleo::TipoCelda::Formula, std::string("=") + funciones[i] + "(" + argumentos + ")");
  nucleo::Libro abierto;
  if (!guardarYAbrir(libro, "repetido.hxv", abierto)) return 10;
  Motor motor(&abierto);
  motor.recalcularTodo();
  const nucleo::Hoja& a = abierto.hoja(0);
  auto numero = [&](int32_t fila) { return a.celda(fila, 5)->valor.numero; };
  if (numero(0) != total * 100) return 20;
  if (numero(1) != total * 100 / 20e6) return 21;
  if (numero(2) != 199999 || numero(3) != 20e6) return 22;
  if (a.celda(4, 5)->valor.tipo != nucleo::TipoValor::Numero) return 23;
  if (!esValorInvalido(a.celda(5, 5)) || !esValorInvalido(a.celda(6, 5))) return 24;
  return 0;
}

TEST(Memoria, LosLibrosHostilesSeRecalculanDentroDeUnLimite) {
  if (kConSanitizador) GTEST_SKIP() << "the sanitizer's shadow memory does not fit under the limit";
  struct Caso {
    const char* nombre;
    int (*cuerpo)();
  } casos[] = {{"el libro que duplica", libroQueDuplica}, {"el rango repetido", rangoRepetido}};
  for (const Caso& c : casos) EXPECT_EQ(enHijoConLimite(c.cuerpo), 0) << c.nombre;
}

}  // namespace
