/*
 * Checks how a workbook is written to and read from its binary file, and how the backup copy built
 * on the same format behaves. Expected files are spelled out byte by byte with a small builder, so
 * a mistake shared by writer and reader still shows. Loading gives 0 on success, 1 when the path
 * cannot be read as a file and 2 when its contents are refused, and a failed load must leave the
 * open workbook as it was. Saving gives 0, 1 when the file cannot be created in its folder, or 3
 * when the workbook breaks a limit or the final replacement fails. The tests use fixed names in
 * one temporary folder, and some need it empty, so each test should run with a fresh TMPDIR.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "nucleo/autosave.h"
#include "nucleo/serializador.h"

using namespace nucleo;

namespace {

// Spells a file out field by field, independently of the writer.
struct Bytes {
  // Each method appends to this buffer and returns the builder, so a call chain reads in the same
  // order as the fields in the file.
  std::vector<uint8_t> v;
  Bytes& u8(uint8_t x) {
    v.push_back(x);
    return *this;
  }
  Bytes& u32(uint32_t x) {
    // Integers go out lowest byte first whatever the host's byte order: 1 becomes 01 00 00 00.
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
    return *this;
  }
  Bytes& u64(uint64_t x) {
    for (int i = 0; i < 8; ++i) v.push_back(uint8_t(x >> (8 * i)));
    return *this;
  }
  Bytes& f64(double d) {
    uint64_t b;
    // Copies the bit pattern of the double, so that it is written exactly and NaN can be put into
    // a file too.
    std::memcpy(&b, &d, 8);
    return u64(b);
  }
  Bytes& crudo(const std::string& s) {
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  // Text is a 32-bit length in bytes followed by the bytes, with no terminator. The length counts
  // UTF-8 bytes, so "Título" announces 7, not 6.
  Bytes& txt(const std::string& s) { return u32(uint32_t(s.size())).crudo(s); }
  Bytes& cabecera(uint32_t hojas, int32_t activa, uint32_t version = 1) {
    // The header takes 16 bytes. A negative active index goes out as its two's complement pattern,
    // so -1 is written as FF FF FF FF.
    return crudo("HXLV").u32(version).u32(hojas).u32(uint32_t(activa));
  }
  // Name, frozen counts, no widths, heights or merges; the cell count follows.
  Bytes& inicioHoja(const std::string& nombre, uint32_t filasInm = 0, uint32_t colsInm = 0) {
    return txt(nombre).u32(filasInm).u32(colsInm).u32(0).u32(0).u32(0);
  }
  Bytes& celda(uint64_t clave, uint8_t tipo, const std::string& entrada, double numero = 0, uint8_t formato = 0,
               uint8_t decimales = 2, uint8_t miles = 0, uint8_t estilo = 0, uint32_t texto = 0, uint32_t fondo = 0,
               uint8_t alineacion = 0) {
    // A cell record takes 34 bytes plus its text: key 8, type 1, length 4, number 8, four format
    // bytes, two colours of 4 and alignment 1.
    return u64(clave).u8(tipo).txt(entrada).f64(numero).u8(formato).u8(decimales).u8(miles).u8(estilo).u32(texto).u32(
        fondo).u8(alineacion);
  }
};

std::string carpeta() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp");
}

void escribir(const std::string& ruta, const std::vector<uint8_t>& bytes) {
  // The stream closes on return, which flushes the bytes before the caller loads the file.
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> leer(const std::string& ruta) {
  // A file that cannot be opened gives an empty vector, so comparisons with expected bytes fail
  // instead of stopping the test.
  std::ifstream f(ruta, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int cargarBytes(const std::vector<uint8_t>& bytes, Libro& libro) {
  // Goes through a real file so that opening and reading are exercised as well. Every call
  // overwrites the same name, and a successful load leaves that path in the workbook.
  const std::string ruta = carpeta() + "/entrada.hxv";
  escribir(ruta, bytes);
  return Serializador::cargar(ruta, libro);
}

// A workbook that is not the default one, to see that failed loads leave it alone.
Libro libroAbierto() {
  Libro libro;
  libro.hoja(0).celdaMut(4, 4).entrada = "trabajo sin guardar";
  libro.hoja(0).celdaMut(4, 4).tipo = TipoCelda::Texto;
  libro.agregarHoja();
  libro.activa = 1;
  libro.ruta = "/docs/abierto.hxv";
  libro.modificado = true;
  return libro;
}

void esperarIguales(const Libro& a, const Libro& b) {
  ASSERT_EQ(a.numHojas(), b.numHojas());
  // Compares sheets by content, and then the path, active index and modified flag, which a load
  // that failed halfway could have changed on its own.
  for (int i = 0; i < a.numHojas(); ++i) EXPECT_TRUE(a.hoja(i) == b.hoja(i)) << "hoja " << i;
  EXPECT_EQ(a.activa, b.activa);
  EXPECT_EQ(a.ruta, b.ruta);
  EXPECT_EQ(a.modificado, b.modificado);
}

Libro libroRico() {
  Libro libro;
  Hoja& v = libro.hoja(0);
  v.nombre = "Ventas";
  v.filasInmovilizadas = 1;
  v.columnasInmovilizadas = 2;
  // The widths are inserted with column 3 before column 0, while the expected bytes list 0 first:
  // the writer has to sort them, since an unordered map promises no order.
  v.anchosColumna[3] = 40;
  v.anchosColumna[0] = 120;
  v.altosFila[2] = 30;
  v.fusionar(0, 0, 0, 2);
  Celda& titulo = v.celdaMut(0, 0);
  titulo.tipo = TipoCelda::Texto;
  titulo.entrada = "Título";
  titulo.formato.negrita = true;
  titulo.formato.colorFondo = 0xFFFFEE00;
  titulo.formato.alineacion = AlineacionH::Centro;
  Celda& n = v.celdaMut(1, 1);
  n.tipo = TipoCelda::Numero;
  n.entrada = "1234,5";
  n.numero = 1234.5;
  n.formato.formatoNumero = FormatoNumero::Numero;
  n.formato.miles = true;
  Celda& f = v.celdaMut(1, 2);
  f.tipo = TipoCelda::Formula;
  f.entrada = "=B2*2";
  f.valor = Valor::deNumero(2469);  // a cached result is never written
  f.formato.formatoNumero = FormatoNumero::Moneda;
  Celda& vacia = v.celdaMut(2, 0);
  vacia.formato.cursiva = vacia.formato.subrayado = vacia.formato.contorno = true;
  vacia.formato.colorTexto = 0xFF112233;
  Hoja* h2 = libro.agregarHoja();
  Celda& fin = h2->celdaMut(65535, 701);
  fin.tipo = TipoCelda::Texto;
  fin.entrada = "fin";
  libro.activa = 1;
  return libro;
}

std::vector<uint8_t> bytesRicos() {
  Bytes b;
  b.cabecera(2, 1);
  b.txt("Ventas").u32(1).u32(2);
  // Widths, heights and merges each start with a count: two widths (0 to 120, 3 to 40), one height
  // (row 2 to 30) and one merge from (0,0) to (0,2).
  b.u32(2).u32(0).u32(120).u32(3).u32(40);
  b.u32(1).u32(2).u32(30);
  b.u32(1).u32(0).u32(0).u32(0).u32(2);
  b.u32(4);
  // The style byte packs bold as 1, italic as 2, underline as 4 and outline as 8. This cell is
  // bold only, and the empty cell further down carries 2, 4 and 8 together.
  b.celda(0, 2, "Título", 0, 0, 2, 0, 1, 0, 0xFFFFEE00, 2);
  b.celda((uint64_t(1) << 32) | 1, 1, "1234,5", 1234.5, 1, 2, 1);
  // The number of the formula cell is 0 although its cached result is 2469, because results are
  // not part of the file.
  b.celda((uint64_t(1) << 32) | 2, 3, "=B2*2", 0, 2);
  b.celda(uint64_t(2) << 32, 0, "", 0, 0, 2, 0, 2 | 4 | 8, 0xFF112233);
  b.inicioHoja("Hoja 2").u32(1);
  b.celda((uint64_t(65535) << 32) | 701, 2, "fin");
  return b.v;
}

}  // namespace

TEST(Serializador, UnLibroNuevoOcupa50Bytes) {
  const std::string ruta = carpeta() + "/nuevo.hxv";
  ASSERT_EQ(Serializador::guardar(Libro(), ruta), 0);
  Bytes esperado;
  esperado.cabecera(1, 0).inicioHoja("Hoja 1").u32(0);
  // 16 bytes of header, 10 for the length and text of "Hoja 1", 20 for two frozen counts and three
  // empty lists, and 4 for the cell count.
  ASSERT_EQ(esperado.v.size(), 50u);
  EXPECT_EQ(leer(ruta), esperado.v);
  Libro libro = libroAbierto();
  ASSERT_EQ(Serializador::cargar(ruta, libro), 0);
  ASSERT_EQ(libro.numHojas(), 1);
  EXPECT_EQ(libro.hoja(0).nombre, "Hoja 1");
  EXPECT_TRUE(libro.hoja(0).celdas.empty());
  EXPECT_EQ(libro.ruta, ruta);
  EXPECT_FALSE(libro.modificado);
}

TEST(Serializador, UnLibroConVariasHojasSeGuardaByteAByte) {
  const std::string ruta = carpeta() + "/rico.hxv";
  const Libro libro = libroRico();
  ASSERT_EQ(Serializador::guardar(libro, ruta), 0);
  EXPECT_EQ(leer(ruta), bytesRicos());
  // Saving again over the existing file also checks that the output depends on the contents alone
  // and that an earlier save can be replaced.
  ASSERT_EQ(Serializador::guardar(libro, ruta), 0);
  EXPECT_EQ(leer(ruta), bytesRicos()) << "two saves give the same bytes";
}

TEST(Serializador, GuardarYCargarReproduceElLibroSinResultadosNiGrafo) {
  const std::string ruta = carpeta() + "/rico.hxv";
  Libro original = libroRico();
  original.establecerPrecedentes(claveCelda(0, 1, 2), {claveCelda(0, 1, 1)});
  ASSERT_EQ(Serializador::guardar(original, ruta), 0);
  Libro leido = libroAbierto();
  ASSERT_EQ(Serializador::cargar(ruta, leido), 0);
  EXPECT_EQ(leido.hoja(0).celda(1, 2)->valor.tipo, TipoValor::Vacio);
  EXPECT_TRUE(leido.dependientes.empty() && leido.precedentes.empty());
  // Brings the original to what a load should give: no cached result, the path of the file and no
  // pending changes. The graph is not stored, so it was checked apart as empty.
  original.hoja(0).celdaMut(1, 2).valor = Valor();
  original.ruta = ruta;
  original.modificado = false;
  esperarIguales(leido, original);
}

TEST(Serializador, UnIndiceActivoFueraDeRangoSeLeeComoCero) {
  // With three sheets the valid indices are 0 to 2, so 3 is the first one out of range. An index
  // outside the range is not a reason to refuse the file.
  for (int32_t activa : {7, 3, -1}) {
    Bytes b;
    b.cabecera(3, activa);
    for (const char* n : {"a", "b", "c"}) b.inicioHoja(n).u32(0);
    Libro libro;
    ASSERT_EQ(cargarBytes(b.v, libro), 0);
    EXPECT_EQ(libro.activa, 0) << activa;
  }
  Bytes b;
  b.cabecera(3, 2);
  for (const char* n : {"a", "b", "c"}) b.inicioHoja(n).u32(0);
  Libro libro;
  ASSERT_EQ(cargarBytes(b.v, libro), 0);
  EXPECT_EQ(libro.activa, 2);
}

TEST(Serializador, UnArchivoMaloDa2YNoTocaElLibroAbierto) {
  struct Caso {
    const char* que;
    std::vector<uint8_t> bytes;
  };
  std::vector<Caso> casos;
  casos.push_back({"version 2", Bytes().cabecera(1, 0, 2).inicioHoja("a").u32(0).v});
  casos.push_back({"sin hojas", Bytes().cabecera(0, 0).v});
  {
    Bytes b;
    b.cabecera(1025, 0);
    // All 1025 sheets are present and complete, so only the limit on their number can make the
    // reader refuse this file.
    for (int i = 0; i < 1025; ++i) b.inicioHoja("h" + std::to_string(i)).u32(0);
    casos.push_back({"1025 hojas", b.v});
  }
  casos.push_back({"firma", Bytes().crudo("HXLW").u32(1).u32(1).u32(0).inicioHoja("a").u32(0).v});
  casos.push_back({"vacio", {}});
  casos.push_back({"nombre enorme", Bytes().cabecera(1, 0).u32(kMaxLongitudTexto + 1).v});
  // The cell record is complete, so the key alone is at fault. Unlike column widths outside the
  // grid, which are dropped, a cell outside the grid makes the whole file invalid.
  casos.push_back({"fila 65536", Bytes().cabecera(1, 0).inicioHoja("a").u32(1).celda(uint64_t(65536) << 32, 2, "x").v});
  casos.push_back({"columna 702", Bytes().cabecera(1, 0).inicioHoja("a").u32(1).celda(702, 2, "x").v});
  // The upper half of the key is all ones, which reads as row -1 when taken as signed.
  casos.push_back({"fila negativa", Bytes().cabecera(1, 0).inicioHoja("a").u32(1).celda(~uint64_t(0) << 32, 2, "x").v});
  casos.push_back({"entrada enorme",
                   Bytes().cabecera(1, 0).inicioHoja("a").u32(1).u64(0).u8(2).u32(kMaxLongitudTexto + 1).v});
  // Announces 1024 sheets, which is an allowed number, but supplies one, so the reader must notice
  // the end of the data.
  casos.push_back({"1024 hojas anunciadas", Bytes().cabecera(1024, 0).inicioHoja("a").u32(0).v});
  casos.push_back({"demasiados anchos", Bytes().cabecera(1, 0).txt("a").u32(0).u32(0).u32(1000001).v});
  for (const Caso& c : casos) {
    Libro libro = libroAbierto();
    EXPECT_EQ(cargarBytes(c.bytes, libro), 2) << c.que;
    esperarIguales(libro, libroAbierto());
  }
}

TEST(Serializador, CadaPrefijoDeUnArchivoRicoDa2YNoTocaElLibro) {
  const std::vector<uint8_t> bytes = bytesRicos();
  // The loop stops one byte short of the full length, because the complete file loads. Every
  // shorter prefix has to fail, including those cut exactly between two fields.
  for (size_t n = 0; n < bytes.size(); ++n) {
    Libro libro = libroAbierto();
    ASSERT_EQ(cargarBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), libro), 2) << n;
    esperarIguales(libro, libroAbierto());
  }
}

TEST(Serializador, LosNombresDeHojaQueNingunLibroTendriaSeRenombran) {
  struct Caso {
    std::vector<std::string> leidos, esperados;
  };
  // The results fit a search that starts at the sheet's position plus one and skips names used
  // anywhere in the file. In the second case position 1 gives "Hoja 2"; in the fourth that name
  // belongs to a later sheet, so the result is "Hoja 3". The first sheet to use a valid name keeps
  // it.
  const Caso casos[] = {
      {{"Ventas", "Notas"}, {"Ventas", "Notas"}},
      {{"a", "a"}, {"a", "Hoja 2"}},  // formulas name one sheet only
      {{"", "Hoja 1"}, {"Hoja 2", "Hoja 1"}},
      {{"x", "O'Neil", "Hoja 2"}, {"x", "Hoja 3", "Hoja 2"}},  // never a name a later sheet has
      {{"Hoja 2", "Hoja 2", "Hoja 2"}, {"Hoja 2", "Hoja 3", "Hoja 4"}},
  };
  for (const Caso& c : casos) {
    Bytes b;
    b.cabecera(uint32_t(c.leidos.size()), 0);
    for (const std::string& n : c.leidos) b.inicioHoja(n).u32(0);
    Libro libro;
    ASSERT_EQ(cargarBytes(b.v, libro), 0);
    std::vector<std::string> nombres;
    for (int32_t i = 0; i < libro.numHojas(); ++i) nombres.push_back(libro.hoja(i).nombre);
    // The message reads the second name, so every case needs at least two sheets.
    EXPECT_EQ(nombres, c.esperados) << c.leidos[0] << "," << c.leidos[1];
  }
}

TEST(Serializador, UnaRutaInexistenteDa1) {
  Libro libro = libroAbierto();
  EXPECT_EQ(Serializador::cargar(carpeta() + "/no/existe.hxv", libro), 1);
  EXPECT_EQ(Serializador::cargar(carpeta(), libro), 1) << "a folder";
  const std::string fifo = carpeta() + "/tuberia.hxv";
  // Opening a FIFO for reading normally blocks until a writer appears, so a loader that does not
  // guard against it would hang this test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Serializador::cargar(fifo, libro), 1) << "a FIFO is not waited on";
  esperarIguales(libro, libroAbierto());
  EXPECT_EQ(Serializador::guardar(libro, carpeta() + "/no/existe.hxv"), 1);
}

TEST(Serializador, MilesEstiloYFormatoDesconocidoComoLosDejaElLector) {
  Bytes b;
  b.cabecera(1, 0).inicioHoja("a").u32(2);
  // Each field holds a value the writer would not produce: thousands 2 counts as true, and of
  // style 0xF1 only bit 0, bold, has a meaning.
  b.celda(0, 1, "5", 1234.5, 1, 2, /*miles*/ 2, /*estilo*/ 0xF1, 0, 0, 3);
  b.celda(1, 1, "5", 1234.5, /*formato*/ 9, 7, 0, 0, 0, 0, /*alineacion*/ 200);
  Libro libro;
  ASSERT_EQ(cargarBytes(b.v, libro), 0);
  const Celda& c = *libro.hoja(0).celda(0, 0);
  EXPECT_TRUE(c.formato.miles);
  EXPECT_TRUE(c.formato.negrita);
  EXPECT_FALSE(c.formato.cursiva || c.formato.subrayado || c.formato.contorno);
  EXPECT_EQ(c.formato.alineacion, AlineacionH::Derecha);
  const Celda& d = *libro.hoja(0).celda(0, 1);
  // An unknown number format is kept as its raw value rather than replaced, whereas an unknown
  // alignment is turned into automatic.
  EXPECT_EQ(d.formato.formatoNumero, FormatoNumero(9));
  EXPECT_EQ(d.formato.decimales, 7);
  EXPECT_EQ(formatearNumero(d.numero, d.formato), "1234,5") << "shown as General";
  EXPECT_EQ(d.formato.alineacion, AlineacionH::Auto) << "an unknown alignment reads as automatic";

  std::vector<uint8_t> otra;
  ASSERT_EQ(Serializador::serializar(libro, otra), 0);
  // Offset of the first cell: header 16, name 4 + 1, frozen counts 8, three empty lists 12 and
  // cell count 4, which makes 45. Key, type, text and number take 22 more, so the format bytes
  // start at 67, with thousands at 69 and style at 70.
  const size_t celda0 = 16 + 4 + 1 + 8 + 12 + 4;
  EXPECT_EQ(otra[celda0 + 8 + 1 + 4 + 1 + 8 + 2], 1) << "thousands written as 1";
  EXPECT_EQ(otra[celda0 + 8 + 1 + 4 + 1 + 8 + 3], 1) << "style bits 4..7 dropped";
}

