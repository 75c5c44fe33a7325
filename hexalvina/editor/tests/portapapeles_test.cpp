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
