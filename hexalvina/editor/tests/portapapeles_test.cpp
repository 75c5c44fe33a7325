#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "shared/tests/soporte/hijo_limitado.h"
#include "prueba_editor.h"

TEST(Portapapeles, PegarDesplazaLasFormulasYSeleccionaElBloque) {
  Banco b;
  b.poner("B2", "=A1*2");
  b.elegir("B2", "C3");
  b.ed.copiar();
  EXPECT_EQ(b.ed.portapapeles.filas, 2);
  EXPECT_EQ(b.ed.portapapeles.cols, 2);
  ASSERT_EQ(b.ed.portapapeles.celdas.size(), 1u) << "the empty C3 is not copied";
  b.ed.seleccionar(4, 3);  // D5
  b.ed.pegar();
  EXPECT_EQ(b.entrada("D5"), "=C4*2");
  EXPECT_EQ(b.ed.seleccion().fila2, 5);
  EXPECT_EQ(b.ed.seleccion().col2, 4);
  EXPECT_EQ(b.ed.filaActiva, 4);
  EXPECT_EQ(b.ed.colActiva, 3);
}

TEST(Portapapeles, ReferenciasDesplazadas) {
  struct Caso {
    const char* formula;
    const char* destino;
    const char* esperado;
  };
  const Caso casos[] = {
      {"=A1*2", "B2", "=B2*2"},  // one down, one right
      {"=$A$1+A1", "C3", "=$A$1+C3"},
  };
  for (const Caso& c : casos) {
    Banco b;
    b.poner("A1", c.formula);
    b.ed.seleccionar(0, 0);
    b.ed.copiar();
    const auto [f, col] = Banco::pos(c.destino);
    b.ed.seleccionar(f, col);
    b.ed.pegar();
    EXPECT_EQ(b.entrada(c.destino), c.esperado) << c.formula;
  }
  Banco b;
  b.poner("B2", "=A1*2");
  b.ed.seleccionar(1, 1);
  b.ed.copiar();
  b.ed.seleccionar(0, 0);
  b.ed.pegar();
  EXPECT_EQ(b.entrada("A1"), "=#\xC2\xA1REF!*2") << "off the sheet";
}

TEST(Portapapeles, TextoSeparadoPorTabuladores) {
  Banco b;
  b.poner("A1", "1");
  b.poner("B1", "x");
  b.poner("A2", "=1+2");
  b.elegir("A1", "B2");
  EXPECT_EQ(b.ed.copiarTSV(), "1\tx\n3\t");
  b.poner("C1", "=1/0");
  b.poner("C2", "$ 1234,5");
  b.elegir("C1", "C2");
  EXPECT_EQ(b.ed.copiarTSV(), "#\xC2\xA1" "DIV/0!\n$ 1.234,50");
  b.elegir("E5", "F6");
  EXPECT_EQ(b.ed.copiarTSV(), "\t\n\t");
  b.poner("F7", "a\tb");
  b.elegir("E6", "F7");
  EXPECT_EQ(b.ed.copiarTSV(), "\t\n\ta\tb") << "nothing is quoted";
}

TEST(Portapapeles, PegarTexto) {
  struct Caso {
    std::string texto;
    std::vector<std::pair<std::string, std::string>> celdas;
    size_t instantaneas;
  };
  const Caso casos[] = {
      {"1\r\n2\r\n", {{"A1", "1"}, {"A2", "2"}, {"A3", ""}}, 1},
      {"a\t\tb", {{"A1", "a"}, {"B1", ""}, {"C1", "b"}}, 1},  // the empty field clears B1
      {"\r\n", {{"B1", "x"}}, 0},  // only line ends: nothing to paste
      {"\n\n\r", {{"B1", "x"}}, 0},
      {"", {{"B1", "x"}}, 0},
      {"=A1", {{"A1", "=A1"}}, 1},  // no shift for text
      {"a\nb\tc", {{"A1", "a"}, {"B1", "x"}, {"A2", "b"}, {"B2", "c"}}, 1},  // fields stay in their line
  };
  for (const Caso& c : casos) {
    Banco b;
    b.poner("B1", "x");
    b.ed.pegarTSV(c.texto);
    for (const auto& [ref, esperado] : c.celdas) EXPECT_EQ(b.entrada(ref), esperado) << ref;
    EXPECT_EQ(b.ed.pilaDeshacer.size(), c.instantaneas);
  }
  Banco b;
  b.ed.seleccionar(0, 700);  // ZY1
  b.ed.pegarTSV("1\t2\t3\t4");
  EXPECT_EQ(b.hoja().celda(0, 701)->entrada, "2");
  EXPECT_EQ(b.hoja().celdas.size(), 2u);
  b.ed.seleccionar(65535, 0);
  b.ed.pegarTSV("a\nb\nc");
  EXPECT_EQ(b.hoja().celda(65535, 0)->entrada, "a");
}