TEST(Serializador, TiposYFormulasImposiblesSeLeenSinRomperNada) {
  struct Caso {
    uint8_t tipo;
    std::string entrada;
    TipoCelda esperado;
    std::string entradaEsperada;
  };
  // A formula needs an equals sign and something after it; otherwise it becomes text, or an empty
  // cell if there is no text at all. An unknown type also gives an empty cell and loses its text.
  // The stored number, 3.5, survives in every case.
  const Caso casos[] = {
      {3, "", TipoCelda::Vacia, ""},     {3, "=", TipoCelda::Texto, "="},   {3, "abc", TipoCelda::Texto, "abc"},
      {3, "=1", TipoCelda::Formula, "=1"}, {7, "=1", TipoCelda::Vacia, ""}, {255, "x", TipoCelda::Vacia, ""},
      {1, "5", TipoCelda::Numero, "5"},   {2, "", TipoCelda::Texto, ""},
  };
  Bytes b;
  b.cabecera(1, 0).inicioHoja("a").u32(uint32_t(std::size(casos)));
  uint64_t fila = 0;
  for (const Caso& c : casos) b.celda(fila++ << 32, c.tipo, c.entrada, 3.5);
  Libro libro;
  ASSERT_EQ(cargarBytes(b.v, libro), 0);
  fila = 0;
  for (const Caso& c : casos) {
    const Celda* celda = libro.hoja(0).celda(int32_t(fila++), 0);
    ASSERT_NE(celda, nullptr);
    EXPECT_EQ(celda->tipo, c.esperado) << int(c.tipo) << " " << c.entrada;
    EXPECT_EQ(celda->entrada, c.entradaEsperada);
    EXPECT_EQ(celda->numero, 3.5);
  }
}

