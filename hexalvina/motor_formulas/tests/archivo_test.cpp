// The engine's results, pinned by files written before it was made faster: the saved bytes of a
// workbook built through typed entries, structural rewriting and a rename, and every value it
// shows after a full recalculation.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "motor_formulas/evaluador.h"
#include "motor_formulas/motor.h"
#include "nucleo/libro.h"
#include "nucleo/serializador.h"

using motor_formulas::Motor;

namespace {

// One typed entry: a zero-based sheet index, an A1-style reference and the text as typed. Array
// order is entry order, so C9 "=D1" goes in before D1 has any content.
struct Entrada {
  int32_t hoja;
  const char* ref;
  const char* texto;
};

// Every kind of entry and every function family, ranges small and large, other sheets, cycles.
const Entrada kEntradas[] = {
    {0, "A1", "5"}, {0, "A2", "2,5"}, {0, "A3", "15/08/2024"}, {0, "A4", "50%"}, {0, "A5", "$ 1.234,5"},
    {0, "A6", "texto"}, {0, "A7", "'123"}, {0, "A8", "=A1*2+A2"}, {0, "A9", "=SUMA(A1:A5)"},
    {0, "B1", "=PROMEDIO(A1:A5;10)"}, {0, "B2", "=MEDIANA(A1:A5)"}, {0, "B3", "=MODA(A1;A1;A2)"},
    {0, "B4", "=DESVEST(A1:A5)"}, {0, "B5", "=MAX(A1:A5)-MIN(A1:A5)"}, {0, "B6", "=CONTAR(A1:B5)"},
    {0, "B7", "=CONTARA(A1:ZZ65536)"}, {0, "B8", "=SI(A1>3;\"grande\";\"chico\")"},
    {0, "B9", "=SI.ERROR(1/0;\"div\")"}, {0, "C1", "=SUMAR.SI(A1:A5;\">2\")"},
    {0, "C2", "=CONTAR.SI(A1:A7;\"t*\")"}, {0, "C3", "=BUSCARV(2,5;A1:B5;2;FALSO)"},
    {0, "C4", "=CONCATENAR(A6;\"-\";A1)&\"!\""}, {0, "C5", "=MAYUSC(A6)&LARGO(A6)"},
    {0, "C6", "=REDONDEAR(A2*3,14159;2)"}, {0, "C7", "=PAGO(0,01;12;1000)"},
    {0, "C8", "=Notas!A1+'Hoja 2'!B2"}, {0, "C9", "=D1"}, {0, "D1", "=C9"}, {0, "D2", "=D2+1"},
    {0, "D3", "=D1*2"}, {0, "D4", "=SUMA(A1:A3000)"}, {0, "D5", "=Nada!A1"}, {0, "D6", "=1+"},
    {0, "D7", "=-A1^2%"}, {0, "D8", "=\"a\"<\"B\""}, {0, "D9", "=ABS(-A2)+RAIZ(A1)+ENTERO(A2)"},
    {0, "E1", "=A1&A2"}, {0, "E2", "=DIA(A3)&\"/\"&MES(A3)&\"/\"&A\xC3\x91O(A3)"},
    {1, "A1", "7"}, {1, "B2", "=A1*3"}, {1, "C3", "=SUMA('Hoja 1'!A1:A9)+A1"},
    {1, "A3", "=SUMA(A1:B2)"},
};

// Binary mode keeps the bytes as they are on disk, with no newline translation. A file that cannot
// be opened reads as an empty string, so the comparison fails instead of the program stopping.
std::string leer(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Upper-case letters form the column name and every other character goes to the row, which becomes
// zero-based: "B7" splits into "B" and "7" and gives fila 6. A "$" before the row would reach
// std::stoi and make it throw.
void posicion(const char* ref, int32_t& fila, int32_t& col) {
  std::string letras, digitos;
  for (const char* p = ref; *p; ++p) (*p >= 'A' && *p <= 'Z' ? letras : digitos) += *p;
  col = nucleo::columnaDesdeNombre(letras);
  fila = std::stoi(digitos) - 1;
}

// One line per cell: sheet, reference, kind of value and what it shows.
std::string valores(const nucleo::Libro& libro) {
  std::string r;
  // Lines follow the iteration order of celdas and are later compared as one string, so that order
  // is pinned too.
  for (int32_t h = 0; h < libro.numHojas(); ++h)
    for (const auto& [clave, celda] : libro.hoja(h).celdas) {
      const nucleo::Valor v = motor_formulas::valorDeCelda(&celda);
      // The kind goes out as its enumerator's number: renumbering the enum changes this text even
      // when the cells look the same.
      r += std::to_string(h) + "!" + nucleo::nombreRef(nucleo::filaDeClaveMapa(clave), nucleo::columnaDeClaveMapa(clave)) +
           " " + std::to_string(int(v.tipo)) + " " + nucleo::textoVisible(v, celda.formato) + "\n";
    }
  return r;
}

TEST(ArchivoGuardado, ElMotorDejaElArchivoYLosValoresComoEran) {
  nucleo::Libro libro;
  Motor motor(&libro);
  libro.agregarHoja();
  for (const Entrada& e : kEntradas) {
    int32_t fila = 0, col = 0;
    posicion(e.ref, fila, col);
    motor.establecerCelda(e.hoja, fila, col, e.texto);
  }
  motor.reescribirTrasEstructura("Hoja 1", true, 1, 2);
  motor.reescribirTrasEstructura("Hoja 2", false, 0, -1);
  // C8 was typed naming Notas before sheet 1 had that name.
  motor.renombrarHoja(1, "Notas");
  motor.limpiarCelda(0, 4, 0);
  motor.establecerCelda(0, 0, 0, "8");
  // Taken before the full recalculation, so it holds what the edits alone produced; the stored
  // values are checked against this copy.
  const std::string tecleados = valores(libro);
  motor.recalcularTodo();
  EXPECT_EQ(valores(libro), tecleados) << "a full recalculation agrees with the edits";

  std::vector<uint8_t> bytes;
  ASSERT_EQ(nucleo::Serializador::serializar(libro, bytes), 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), leer(VELMORA_DATOS "/motor_libro.hxv"));
  EXPECT_EQ(tecleados, leer(VELMORA_DATOS "/motor_valores.txt"));
}

}  // namespace