TEST(Portapapeles, FormatosYFusionesViajanConLaCopia) {
  Banco b;
  b.hoja().celdaMut(0, 0).formato.negrita = true;  // format only
  b.poner("A1", "t");
  b.hoja().fusionar(0, 0, 0, 1);  // A1:B1 inside the block
  b.hoja().fusionar(2, 1, 3, 3);  // B3:D4 only overlaps A1:C3
  b.elegir("A1", "C3");
  b.ed.copiar();
  ASSERT_EQ(b.ed.portapapeles.fusiones.size(), 1u);
  b.ed.seleccionar(10, 0);
  b.ed.pegar();
  EXPECT_TRUE(b.celda("A11")->formato.negrita);
  EXPECT_EQ(b.entrada("A11"), "t");
  EXPECT_NE(b.hoja().fusionEn(10, 1), nullptr);
  // A pasted merge over cells with content: formulas reading them see them empty at once.
  b.poner("B31", "5");
  b.poner("J40", "=B31*2");
  b.ed.seleccionar(30, 0);
  b.ed.pegar();
  EXPECT_EQ(b.celda("B31"), nullptr);
  EXPECT_EQ(b.celda("J40")->valor.numero, 0);
  // Onto an existing merge that overlaps the pasted one: the existing one stays.
  b.hoja().fusionar(20, 1, 21, 1);
  b.ed.seleccionar(20, 0);
  b.ed.pegar();
  EXPECT_EQ(b.hoja().fusionEn(20, 0), nullptr);
  EXPECT_EQ(*b.hoja().fusionEn(20, 1), (nucleo::Fusion{20, 1, 21, 1}));
}

TEST(Portapapeles, CortarCopiaYBorra) {
  Banco b;
  b.poner("A1", "5");
  b.ed.seleccionar(0, 0);
  b.ed.cortar();
  EXPECT_EQ(b.celda("A1"), nullptr);
  EXPECT_TRUE(b.ed.portapapeles.tieneCeldas());
  b.ed.seleccionar(2, 2);
  b.ed.pegar();
  EXPECT_EQ(b.entrada("C3"), "5");
  b.ed.deshacer();
  b.ed.deshacer();
  EXPECT_EQ(b.entrada("A1"), "5");
  EXPECT_TRUE(b.ed.portapapeles.tieneCeldas()) << "undo leaves the clipboard alone";
}

namespace {

// `filas` lines of 702 fields "1".
std::string grilla(int filas) {
  std::string linea;
  for (int c = 0; c < nucleo::kMaxColumnas; ++c) linea += c ? "\t1" : "1";
  linea += '\n';
  std::string texto;
  texto.reserve(linea.size() * size_t(filas));
  for (int f = 0; f < filas; ++f) texto += linea;
  return texto;
}

// Address space in use now, so a child's limit leaves it only `extra` bytes more.
size_t espacioEnUso() {
  std::ifstream statm("/proc/self/statm");
  size_t paginas = 0;
  statm >> paginas;
  return paginas * size_t(sysconf(_SC_PAGESIZE));
}

}  // namespace

// A whole-grid text from the system clipboard (65 536 × 702 cells) is refused before anything is
// stored; one that fits the cell bound but not the memory left comes back from its snapshot. Each
// runs in a child under an address-space limit.
TEST(Portapapeles, UnPegadoEnormeSeRechazaYElLibroQuedaComoEstaba) {
  struct Caso {
    const char* nombre;
    int filas;
    size_t extra;
    editor::Editor::Pegado esperado;
  } casos[] = {
      {"whole grid", nucleo::kMaxFilas, size_t(2) << 30, editor::Editor::Pegado::Demasiadas},
      {"past the memory left", 1400, size_t(60) << 20, editor::Editor::Pegado::SinMemoria},
      {"a sheet's worth", 100, size_t(1) << 30, editor::Editor::Pegado::Hecho},
  };
  for (const Caso& c : casos) {
    if (c.esperado == editor::Editor::Pegado::SinMemoria && !prueba::kMemoriaMedible) continue;
    const std::string texto = grilla(c.filas);
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [&] {
          Banco b;
          b.poner("A1", "propio");
          b.ed.seleccionar(0, 0);
          const size_t historial = b.ed.pilaDeshacer.size();
          const editor::Editor::Pegado hecho = b.ed.pegarTSV(texto);
          if (hecho != c.esperado) return 10 + int(hecho);
          if (hecho == editor::Editor::Pegado::Hecho) return b.entrada("ZZ100") == "1" ? 0 : 2;
          return b.entrada("A1") == "propio" && b.hoja().celdas.size() == 1 && b.ed.pilaDeshacer.size() == historial
                     ? 0
                     : 3;
        },
        espacioEnUso() + c.extra, 60);
    EXPECT_TRUE(fin.termino()) << c.nombre << ": signal " << fin.senal;
    EXPECT_EQ(fin.codigo, 0) << c.nombre;
  }
}