TEST(Serializador, NumerosNoFinitosSeLeenComoCeroYLaUltimaClaveRepetidaGana) {
  Bytes b;
  b.cabecera(1, 0).inicioHoja("a").u32(3);
  // NaN has to be replaced on reading: it is not equal even to itself, so a cell holding it would
  // break comparisons between workbooks.
  b.celda(0, 1, "x", std::numeric_limits<double>::quiet_NaN());
  b.celda(1, 1, "1", 1);
  b.celda(1, 1, "2", 2);
  Libro libro;
  ASSERT_EQ(cargarBytes(b.v, libro), 0);
  EXPECT_EQ(libro.hoja(0).celda(0, 0)->numero, 0);
  EXPECT_EQ(libro.hoja(0).celda(0, 1)->entrada, "2");
  EXPECT_EQ(libro.hoja(0).celdas.size(), 2u);
}

TEST(Serializador, InmovilizadosAnchosYAltosSeAcotanALoQueElEditorProduce) {
  Bytes b;
  b.cabecera(2, 0);
  // The frozen rows read as -1 and become 0, while 5000 columns are cut down to the width of the
  // grid.
  b.txt("a").u32(0xFFFFFFFF).u32(5000);
  // Five widths as column and size: 0 with 5 rises to 20; 1 with 10000 would be cut to 600 but is
  // replaced by the later 33; columns 702 and -1 are dropped.
  b.u32(5).u32(0).u32(5).u32(1).u32(10000).u32(702).u32(50).u32(0xFFFFFFFF).u32(50).u32(1).u32(33);
  // Three heights: row 0 with 1 rises to 14, row 65535 with 1000 falls to 400, and row 70000 lies
  // outside the grid.
  b.u32(3).u32(0).u32(1).u32(65535).u32(1000).u32(70000).u32(30);
  b.u32(0).u32(0);
  b.txt("b").u32(100000).u32(3).u32(0).u32(0).u32(0).u32(0);
  Libro libro;
  ASSERT_EQ(cargarBytes(b.v, libro), 0);
  const Hoja& a = libro.hoja(0);
  EXPECT_EQ(a.filasInmovilizadas, 0);
  EXPECT_EQ(a.columnasInmovilizadas, kMaxColumnas);
  EXPECT_EQ(a.anchosColumna, (std::unordered_map<int32_t, int32_t>{{0, 20}, {1, 33}}))
      << "clamped to 20..600, columns outside the grid dropped, the last repeat wins";
  EXPECT_EQ(a.altosFila, (std::unordered_map<int32_t, int32_t>{{0, 14}, {65535, 400}}));
  EXPECT_EQ(libro.hoja(1).filasInmovilizadas, kMaxFilas);
  EXPECT_EQ(libro.hoja(1).columnasInmovilizadas, 3);
}

