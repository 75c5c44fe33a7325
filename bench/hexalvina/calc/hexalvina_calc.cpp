// hexalvina_calc: the engine from the command line, for side-by-side measurements.
//   hexalvina_calc generar <carga> <n> <salida.hxv>   writes one of the measured workbooks
//   hexalvina_calc <libro.hxv> <salida.csv> [--liberar]
//                                                     loads, recalculates everything and writes the
//                                                     first sheet's values as CSV
// Phase times go to stderr as "fase segundos" lines: carga, recalculo, csv, then "salida", the
// time from the CSV closed to leaving the process, which does not free the workbook and the
// engine (as the program does on closing its window). With --liberar they are freed first and
// that time is a "liberar" line (the cost of closing a workbook), before "salida".
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "motor_formulas/evaluador.h"
#include "motor_formulas/motor.h"
#include "nucleo/libro.h"
#include "nucleo/serializador.h"

namespace {

using Reloj = std::chrono::steady_clock;

double segundosDesde(Reloj::time_point t0) {
  return std::chrono::duration<double>(Reloj::now() - t0).count();
}

void formula(nucleo::Hoja& h, int fila, int col, std::string entrada) {
  nucleo::Celda& c = h.celdaMut(fila, col);
  c.tipo = nucleo::TipoCelda::Formula;
  c.entrada = std::move(entrada);
}

void numero(nucleo::Hoja& h, int fila, int col, double n) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  nucleo::Celda& c = h.celdaMut(fila, col);
  c.tipo = nucleo::TipoCelda::Numero;
  c.numero = n;
  c.entrada.assign(buf, r.ptr);
}

void texto(nucleo::Hoja& h, int fila, int col, std::string t) {
  nucleo::Celda& c = h.celdaMut(fila, col);
  c.tipo = nucleo::TipoCelda::Texto;
  c.entrada = std::move(t);
}

// "cod00042": no wildcard, no comparison prefix, no number, one case, so both engines read it
// the same way.
std::string codigo(int i) {
  std::string s = std::to_string(i);
  return "cod" + std::string(s.size() < 5 ? 5 - s.size() : 0, '0') + s;
}

std::string ref(int fila, int col) { return nucleo::nombreRef(fila, col); }

// The layouts comparar.py writes for the peer too; keep them in step.
bool generar(const std::string& carga, int n, nucleo::Libro& libro) {
  nucleo::Hoja& h = libro.hoja(0);
  if (carga == "independientes") {
    // Blocks of three columns, 50 000 rows each: =B*2+C beside two numbers.
    for (int i = 0; i < n; ++i) {
      const int fila = i % 50000, col = 3 * (i / 50000);
      numero(h, fila, col + 1, i);
      numero(h, fila, col + 2, i % 7);
      formula(h, fila, col, "=" + ref(fila, col + 1) + "*2+" + ref(fila, col + 2));
    }
  } else if (carga == "cadena") {
    // Down column after column, 50 000 rows each, every cell one more than the one before.
    numero(h, 0, 0, 1);
    for (int i = 1; i < n; ++i) {
      const int fila = i % 50000, col = i / 50000;
      const int filaAnt = (i - 1) % 50000, colAnt = (i - 1) / 50000;
      formula(h, fila, col, "=" + ref(filaAnt, colAnt) + "+1");
    }
  } else if (carga == "acumulados") {
    for (int i = 0; i < n; ++i) {
      numero(h, i, 0, i % 10);
      formula(h, i, 1, "=SUMA($A$1:A" + std::to_string(i + 1) + ")");
    }
  } else if (carga == "buscarv") {
    // A 10 000-row table and n exact look-ups into it.
    for (int i = 0; i < 10000; ++i) {
      numero(h, i, 0, i * 3);
      numero(h, i, 1, i);
    }
    for (int i = 0; i < n; ++i) {
      numero(h, i, 3, (i * 7919 % 10000) * 3);
      formula(h, i, 4, "=BUSCARV(D" + std::to_string(i + 1) + ";$A$1:$B$10000;2;FALSO)");
    }
  } else if (carga == "buscarv_exacta" || carga == "buscarv_ordenada") {
    // A 50 000-row table with keys 0, 3, 6 … and n look-ups spread over it: exact ones of keys, or
    // sorted ones of the numbers just above keys (found as the key below them).
    const bool exacta = carga == "buscarv_exacta";
    for (int i = 0; i < 50000; ++i) {
      numero(h, i, 0, i * 3);
      numero(h, i, 1, i);
    }
    for (int i = 0; i < n; ++i) {
      numero(h, i, 3, (int64_t(i) * 7919 % 50000) * 3 + (exacta ? 0 : 1));
      formula(h, i, 4, "=BUSCARV(D" + std::to_string(i + 1) + ";$A$1:$B$50000;2" + (exacta ? ";FALSO)" : ")"));
    }
  } else if (carga == "coincidir") {
    // The positions of n texts in a column of 50 000 codes, exact match.
    for (int i = 0; i < 50000; ++i) texto(h, i, 0, codigo(i));
    for (int i = 0; i < n; ++i) {
      texto(h, i, 3, codigo(int(int64_t(i) * 7919 % 50000)));
      formula(h, i, 4, "=COINCIDIR(D" + std::to_string(i + 1) + ";$A$1:$A$50000;0)");
    }
  } else if (carga == "vacio") {
    numero(h, 0, 0, 1);
  } else {
    return false;
  }
  return true;
}