namespace {

// A teacher's block: currency with 0 decimals, thousands, a percentage, a date, General numbers,
// a text, a formula and a format-only cell, with a merge.
void llenarBloque(Banco& b) {
  b.poner("A1", "2000");
  b.poner("B1", "12500");
  b.elegir("A1", "B1");
  b.ed.aplicarFormato(nucleo::FormatoNumero::Moneda);
  b.ed.cambiarDecimales(-2);
  b.poner("A2", "1234567,5");
  b.hoja().celdaMut(1, 0).formato.miles = true;
  b.hoja().celdaMut(1, 0).formato.formatoNumero = nucleo::FormatoNumero::Numero;
  b.poner("B2", "12,5%");
  b.poner("A3", "5/3/24");
  b.poner("B3", "14,2857142857");
  b.poner("A4", "Desaprobado");
  b.poner("B4", "=B1-A1");
  b.hoja().celdaMut(4, 1).formato.colorFondo = 0xFFCC00;  // B5, format only
  b.poner("C1", "12%");
  b.elegir("C1", "C1");
  b.ed.aplicarFormato(nucleo::FormatoNumero::General);  // chosen General over a typed percent
  b.hoja().fusionar(5, 0, 5, 2);
  b.elegir("A1", "C6");
}

}  // namespace

// The bytes put beside the plain text carry the copy whole: read back they paste the same entries,
// values and formats; the formula shifts as the internal copy's does.
TEST(Portapapeles, LaCopiaComoBytesPegaLoMismoQueLaInterna) {
  Banco origen;
  llenarBloque(origen);
  origen.ed.copiar();
  const std::vector<uint8_t> bytes = editor::serializarPortapapeles(origen.ed.portapapeles);
  ASSERT_FALSE(bytes.empty());
  editor::Portapapeles leido;
  ASSERT_TRUE(editor::leerPortapapeles(bytes.data(), bytes.size(), leido));
  EXPECT_EQ(leido.filas, 6);
  EXPECT_EQ(leido.cols, 3);
  ASSERT_EQ(leido.celdas.size(), origen.ed.portapapeles.celdas.size());
  ASSERT_EQ(leido.fusiones.size(), 1u);

  Banco interno, otro;
  for (Banco* b : {&interno, &otro}) b->ed.seleccionar(9, 3);  // D10
  interno.ed.portapapeles = origen.ed.portapapeles;
  interno.ed.pegar();
  otro.ed.pegarCeldas(leido);
  EXPECT_TRUE(mismosLibros(interno.libro, otro.libro));
  for (const char* ref : {"A1", "B1", "A2", "B2", "A3", "B3", "A4", "C1"}) {
    const auto [f, c] = Banco::pos(ref);
    const nucleo::Celda* antes = origen.hoja().celda(f, c);
    const nucleo::Celda* despues = otro.hoja().celda(f + 9, c + 3);
    ASSERT_NE(despues, nullptr) << ref;
    EXPECT_EQ(despues->tipo, antes->tipo) << ref;
    EXPECT_EQ(despues->numero, antes->numero) << ref;
    EXPECT_EQ(despues->entrada, antes->entrada) << ref;
    EXPECT_EQ(despues->formato, antes->formato) << ref;
  }
  EXPECT_EQ(otro.entrada("E13"), "=E10-D10");
  EXPECT_EQ(otro.celda("E13")->valor.numero, 10500);
  ASSERT_NE(otro.celda("E14"), nullptr) << "a format-only cell travels too";
  EXPECT_EQ(otro.celda("E14")->formato.colorFondo, 0xFFCC00u);
  EXPECT_NE(otro.hoja().fusionEn(14, 4), nullptr);
}

// Bytes under the private format may come from anyone: whatever is not such a copy is refused
// whole, and the caller pastes the plain text instead.
TEST(Portapapeles, BytesAjenosOTruncadosSeRechazan) {
  Banco b;
  llenarBloque(b);
  b.ed.copiar();
  const std::vector<uint8_t> bien = editor::serializarPortapapeles(b.ed.portapapeles);
  const auto conEntero = [&](size_t pos, int32_t v) {
    std::vector<uint8_t> x = bien;
    for (int i = 0; i < 4; ++i) x[pos + i] = uint8_t(uint32_t(v) >> (8 * i));
    return x;
  };
  struct Caso {
    const char* nombre;
    std::vector<uint8_t> bytes;
  };
  std::vector<Caso> casos = {
      {"vacio", {}},
      {"otra magia", conEntero(0, 0x58585858)},
      {"otra version", conEntero(4, 2)},
      {"sin filas", conEntero(8, 0)},
      {"filas de mas", conEntero(8, nucleo::kMaxFilas + 1)},
      {"columnas negativas", conEntero(12, -3)},
      {"origen fuera", conEntero(16, nucleo::kMaxFilas)},
      {"bloque menor que sus celdas", conEntero(8, 2)},
      {"texto plano", {'1', '\t', '2'}},
  };
  for (size_t corte : {size_t(3), size_t(23), size_t(24), bien.size() / 2, bien.size() - 1})
    casos.push_back({"truncado", std::vector<uint8_t>(bien.begin(), bien.begin() + long(corte))});
  for (const Caso& c : casos) {
    editor::Portapapeles p;
    p.filas = 77;
    EXPECT_FALSE(editor::leerPortapapeles(c.bytes.data(), c.bytes.size(), p)) << c.nombre;
    EXPECT_EQ(p.filas, 77) << c.nombre << ": untouched";
  }
}