TEST(Serializador, LasFusionesSeNormalizan) {
  // The merges are judged in file order, and an earlier one wins over a later one that overlaps
  // it. One that leaves the grid is dropped whole rather than trimmed to fit.
  const Fusion leidas[] = {
      {2, 3, 0, 1},              // corners swapped: kept as {0,1,2,3}
      {5, 5, 5, 5},              // one cell
      {0, 0, 0, 700},            // overlaps the first
      {3, 0, 4, 0},              // right below the first: kept
      {0, 4, 1, 702},            // past the last column
      {-1, 0, 1, 0},             // negative row
      {65534, 701, 65535, 701},  // the grid's corner: kept
  };
  Bytes b;
  b.cabecera(1, 0).txt("a").u32(0).u32(0).u32(0).u32(0).u32(uint32_t(std::size(leidas)));
  for (const Fusion& f : leidas) b.u32(uint32_t(f.fila1)).u32(uint32_t(f.col1)).u32(uint32_t(f.fila2)).u32(uint32_t(f.col2));
  b.u32(0);
  Libro libro;
  ASSERT_EQ(cargarBytes(b.v, libro), 0);
  EXPECT_EQ(libro.hoja(0).fusiones,
            (std::vector<Fusion>{{0, 1, 2, 3}, {3, 0, 4, 0}, {65534, 701, 65535, 701}}));
}

