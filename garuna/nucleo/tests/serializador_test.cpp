/*
 * Checks the presentation file format and its handling on disk. Presentations are serialised or
 * saved, the bytes are sometimes altered, and the result is read back through `cargar` or
 * `cargarMemoria`; return codes, contents and leftover files are then compared. A replaced global
 * allocator measures how much memory a load asks for at once. Several tests list the whole
 * temporary folder, so TMPDIR must name a folder that is empty when each of them starts. The
 * autosave test also needs XDG_CACHE_HOME to be set.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <limits>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>

#include "nucleo/serializador.h"
#include "ejemplos.h"
#include "shared/tests/soporte/archivos_prueba.h"
#include "shared/tests/soporte/memoria_residente.h"

using namespace nucleo;
using prueba::rutaTemporal;

// The largest single allocation while `vigilando` is on: a hostile header must not make the reader
// allocate from the count it announces.
namespace {
std::atomic<bool> vigilando{false};
std::atomic<size_t> mayorPedido{0};
}  // namespace

// Replaces the allocator of the whole test program. The size is recorded before the memory is
// requested, so an allocation that fails still counts. Zero bytes become one because malloc(0) may
// return null, which this form of new must not do.
void* operator new(size_t n) {
  if (vigilando.load(std::memory_order_relaxed) && n > mayorPedido.load(std::memory_order_relaxed))
    mayorPedido.store(n, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow forms go straight to malloc and are not recorded. The plain array form calls the
// scalar one, so vectors and strings using the standard allocator are measured.
void* operator new(size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](size_t n) { return operator new(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
// Each form of new gets its memory from malloc, so each form of delete has to give it back with
// free. Changing one side alone would mix two allocators.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> leer(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Opening for output truncates, so a test can write a shorter case over a longer one under the
// same name.
void escribir(const std::string& ruta, const std::vector<uint8_t>& bytes) {
  std::ofstream f(ruta, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> hex(const char* texto) {
  std::vector<uint8_t> v;
  unsigned b;
  int leidos;
  // The width of 2 matters: adjacent string literals join without a space, so "00" followed by
  // "05" arrives as "0005" and must still be read as two bytes. %n stores how many characters were
  // consumed and is not part of the count that sscanf returns, hence the comparison with 1.
  while (std::sscanf(texto, " %2x%n", &b, &leidos) == 1) {
    v.push_back(uint8_t(b));
    texto += leidos;
  }
  return v;
}

// Names in a folder other than . and ..
std::vector<std::string> archivosEn(const std::string& carpeta) {
  // A folder that cannot be opened gives an empty list. Subfolders are listed too, and readdir
  // promises no order, so callers compare a single name or just the count.
  std::vector<std::string> nombres;
  if (DIR* d = opendir(carpeta.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") nombres.push_back(n);
    }
    closedir(d);
  }
  return nombres;
}

std::vector<uint8_t> serializada(const Presentacion& p) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(Serializador::serializar(p, bytes));
  return bytes;
}

// The header takes 29 bytes: signature 4, version 4, next id 8, aspect 1, transition time 8, slide
// count 4. The slide takes 18, ending with the group count at 39 and the element count at 43. The
// channel count is at 47 and the first channel's name length at 51. The tests below patch bytes by
// these offsets, so a change of layout has to be carried into them.
const char* const kNueva93 =
    "47 52 4E 31 01 00 00 00 01 00 00 00 00 00 00 00 00 66 66 66 66 66 66 E6 3F 01 00 00 00"
    "05 00 00 00 00 01 FF FF FF FF 00 00 00 00 00 00 00 00"
    "02 00 00 00"
    "07 00 00 00 4D C3 BA 73 69 63 61 00 00 00 00 00 00 F0 3F 00 00 00 00"
    "03 00 00 00 56 6F 7A 00 00 00 00 00 00 F0 3F 00 00 00 00";

}  // namespace

TEST(Serializador, UnaPresentacionNuevaOcupa93Bytes) {
  setlocale(LC_ALL, "es_AR.UTF-8");
  const std::string ruta = rutaTemporal("nueva.grz");
  ASSERT_EQ(Serializador::guardar(Presentacion(), ruta), 0);
  EXPECT_EQ(leer(ruta), hex(kNueva93));
  // The exact listing also shows that the temporary file used for saving is gone.
  EXPECT_EQ(archivosEn(rutaTemporal("")), std::vector<std::string>{"nueva.grz"});

  Presentacion p;
  // Without slides the target cannot match a new presentation by accident; the slide has to come
  // from the file.
  p.diapositivas.clear();
  ASSERT_EQ(Serializador::cargar(ruta, p), 0);
  // One white 5 s slide of kind 0 and direction 1, "Música" and "Voz", siguienteId 1.
  EXPECT_TRUE(p.mismoContenido(Presentacion()));
  EXPECT_EQ(p.ruta, ruta);
  EXPECT_FALSE(p.modificado);
}

TEST(Serializador, IdaYVueltaConservaCadaCampo) {
  Presentacion original = prueba::presentacionCompleta();
  // A default element too: its size 0 and every default come back as they were.
  Elemento porDefecto;
  porDefecto.id = 14;
  original.diapositivas[1].elementos.push_back(porDefecto);
  original.siguienteId = 15;
  const std::string ruta = rutaTemporal("completa.grz");
  ASSERT_EQ(Serializador::guardar(original, ruta), 0);
  Presentacion leida;
  // Set beforehand so that the false seen after loading is known to come from `cargar`.
  leida.modificado = true;
  ASSERT_EQ(Serializador::cargar(ruta, leida), 0);
  EXPECT_TRUE(leida.mismoContenido(original));
  EXPECT_EQ(leida.ruta, ruta);
  EXPECT_FALSE(leida.modificado);
  // And the file written from what was read is the same file.
  EXPECT_EQ(serializada(leida), leer(ruta));
}

TEST(Serializador, CamposEnElOrdenDelDisco) {
  // One text element: style byte 5 for bold + underline, and alignment and indent before the runs.
  Presentacion p;
  Elemento e;
  e.id = 1;
  e.ancho = e.alto = 10;
  ContenidoTexto t;
  t.alineacion = 2;
  t.sangria = 1.5f;
  Fragmento f;
  f.texto = "A";
  f.negrita = true;
  f.subrayado = true;
  t.fragmentos.push_back(f);
  e.contenido = t;
  p.diapositivas[0].elementos.push_back(e);
  p.siguienteId = 2;
  const std::vector<uint8_t> b = serializada(p);
  // Header 29 and slide 18, then the fixed part of an element: two 8-byte ids, five doubles, layer
  // 4, opacity 8, two animations of 20 and the track count 4. That part adds up to 112, which puts
  // the tag at 159.
  const size_t contenido = 29 + 18 + 8 + 8 + 5 * 8 + 4 + 8 + 20 + 20 + 4;  // the content tag
  ASSERT_GT(b.size(), contenido + 30);
  EXPECT_EQ(b[contenido], 0);       // tag: text
  EXPECT_EQ(b[contenido + 1], 4);   // rol Párrafo
  EXPECT_EQ(b[contenido + 2], 2);   // alineación
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + contenido + 3, b.begin() + contenido + 7),
            (std::vector<uint8_t>{0x00, 0x00, 0xC0, 0x3F}));  // 1.5f
  EXPECT_EQ(b[contenido + 7], 1);   // one run
  // Eleven bytes run from the tag to the end of the run count: tag, role and alignment 1 each,
  // indent 4, count 4. The run follows with text length 4, "A" 1, font length 4, "Arial" 5 and
  // size 4, and then the style byte.
  const size_t estilo = contenido + 11 + 4 + 1 + 4 + 5 + 4;
  EXPECT_EQ(b[estilo], 5);
}

TEST(Serializador, ArchivosQueNoSonUnaPresentacionDan2) {
  const std::vector<uint8_t> nueva = hex(kNueva93);
  // Returns a patched copy of the 93 bytes, leaving `nueva` as it was for the next case. The patch
  // overwrites in place, so `pos` plus its length must stay within the 93 bytes.
  auto con = [&](size_t pos, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> v = nueva;
    std::copy(bytes.begin(), bytes.end(), v.begin() + std::ptrdiff_t(pos));
    return v;
  };
  std::vector<uint8_t> sinDiapositivas = hex(kNueva93);
  // Removes the 18 bytes of the only slide and sets the slide count at 25 to zero. The channels
  // stay well formed, so the missing slide is the only reason to refuse the file.
  sinDiapositivas.erase(sinDiapositivas.begin() + 29, sinDiapositivas.begin() + 47);
  sinDiapositivas[25] = 0;
  std::vector<uint8_t> etiqueta = hex(kNueva93);
  // One shape element with an unknown content tag.
  etiqueta[43] = 1;
  // 112 zero bytes stand for the fixed part of an element, and the tag comes right after them. The
  // new bytes go in at 47, directly behind the element count, which was raised to 1 above.
  std::vector<uint8_t> elemento(112, 0);
  elemento.push_back(3);
  elemento.insert(elemento.end(), 11, 0);
  etiqueta.insert(etiqueta.begin() + 47, elemento.begin(), elemento.end());

  const struct {
    const char* nombre;
    std::vector<uint8_t> bytes;
  } casos[] = {
      {"version 2", con(4, {2, 0, 0, 0})},
      {"version 0", con(4, {0, 0, 0, 0})},
      {"firma", con(0, {'G', 'R', 'N', '2'})},
      {"cero diapositivas con canales", sinDiapositivas},
      {"etiqueta de contenido 3", etiqueta},
      {"cadena por encima del limite", con(51, {0x01, 0x00, 0x00, 0x04})},
      {"vacio", {}},
  };
  for (const auto& c : casos) {
    const std::string ruta = rutaTemporal("malo.grz");
    escribir(ruta, c.bytes);
    // The target starts out full, so a reader that wrote into it before failing would show up in
    // the comparison below.
    Presentacion p = prueba::presentacionCompleta();
    EXPECT_EQ(Serializador::cargar(ruta, p), 2) << c.nombre;
    EXPECT_TRUE(p.mismoContenido(prueba::presentacionCompleta())) << c.nombre;
  }
  Presentacion p;
  // Code 1 is kept for a path that cannot be opened as a file, whether it is missing or a folder.
  // Bytes that were read but are not a presentation give 2.
  EXPECT_EQ(Serializador::cargar(rutaTemporal("no-existe.grz"), p), 1);
  EXPECT_EQ(Serializador::cargar(rutaTemporal(""), p), 1);  // a folder
}

TEST(Serializador, CortadoEnCualquierLongitudDa2SinTocarLaAbierta) {
  const std::vector<uint8_t> completo = serializada(prueba::presentacionCompleta());
  Presentacion abierta;
  abierta.agregarDiapositiva().duracion = 42;
  abierta.ruta = "/algo/abierta.grz";
  abierta.modificado = true;
  const Presentacion antes = abierta;
  // Every proper prefix has to fail, including the empty one, and all of them are tried on the
  // same target, so a change made by any attempt would remain visible at the end. The full length
  // must then load, which shows that the cut alone caused the refusals.
  for (size_t n = 0; n < completo.size(); ++n) {
    ASSERT_EQ(Serializador::cargarMemoria(completo.data(), n, abierta), 2) << n;
  }
  EXPECT_TRUE(abierta.mismoContenido(antes));
  EXPECT_EQ(abierta.ruta, antes.ruta);
  EXPECT_TRUE(abierta.modificado);
  EXPECT_EQ(Serializador::cargarMemoria(completo.data(), completo.size(), abierta), 0);

  // The same through a file, read as the format asks: cuts inside and around the image blob, and
  // a spread of others.
  const std::string ruta = rutaTemporal("cortado.grz");
  // Moves one byte at a time between 1500 and 2500 and seven elsewhere, since each step writes and
  // reads a real file.
  for (size_t n = 0; n < completo.size(); n += (n > 1500 && n < 2500) ? 1 : 7) {
    escribir(ruta, std::vector<uint8_t>(completo.begin(), completo.begin() + std::ptrdiff_t(n)));
    Presentacion otra = antes;
    ASSERT_EQ(Serializador::cargar(ruta, otra), 2) << n;
    ASSERT_TRUE(otra.mismoContenido(antes)) << n;
  }
  escribir(ruta, completo);
  Presentacion entera;
  EXPECT_EQ(Serializador::cargar(ruta, entera), 0);
  EXPECT_TRUE(entera.mismoContenido(prueba::presentacionCompleta()));
}

// A file whose bytes the format does not account for is damaged: 16 valid header bytes or a whole
// presentation, then zeros to 1 GB (under the size limit), or one byte too many. It is read as the
// format asks, so the huge ones cost no memory (they used to be read whole, about 1 GB resident,
// before the refusal): the child's peak resident size stays put.
TEST(Serializador, BytesQueElFormatoNoExplicaSonUnArchivoDanado) {
  const std::vector<uint8_t> completa = serializada(prueba::presentacionCompleta());
  for (const prueba::CasoSobrante& c : prueba::casosSobrantes(completa)) {
    const std::string ruta = rutaTemporal("sobrante.grz");
    prueba::escribirDisperso(ruta, c.inicio, c.tam);
    // The load runs in a child process so that its memory use can be judged apart from this one.
    // Only an exit code comes back, so a changed target is reported as 100, which is none of the
    // codes `cargar` returns.
    const prueba::FinHijo fin = prueba::enHijoSinCrecer([&ruta] {
      Presentacion abierta;
      abierta.agregarDiapositiva().duracion = 42;
      const Presentacion antes = abierta;
      const int codigo = Serializador::cargar(ruta, abierta);
      return abierta.mismoContenido(antes) ? codigo : 100;
    });
    EXPECT_TRUE(fin.termino()) << c.nombre << ": signal " << fin.senal;
    EXPECT_EQ(fin.codigo, 2) << c.nombre;
  }
  Presentacion p;
  // The smallest possible excess: one zero byte after a complete presentation. The same bytes
  // without it load correctly just below.
  std::vector<uint8_t> unoDeMas = completa;
  unoDeMas.push_back(0);
  EXPECT_EQ(Serializador::cargarMemoria(unoDeMas.data(), unoDeMas.size(), p), 2) << "in memory too";
  EXPECT_EQ(Serializador::cargarMemoria(completa.data(), completa.size(), p), 0);
}

TEST(Serializador, CuentasAnunciadasSinBytesSeRechazanSinReservar) {
  std::vector<uint8_t> cabecera = hex(kNueva93);
  // Keeps the header only, so the slide count at bytes 25 to 28 is the last thing in the data and
  // nothing follows to back it up. Little-endian order makes byte 28 the highest: 0x04 there, with
  // byte 25 cleared, announces 0x04000000 slides.
  cabecera.resize(29);
  const struct {
    const char* nombre;
    std::vector<uint8_t> bytes;
  } casos[] = {
      {"0x4000000 diapositivas", [&] { auto v = cabecera; v[25] = 0; v[28] = 0x04; return v; }()},
      {"0xFFFFFFFF diapositivas", [&] { auto v = cabecera; v[25] = v[26] = v[27] = v[28] = 0xFF; return v; }()},
      // One slide announcing 0x4000000 elements.
      {"elementos", [&] {
         auto v = hex(kNueva93);
         // Cuts right after the element count at 43 to 46; setting its highest byte announces
         // 0x04000000 elements with no data behind them.
         v.resize(47);
         v[46] = 0x04;
         return v;
       }()},
  };
  for (const auto& c : casos) {
    Presentacion p;
    // The target is built before the watch begins and the assertions run after it ends, because
    // both may allocate. Only the load is measured.
    mayorPedido = 0;
    vigilando = true;
    const int r = Serializador::cargarMemoria(c.bytes.data(), c.bytes.size(), p);
    vigilando = false;
    EXPECT_EQ(r, 2) << c.nombre;
    // Reserving room for 0x04000000 entries would take at least 64 MiB even at one byte each, so
    // 4096 leaves space for small working buffers and still catches it.
    EXPECT_LT(mayorPedido.load(), size_t(4096)) << c.nombre;
  }
}

TEST(Serializador, EnumeracionesFueraDeRangoSeConservan) {
  Presentacion p = prueba::presentacionCompleta();
  p.aspecto = 9;
  p.diapositivas[0].transicion = {7, 200};
  Elemento& e = p.diapositivas[0].elementos[0];
  e.entrada.tipo = 99;
  e.entrada.ancla = 12;
  e.pistas[0].propiedad = 31;
  e.pistas[0].puntos[0].interpolacion = TipoInterpolacion(8);
  e.texto()->rol = RolTexto(77);
  e.texto()->alineacion = 250;
  p.diapositivas[1].elementos[0].forma()->tipo = TipoForma(100);
  p.diapositivas[1].elementos[0].forma()->grosor = 6;
  Presentacion leida;
  const std::vector<uint8_t> b = serializada(p);
  ASSERT_EQ(Serializador::cargarMemoria(b.data(), b.size(), leida), 0);
  // The raw values must survive the trip, so saving a file again does not alter them. The checks
  // after this one show that the accessors still give usable defaults: aspect 9 is shown 1280
  // wide, role 77 reads as a paragraph and shape 100 as a rectangle.
  EXPECT_TRUE(leida.mismoContenido(p));
  EXPECT_EQ(dimensiones(leida.aspecto).ancho, 1280);
  EXPECT_EQ(rol(*leida.diapositivas[0].elementos[0].texto()), RolTexto::Parrafo);
  EXPECT_EQ(tipoForma(*leida.diapositivas[1].elementos[0].forma()), TipoForma::Rectangulo);
}

TEST(Serializador, NumerosImposiblesSeNormalizanAlCargar) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  Presentacion p = prueba::presentacionCompleta();
  p.duracionTransicion = nan;
  p.diapositivas[1].duracion = -4;
  Elemento& e = p.diapositivas[0].elementos[0];
  e.x = nan;
  e.y = -5e7;
  e.ancho = 0;
  e.alto = -30;
  e.rotacion = inf;
  e.opacidad = 7;
  e.entrada.inicio = nan;
  e.salida.duracion = -1;
  e.pistas[0].puntos[1].tiempo = inf;
  e.pistas[0].puntos[1].valor = nan;
  e.texto()->sangria = float(nan);
  e.texto()->fragmentos[0].tamano = 0;
  e.texto()->fragmentos[1].tamano = float(inf);
  p.diapositivas[0].elementos[1].ancho = nan;
  p.canales[0].volumen = nan;
  p.canales[0].clips[0].inicio = -inf;
  p.canales[1].volumen = -2;

  Presentacion leida;
  const std::vector<uint8_t> b = serializada(p);
  ASSERT_EQ(Serializador::cargarMemoria(b.data(), b.size(), leida), 0);
  // Two kinds of repair show here. NaN gives way to a default, such as 0.7 for the transition or 1
  // for the volume. Finite values out of range move to the nearest bound: y from -5e7 to -1e6,
  // opacity from 7 to 1, volume from -2 to 0.
  EXPECT_DOUBLE_EQ(leida.duracionTransicion, 0.7);
  EXPECT_EQ(leida.diapositivas[1].duracion, 1);
  const Elemento& l = leida.diapositivas[0].elementos[0];
  EXPECT_EQ(l.x, 0);
  EXPECT_EQ(l.y, -1e6);
  EXPECT_EQ(l.ancho, 0);  // a default element's size: it must survive a save
  // Zero is an accepted size but a negative one is not. Only the sign is checked, which leaves the
  // replacement value free to change.
  EXPECT_GT(l.alto, 0);
  EXPECT_EQ(l.rotacion, 0);
  EXPECT_EQ(l.opacidad, 1);
  EXPECT_EQ(l.entrada.inicio, 0);
  EXPECT_EQ(l.salida.duracion, 0);
  EXPECT_TRUE(std::isfinite(l.pistas[0].puntos[1].tiempo));
  EXPECT_EQ(l.pistas[0].puntos[1].valor, 0);
  EXPECT_EQ(l.texto()->sangria, 0);
  EXPECT_EQ(l.texto()->fragmentos[0].tamano, 18);
  EXPECT_TRUE(std::isfinite(l.texto()->fragmentos[1].tamano));
  EXPECT_GT(leida.diapositivas[0].elementos[1].ancho, 0);
  EXPECT_EQ(leida.canales[0].volumen, 1);
  EXPECT_EQ(leida.canales[0].clips[0].inicio, 0);
  EXPECT_EQ(leida.canales[1].volumen, 0);
  // Untouched where the values were sound.
  EXPECT_EQ(l.capa, 2);
  EXPECT_EQ(leida.diapositivas[0].elementos[1].alto, 48);
}

TEST(Serializador, IdsRepetidosOCeroRecibenIdsNuevos) {
  Presentacion p = prueba::presentacionCompleta();  // ids 10 (grupo), 11, 12, 13
  p.siguienteId = 3;                                 // stale: below the ids in use
  p.diapositivas[1].elementos[0].id = 11;            // repeats the text element's id
  p.diapositivas[0].elementos[1].id = 0;
  Presentacion leida;
  const std::vector<uint8_t> b = serializada(p);
  ASSERT_EQ(Serializador::cargarMemoria(b.data(), b.size(), leida), 0);
  EXPECT_EQ(leida.diapositivas[0].elementos[0].id, 11u);  // the first keeps its id
  const uint64_t a = leida.diapositivas[0].elementos[1].id;
  const uint64_t c = leida.diapositivas[1].elementos[0].id;
  // With 12 and 13 overwritten, the highest id left in the file is 11, so fresh ids start at 12 or
  // later even though the stored counter says 3.
  EXPECT_GE(a, 12u);
  EXPECT_GE(c, 12u);
  EXPECT_NE(a, c);
  EXPECT_GT(leida.siguienteId, std::max(a, c));
  EXPECT_FALSE(leida.existeId(leida.siguienteId));
  // Renumbering elements must leave group ids alone, or elements would lose their group.
  EXPECT_EQ(leida.diapositivas[0].elementos[0].grupo, 10u);
}

TEST(Serializador, ElContadorDeIdsNuncaQuedaEnCeroNiEnUnIdUsado) {
  const uint64_t tope = std::numeric_limits<uint64_t>::max();
  Presentacion p = prueba::presentacionCompleta();
  // Adding one to the largest 64-bit value wraps to 0, which is not a valid id. Neither the
  // counter nor the replacement id can simply be the maximum plus one, so a free id has to be
  // found some other way.
  p.siguienteId = tope;
  p.diapositivas[0].elementos[0].id = tope;
  p.diapositivas[0].elementos[1].id = tope;  // repeated: needs a fresh id past the top
  Presentacion leida;
  const std::vector<uint8_t> b = serializada(p);
  ASSERT_EQ(Serializador::cargarMemoria(b.data(), b.size(), leida), 0);
  const uint64_t nuevo = leida.diapositivas[0].elementos[1].id;
  EXPECT_NE(nuevo, 0u);
  EXPECT_NE(nuevo, tope);
  EXPECT_NE(leida.siguienteId, 0u);
  EXPECT_FALSE(leida.existeId(leida.siguienteId));
  // Loading what was read changes nothing more.
  Presentacion otra;
  // A second round trip shows that normalising is stable: ids repaired once are not changed by the
  // next load.
  const std::vector<uint8_t> c = serializada(leida);
  ASSERT_EQ(Serializador::cargarMemoria(c.data(), c.size(), otra), 0);
  EXPECT_TRUE(otra.mismoContenido(leida));
}

TEST(Serializador, LosMediosCargadosSeCompartenEntreCopias) {
  Presentacion p = prueba::presentacionCompleta();
  p.diapositivas[0].elementos[1].imagen()->datos = prueba::bytesDePrueba(1 << 20, 1);
  const std::string ruta = rutaTemporal("medios.grz");
  ASSERT_EQ(Serializador::guardar(p, ruta), 0);
  Presentacion leida;
  ASSERT_EQ(Serializador::cargar(ruta, leida), 0);
  const Elemento copia = leida.diapositivas[0].elementos[1];
  EXPECT_TRUE(copia.imagen()->datos.comparteCon(leida.diapositivas[0].elementos[1].imagen()->datos));
  EXPECT_EQ(copia.imagen()->datos, p.diapositivas[0].elementos[1].imagen()->datos);
}

// The file stores each copy of a photo whole; once loaded, copies with the same bytes share one
// buffer (and so one decoded picture), different bytes keep their own, and the file stays as it was.
TEST(Serializador, LosMediosIgualesDeUnArchivoCompartenUnBuffer) {
  Presentacion p;
  p.diapositivas.resize(6);
  const std::vector<uint8_t> foto = prueba::bytesDePrueba(1 << 20, 3);
  const std::vector<uint8_t> otra = prueba::bytesDePrueba(1 << 20, 4);
  for (size_t i = 0; i < p.diapositivas.size(); ++i) {
    Elemento e;
    e.id = 1 + i;
    ContenidoImagen im;
    // Assigning from a vector creates a new buffer each time, so nothing is shared before saving.
    // Sharing found after the load must come from the reader comparing contents.
    im.datos = i == 4 ? otra : foto;  // each one a buffer of its own
    im.formato = "png";
    im.ancho = im.alto = 10;
    e.contenido = im;
    p.diapositivas[i].elementos.push_back(e);
  }
  ClipAudio clip;
  clip.nombre = "a.wav";
  clip.datos = foto;
  clip.duracion = 1;
  p.canales[0].clips.push_back(clip);
  p.siguienteId = 7;
  const std::vector<uint8_t> b = serializada(p);
  // Six pictures and one clip of 1 MiB each make 7 MiB, and the other fields take it past that.
  ASSERT_GT(b.size(), 7u << 20) << "the format is unchanged: every copy is stored";
  const std::string ruta = rutaTemporal("copias.grz");
  ASSERT_EQ(Serializador::guardar(p, ruta), 0);
  Presentacion leida;
  ASSERT_EQ(Serializador::cargar(ruta, leida), 0);
  // Returns a reference into the loaded presentation, so the comparisons look at its own buffers.
  auto datos = [&](size_t i) -> const BytesCompartidos& { return leida.diapositivas[i].elementos[0].imagen()->datos; };
  for (size_t i : {1, 2, 3, 5}) EXPECT_TRUE(datos(i).comparteCon(datos(0))) << i;
  // Sharing goes by bytes and not by kind of media: the clip holds the same bytes as the photo and
  // uses the same buffer.
  EXPECT_TRUE(leida.canales[0].clips[0].datos.comparteCon(datos(0)));
  EXPECT_FALSE(datos(4).comparteCon(datos(0)));
  EXPECT_EQ(datos(0), BytesCompartidos(foto));
  EXPECT_EQ(datos(4), BytesCompartidos(otra));
  EXPECT_TRUE(leida.mismoContenido(p));
  EXPECT_EQ(serializada(leida), b) << "saved again, the same file";
}

TEST(Serializador, RutaVaciaDa5YCarpetaInexistenteDa3) {
  EXPECT_EQ(Serializador::guardar(Presentacion(), ""), 5);
  EXPECT_EQ(Serializador::guardar(Presentacion(), rutaTemporal("no/existe/x.grz")), 3);
  // A failed save leaves nothing behind, neither a temporary file nor the missing folders.
  EXPECT_TRUE(archivosEn(rutaTemporal("")).empty());
}

TEST(Serializador, GuardarEncimaReemplazaSinDejarTemporales) {
  const std::string ruta = rutaTemporal("clase.grz");
  ASSERT_EQ(Serializador::guardar(Presentacion(), ruta), 0);
  const Presentacion completa = prueba::presentacionCompleta();
  ASSERT_EQ(Serializador::guardar(completa, ruta), 0);
  // `guardar` and `serializar` must produce the same bytes; here the file is checked against the
  // in-memory form.
  EXPECT_EQ(leer(ruta), serializada(completa));
  EXPECT_EQ(archivosEn(rutaTemporal("")), std::vector<std::string>{"clase.grz"});
}

TEST(Serializador, UnaEscrituraFallidaConservaElArchivoAnterior) {
  const std::string ruta = rutaTemporal("viejo.grz");
  ASSERT_EQ(Serializador::guardar(Presentacion(), ruta), 0);
  const std::vector<uint8_t> viejo = leer(ruta);

  // The disk "fills up" after 64 KiB: the write fails part way.
  Presentacion grande = prueba::presentacionCompleta();
  grande.diapositivas[0].elementos[1].imagen()->datos = prueba::bytesDePrueba(1 << 20, 5);
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored, the write fails with an error that `guardar` can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit anterior{};
  getrlimit(RLIMIT_FSIZE, &anterior);
  rlimit limite = anterior;
  // Only the soft limit is lowered. An unprivileged process may raise it again up to the hard
  // limit, which is what makes the restore below possible.
  limite.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  const int r = Serializador::guardar(grande, ruta);
  // The limit applies to the whole process, so it is put back before any check runs, whatever
  // `guardar` returned.
  setrlimit(RLIMIT_FSIZE, &anterior);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(leer(ruta), viejo);
  EXPECT_EQ(archivosEn(rutaTemporal("")), std::vector<std::string>{"viejo.grz"});

  // The rename fails (the target is a folder): it stays as it was, and no temporary remains.
  const std::string carpeta = rutaTemporal("carpeta.grz");
  ASSERT_EQ(mkdir(carpeta.c_str(), 0700), 0);
  escribir(carpeta + "/adentro", {1, 2, 3});
  EXPECT_EQ(Serializador::guardar(Presentacion(), carpeta), 3);
  EXPECT_EQ(leer(carpeta + "/adentro"), (std::vector<uint8_t>{1, 2, 3}));
  // The two entries are viejo.grz and the folder carpeta.grz; a temporary left behind would make
  // three.
  EXPECT_EQ(archivosEn(rutaTemporal("")).size(), 2u);
}

TEST(Serializador, UnMedioMayorQueElLimiteNoSeGuarda) {
  const std::string ruta = rutaTemporal("limite.grz");
  ASSERT_EQ(Serializador::guardar(Presentacion(), ruta), 0);
  Presentacion p;
  ClipAudio clip;
  // One byte over the limit, the smallest size that must be refused.
  clip.datos = std::vector<uint8_t>(size_t(kLimiteArchivo) + 1);
  EXPECT_FALSE(cabeEnArchivo(clip.datos.size()));
  p.canales[0].clips.push_back(clip);
  EXPECT_EQ(Serializador::guardar(p, ruta), 3);
  // The earlier save is still there byte for byte, so the refusal did not reach the target file.
  EXPECT_EQ(leer(ruta), hex(kNueva93));
  EXPECT_EQ(archivosEn(rutaTemporal("")), std::vector<std::string>{"limite.grz"});
  EXPECT_FALSE(cabeEnArchivo(p.canales[0].clips[0]));
  Elemento imagen;
  // The picture takes the clip's oversized bytes, so the same limit is checked for an element.
  // Cutting them to 16 bytes makes the element acceptable again.
  imagen.contenido = ContenidoImagen{clip.datos, "png", 1, 1};
  EXPECT_FALSE(cabeEnArchivo(imagen));
  imagen.imagen()->datos = std::vector<uint8_t>(16);
  EXPECT_TRUE(cabeEnArchivo(imagen));
  // Starts with one byte so that the empty result shows `serializar` clears its output when it
  // fails, and a caller cannot take old or partial bytes for a file.
  std::vector<uint8_t> bytes{1};
  EXPECT_FALSE(Serializador::serializar(p, bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST(Autosave, UsaElPrefijoYLaExtensionDeGaruna) {
  const std::string ruta = Autosave::generarRuta("/home/ana/Documentos/Garuna/Clase 3.grz");
  // The name joins the prefix, the document's name without its extension, a tilde with eight
  // characters, and the autosave extension. The literal pins the result for this path: if the
  // naming changed, autosaves written earlier would no longer be found. XDG_CACHE_HOME must be
  // set, because a std::string cannot be built from null.
  EXPECT_EQ(ruta, std::string(std::getenv("XDG_CACHE_HOME")) + "/zorvani/temporal/garuna_Clase 3~efbbd9c8.grt");
  // Generating the path creates no pending autosave. One exists only after `guardar`, remains
  // after `cargar`, and goes away with `descartar`.
  EXPECT_FALSE(Autosave::hayPendiente(ruta));
  const Presentacion p = prueba::presentacionCompleta();
  ASSERT_EQ(Autosave::guardar(p, ruta), 0);
  EXPECT_TRUE(Autosave::hayPendiente(ruta));
  Presentacion recuperada;
  ASSERT_EQ(Autosave::cargar(ruta, recuperada), 0);
  EXPECT_TRUE(recuperada.mismoContenido(p));
  Autosave::descartar(ruta);
  EXPECT_FALSE(Autosave::hayPendiente(ruta));
}