void escribirValor(std::string& s, const nucleo::Valor& v) {
  char buf[32];
  switch (v.tipo) {
    case nucleo::TipoValor::Numero: {
      auto r = std::to_chars(buf, buf + sizeof buf, v.numero);
      s.append(buf, r.ptr);
      break;
    }
    case nucleo::TipoValor::Texto:
      s += '"';
      for (char ch : v.texto) {
        if (ch == '"') s += '"';
        s += ch;
      }
      s += '"';
      break;
    case nucleo::TipoValor::Logico: s += v.logico ? "TRUE" : "FALSE"; break;
    case nucleo::TipoValor::Error: s += nucleo::textoError(v.error); break;
    default: break;
  }
}

bool escribirCSV(const nucleo::Hoja& h, const std::string& ruta) {
  const int32_t filas = h.ultimaFilaUsada() + 1, cols = h.ultimaColUsada() + 1;
  std::string s;
  s.reserve(size_t(filas) * size_t(cols) * 8);
  int32_t filaActual = 0;
  int32_t colActual = 0;
  // Row-major over the stored cells; gaps become empty fields.
  h.recorrerRango(0, 0, std::max(filas - 1, 0), std::max(cols - 1, 0),
                  [&](int32_t f, int32_t c, const nucleo::Celda& celda) {
                    for (; filaActual < f; ++filaActual) {
                      for (; colActual < cols - 1; ++colActual) s += ',';
                      s += '\n';
                      colActual = 0;
                    }
                    for (; colActual < c; ++colActual) s += ',';
                    nucleo::Valor provisional;
                    if (const nucleo::Valor* v = motor_formulas::valorDeCelda(celda, provisional))
                      escribirValor(s, *v);
                  });
  if (filas > 0) {
    for (; filaActual < filas; ++filaActual) {
      for (; colActual < cols - 1; ++colActual) s += ',';
      s += '\n';
      colActual = 0;
    }
  }
  std::FILE* f = std::fopen(ruta.c_str(), "wb");
  if (!f) return false;
  const bool bien = std::fwrite(s.data(), 1, s.size(), f) == s.size();
  return std::fclose(f) == 0 && bien;
}

int uso() {
  std::fprintf(stderr,
               "uso: hexalvina_calc generar <independientes|cadena|acumulados|buscarv|buscarv_exacta|buscarv_ordenada|coincidir|vacio> <n> <salida.hxv>\n"
               "     hexalvina_calc <libro.hxv> <salida.csv> [--liberar]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "generar") == 0) {
    nucleo::Libro libro;
    if (!generar(argv[2], std::atoi(argv[3]), libro)) return uso();
    const int r = nucleo::Serializador::guardar(libro, argv[4]);
    if (r != 0) std::fprintf(stderr, "no se pudo guardar (%d)\n", r);
    return r;
  }
  const bool liberarAntes = argc == 4 && std::strcmp(argv[3], "--liberar") == 0;
  if (argc != 3 && !liberarAntes) return uso();
  const auto t0 = Reloj::now();
  auto libro = std::make_unique<nucleo::Libro>();
  const int r = nucleo::Serializador::cargar(argv[1], *libro);
  if (r != 0) {
    std::fprintf(stderr, "no se pudo abrir (%d)\n", r);
    return 1;
  }
  const double carga = segundosDesde(t0);
  const auto t1 = Reloj::now();
  auto motor = std::make_unique<motor_formulas::Motor>(libro.get());
  motor->recalcularTodo();
  const double recalculo = segundosDesde(t1);
  const auto t2 = Reloj::now();
  if (!escribirCSV(libro->hoja(0), argv[2])) {
    std::fprintf(stderr, "no se pudo escribir el CSV\n");
    return 1;
  }
  const double csv = segundosDesde(t2);
  std::fprintf(stderr, "carga %.4f\nrecalculo %.4f\ncsv %.4f\n", carga, recalculo, csv);
  const auto t3 = Reloj::now();
  if (liberarAntes) {
    motor.reset();
    libro.reset();
    std::fprintf(stderr, "liberar %.4f\n", segundosDesde(t3));
  }
  // The CSV is closed: the rest is memory the system takes back at once.
  std::fprintf(stderr, "salida %.4f\n", segundosDesde(t3));
  std::fflush(nullptr);
  std::_Exit(0);
}