TEST(Serializador, MuchasFusionesSeFiltranIgualQueDeAUna) {
  std::mt19937 azar(11);
  for (int ronda = 0; ronda < 6; ++ronda) {
    // The rounds mix a crowded area with the full grid height, and a width of 90 with the full
    // width, so that both many and few overlaps occur.
    const int alto = ronda < 3 ? 300 : kMaxFilas, ancho = ronda % 2 ? kMaxColumnas : 90;
    std::vector<Fusion> leidas, esperadas;
    for (int i = 0; i < 1500; ++i) {
      const int f = int(azar() % uint32_t(alto)), c = int(azar() % uint32_t(ancho));
      // Every seventh merge may be up to 20000 rows tall and every fifth up to 300 columns wide;
      // the others stay small. Both extents can be 0, which gives single cells that must be
      // dropped.
      const int h = int(azar() % (i % 7 == 0 ? 20000u : 5u)), w = int(azar() % (i % 5 == 0 ? 300u : 4u));
      leidas.push_back({f, c, std::min(f + h, kMaxFilas - 1), std::min(c + w, kMaxColumnas - 1)});
    }
    for (const Fusion& f : leidas) {
      bool libre = !(f.fila1 == f.fila2 && f.col1 == f.col2);
      // Compares with the accepted merges only: one that was itself rejected must not block a
      // later one.
      for (const Fusion& e : esperadas) libre = libre && !e.seSolapaCon(f);
      if (libre) esperadas.push_back(f);
    }
    Libro escrito;
    // Assigns the list directly, because fusionar would refuse the overlaps that the reader is
    // meant to filter.
    escrito.hoja(0).fusiones = leidas;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(Serializador::serializar(escrito, bytes), 0);
    Libro libro;
    ASSERT_EQ(Serializador::deserializar(bytes.data(), bytes.size(), libro), 0);
    ASSERT_EQ(libro.hoja(0).fusiones, esperadas) << "ronda " << ronda;
  }
}

TEST(Serializador, CienMilFusionesDisjuntasSeLeenSinCosteCuadratico) {
  Libro escrito;
  // Each merge is two rows tall and one column wide, with a free column between neighbours: i =
  // 101 gives {2, 2, 3, 2}. Comparing each of them with all earlier ones would take about five
  // thousand million checks.
  for (int32_t i = 0; i < 100000; ++i) escrito.hoja(0).fusiones.push_back({i / 100 * 2, i % 100 * 2, i / 100 * 2 + 1, i % 100 * 2});
  // Each of these covers the whole grid and therefore overlaps merges already accepted, so
  // rejecting must be as cheap as accepting. No time limit is asserted; a quadratic filter would
  // show up as a very slow test.
  for (int i = 0; i < 100000; ++i) escrito.hoja(0).fusiones.push_back({0, 0, kMaxFilas - 1, kMaxColumnas - 1});
  std::vector<uint8_t> bytes;
  ASSERT_EQ(Serializador::serializar(escrito, bytes), 0);
  Libro libro;
  ASSERT_EQ(Serializador::deserializar(bytes.data(), bytes.size(), libro), 0);
  EXPECT_EQ(libro.hoja(0).fusiones.size(), 100000u);
}

TEST(Serializador, UnArchivoDiminutoQueAnunciaMillonesDeCeldasSeRechazaSinReservarMemoria) {
  Bytes b;
  // The announced cells would need at least 34 bytes each, yet the file ends right after the
  // count. The count therefore has to be weighed against the bytes left before any memory is
  // reserved for it.
  b.cabecera(1, 0).inicioHoja("").u32(50000000);
  ASSERT_EQ(b.v.size(), 44u);
  rusage antes{}, despues{};
  getrusage(RUSAGE_SELF, &antes);
  Libro libro = libroAbierto();
  EXPECT_EQ(cargarBytes(b.v, libro), 2);
  getrusage(RUSAGE_SELF, &despues);
  // ru_maxrss is the peak of the process, counted in KiB on Linux, so the difference is how far
  // the load raised it; 16 MiB leaves room for ordinary allocations.
  EXPECT_LT(despues.ru_maxrss - antes.ru_maxrss, 16 * 1024) << "KiB";
  esperarIguales(libro, libroAbierto());
}

TEST(Serializador, LoQueElLectorRechazariaNoSeGuarda) {
  const std::string ruta = carpeta() + "/previo.hxv";
  // Puts a good file in place first, so that every refused save below can be shown to leave its
  // bytes untouched.
  ASSERT_EQ(Serializador::guardar(libroRico(), ruta), 0);
  struct Caso {
    const char* que;
    Libro libro;
  };
  std::vector<Caso> casos;
  {
    Libro l;
    while (l.hojas.size() <= size_t(kMaxHojas)) l.hojas.push_back(std::make_unique<Hoja>());
    casos.push_back({"1025 hojas", std::move(l)});
  }
  {
    Libro l;
    l.hoja(0).nombre.assign(kMaxLongitudTexto + 1, 'n');
    casos.push_back({"nombre largo", std::move(l)});
  }
  {
    Libro l;
    l.hoja(0).celdaMut(3, 3).entrada.assign(kMaxLongitudTexto + 1, 'e');
    casos.push_back({"entrada larga", std::move(l)});
  }
  {
    Libro l;
    // celdaMut does not refuse this row, one past the last, so the check has to happen when
    // saving.
    l.hoja(0).celdaMut(kMaxFilas, 0).tipo = TipoCelda::Texto;
    casos.push_back({"fuera de la grilla", std::move(l)});
  }
  for (const Caso& c : casos) {
    EXPECT_EQ(Serializador::guardar(c.libro, ruta), 3) << c.que;
    EXPECT_EQ(leer(ruta), bytesRicos()) << "the old file is intact: " << c.que;
  }
  Libro limite;
  while (limite.puedeAgregarHoja()) limite.agregarHoja();
  // The largest number of sheets, the last cell of the grid and the longest text together: each
  // limit is inclusive, and a save accepted here must load again.
  limite.hoja(0).celdaMut(kMaxFilas - 1, kMaxColumnas - 1).entrada.assign(kMaxLongitudTexto, 'e');
  ASSERT_EQ(Serializador::guardar(limite, ruta), 0) << "right at the limits";
  Libro leido;
  EXPECT_EQ(Serializador::cargar(ruta, leido), 0);
  EXPECT_EQ(leido.numHojas(), kMaxHojas);
}

TEST(Serializador, UnaEscrituraFallidaDa3YDejaElArchivoAnterior) {
  // The target is a folder: the temporary file is written, the rename fails.
  const std::string destino = carpeta() + "/destino.hxv";
  ASSERT_EQ(mkdir(destino.c_str(), 0700), 0);
  EXPECT_EQ(Serializador::guardar(libroRico(), destino), 3);
  struct stat st {};
  ASSERT_EQ(stat(destino.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  DIR* d = opendir(carpeta().c_str());
  int entradas = 0;
  while (dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) ++entradas;
  closedir(d);
  // Counts everything in the temporary folder, so the test needs that folder to start out empty;
  // the one entry is the target folder itself.
  EXPECT_EQ(entradas, 1) << "no temporary file is left behind";

  // The superuser is not held back by permission bits, so the read-only case would not fail there
  // as expected.
  if (geteuid() != 0) {
    const std::string soloLectura = carpeta() + "/solo_lectura";
    ASSERT_EQ(mkdir(soloLectura.c_str(), 0700), 0);
    const std::string ruta = soloLectura + "/libro.hxv";
    ASSERT_EQ(Serializador::guardar(Libro(), ruta), 0);
    chmod(soloLectura.c_str(), 0500);
    // Without write permission on the folder the save gives 1, while above, with the data written
    // and the rename refused, it gave 3. The old file keeps its 50 bytes.
    EXPECT_EQ(Serializador::guardar(libroRico(), ruta), 1);
    EXPECT_EQ(leer(ruta).size(), 50u);
    // Restores write permission so that the folder and its contents can be removed afterwards.
    chmod(soloLectura.c_str(), 0700);
  }
}

TEST(Autosave, CopiaDeSeguridadDelLibro) {
  const std::string ruta = Autosave::generarRuta("/docs/Notas.2024.hxv");
  // Only the last extension is removed, so the dot inside the name stays. The whole name is pinned
  // because a different result for the same path would no longer point to a copy saved earlier.
  EXPECT_EQ(ruta.substr(ruta.rfind('/') + 1), "hexalvina_Notas.2024~d0b82d6b.hxt");
  EXPECT_EQ(Autosave::generarRuta("").substr(Autosave::generarRuta("").rfind('/') + 1), "hexalvina_sin_titulo.hxt");
  EXPECT_FALSE(Autosave::hayPendiente(ruta));
  Libro libro = libroRico();
  libro.ruta = "/docs/Notas.2024.hxv";
  libro.modificado = true;
  ASSERT_EQ(Autosave::guardar(libro, ruta), 0);
  // Saving a backup is not saving the document: the workbook keeps its own path and still counts
  // as modified.
  EXPECT_EQ(libro.ruta, "/docs/Notas.2024.hxv");
  EXPECT_TRUE(libro.modificado);
  EXPECT_TRUE(Autosave::hayPendiente(ruta));
  struct stat st {};
  ASSERT_EQ(stat(ruta.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "owner-only";
  Libro recuperado;
  ASSERT_EQ(Autosave::cargar(ruta, recuperado), 0);
  // The file stores no path, so the recovered workbook carries that of the backup rather than that
  // of the document.
  EXPECT_EQ(recuperado.ruta, ruta);
  EXPECT_FALSE(recuperado.modificado);
  // Compares the second sheet only, since the first holds a formula whose cached result is not
  // written and so would differ.
  EXPECT_EQ(recuperado.hoja(1), libroRico().hoja(1));

  // A damaged copy never wipes the open work.
  std::vector<uint8_t> danada = leer(ruta);
  danada.resize(danada.size() / 2);
  escribir(ruta, danada);
  Libro abierto = libroAbierto();
  EXPECT_EQ(Autosave::cargar(ruta, abierto), 2);
  esperarIguales(abierto, libroAbierto());
  Autosave::descartar(ruta);
  EXPECT_FALSE(Autosave::hayPendiente(ruta));
  // Discarding a copy that is already gone, or an empty path, must do nothing.
  Autosave::descartar(ruta);
  Autosave::descartar("");
}
