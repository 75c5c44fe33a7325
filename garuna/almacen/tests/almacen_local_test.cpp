/*
 * Exercises the local store on real files: which files it lists and in what order, when a
 * thumbnail comes from the cache or is drawn again, and which codes loading returns. The store
 * treats a cached PNG as current when it is not older than its presentation, so the tests set
 * modification times by hand to choose the path taken. Cases with FIFOs or a huge file run in a
 * child process, where a hang ends the child and not the whole run.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "almacen/almacen_local.h"
#include "nucleo/presentacion.h"
#include "nucleo/serializador.h"
#include "shared/tests/soporte/hijo_limitado.h"

using almacen::AlmacenLocal;
using almacen::InfoPresentacion;

namespace {

// The tests expect exact list sizes, so this folder must hold no presentations when each one
// starts. They construct the store before writing files, because its constructor creates the
// folder.
QString carpetaPrueba() { return QDir::homePath() + "/Documents/Garuna"; }

// Counts its calls; draws a plain image of the asked width and the aspect's height.
struct Generador {
  // A pointer, because std::function keeps its own copy of the generator: a plain counter would be
  // counted up in that copy, out of the test's sight.
  int* llamadas;
  QImage operator()(const nucleo::Presentacion& p, int ancho) const {
    ++*llamadas;
    const nucleo::Dimensiones d = nucleo::dimensiones(p.aspecto);
    // Multiplied before dividing, as alto / ancho alone would be 0 in integers for a wide slide.
    // The cache test expects 240 × 135.
    QImage imagen(ancho, ancho * d.alto / d.ancho, QImage::Format_ARGB32);
    imagen.fill(0xFF3366AA);
    return imagen;
  }
};

// Saving stamps the file with the current time, so the wanted date is set afterwards. An ASSERT
// that fails here leaves only this helper; the calling test goes on.
void guardarPresentacion(const QString& ruta, int diapositivas, const QDateTime& cuando) {
  nucleo::Presentacion p;
  while (int(p.diapositivas.size()) < diapositivas) p.agregarDiapositiva();
  ASSERT_EQ(nucleo::Serializador::guardar(p, ruta.toUtf8().toStdString()), 0);
  QFile f(ruta);
  // ReadWrite keeps the contents just saved, while WriteOnly alone would truncate the file.
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(cuando, QFileDevice::FileModificationTime));
}

void fijarFecha(const QString& ruta, const QDateTime& cuando) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(cuando, QFileDevice::FileModificationTime));
}

// Has to match the path listar builds: the full file name, extension included, followed by ".png".
QString miniatura(const QString& carpeta, const QString& archivo) {
  return carpeta + "/.miniaturas/" + archivo + ".png";
}

// A thumbnail written during a test carries the current time, so kDiez must lie in the past for
// that thumbnail to count as current. Planted thumbnails get kOnce, one hour newer.
const QDateTime kDiez(QDate(2026, 3, 2), QTime(10, 0));
const QDateTime kOnce(QDate(2026, 3, 2), QTime(11, 0));

}  // namespace

// An empty folder name selects the default, and the constructor alone creates it, before anything
// is listed or saved.
TEST(AlmacenLocal, SinCarpetaUsaDocumentosGarunaYLaCrea) {
  const AlmacenLocal almacen(nullptr, QString());
  EXPECT_EQ(almacen.carpeta,
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Garuna");
  EXPECT_TRUE(almacen.carpeta.startsWith(QDir::homePath()));
  EXPECT_TRUE(QFileInfo(almacen.carpeta).isDir());
  EXPECT_EQ(almacen.origen(), "Este equipo");
}

TEST(AlmacenLocal, HayPresentacionesSoloConArchivosGrz) {
  AlmacenLocal almacen(nullptr, carpetaPrueba());
  EXPECT_FALSE(almacen.hayPresentaciones());
  // The temporary QFile closes at the end of the statement and leaves an empty file. Its other
  // extension excludes it, and the folder below is excluded for not being a regular file despite
  // its name.
  QFile(almacen.carpeta + "/autoguardado.grt").open(QIODevice::WriteOnly);
  QDir(almacen.carpeta).mkdir("carpeta.grz");
  EXPECT_FALSE(almacen.hayPresentaciones());
  EXPECT_TRUE(almacen.listar().empty());
  guardarPresentacion(almacen.carpeta + "/Clase.grz", 1, kDiez);
  EXPECT_TRUE(almacen.hayPresentaciones());
}

TEST(AlmacenLocal, ListaLaMasNuevaPrimero) {
  int llamadas = 0;
  AlmacenLocal almacen(Generador{&llamadas}, carpetaPrueba());
  guardarPresentacion(almacen.carpeta + "/a.grz", 1, kDiez);
  // The newer file has the later name, so an alphabetical list would fail.
  guardarPresentacion(almacen.carpeta + "/b.grz", 2, kOnce);
  const std::vector<InfoPresentacion> lista = almacen.listar();
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0].nombre, "b");
  EXPECT_EQ(lista[0].ruta, QFileInfo(almacen.carpeta + "/b.grz").absoluteFilePath());
  EXPECT_EQ(lista[0].modificacion, kOnce);
  EXPECT_EQ(lista[0].cantidadDiapositivas, 2);
  EXPECT_EQ(lista[1].nombre, "a");
  EXPECT_EQ(lista[1].cantidadDiapositivas, 1);
}

// The generator's call counter tells the two paths apart: it rises when a thumbnail is drawn and
// stays still when the PNG is used.
TEST(AlmacenLocal, LaMiniaturaSeGuardaUnaVezYSeLeeDelCache) {
  int llamadas = 0;
  AlmacenLocal almacen(Generador{&llamadas}, carpetaPrueba());
  const QString ruta = almacen.carpeta + "/Clase de historia.v2.grz";
  guardarPresentacion(ruta, 3, kDiez);

  std::vector<InfoPresentacion> lista = almacen.listar();
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(llamadas, 1);
  // Only the last extension is removed, so the inner ".v2" stays in the name.
  EXPECT_EQ(lista[0].nombre, "Clase de historia.v2");
  EXPECT_EQ(lista[0].cantidadDiapositivas, 3);
  EXPECT_EQ(lista[0].miniatura.width(), 240);
  const QString png = miniatura(almacen.carpeta, "Clase de historia.v2.grz");
  QImageReader lector(png);
  EXPECT_EQ(lector.format(), "png");
  const QImage guardada = lector.read();
  EXPECT_EQ(guardada.width(), 240);
  EXPECT_EQ(guardada.height(), 135);
  EXPECT_EQ(guardada.text("diapositivas"), "3");

  // The second listing reads the PNG and never opens the presentation.
  QFile::remove(ruta);
  // An empty file does not load and would give 0 slides, so the 3 expected below can only come
  // from the text entry in the PNG.
  QFile(ruta).open(QIODevice::WriteOnly);  // now unreadable, but older than its thumbnail
  fijarFecha(ruta, kDiez);
  lista = almacen.listar();
  EXPECT_EQ(llamadas, 1);
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].cantidadDiapositivas, 3);
  EXPECT_FALSE(lista[0].miniatura.isNull());

  // Saved again (newer than the thumbnail): drawn and cached again.
  guardarPresentacion(ruta, 4, QDateTime::currentDateTime().addSecs(60));
  lista = almacen.listar();
  EXPECT_EQ(llamadas, 2);
  EXPECT_EQ(lista[0].cantidadDiapositivas, 4);
  EXPECT_EQ(QImage(png).text("diapositivas"), "4");
}

// A file that fails to load still appears in the list, with 0 slides. The generator is never
// reached and no PNG is written, so the next listing tries to load it again.
TEST(AlmacenLocal, UnArchivoQueNoEsPresentacionSeListaSinMiniatura) {
  int llamadas = 0;
  AlmacenLocal almacen(Generador{&llamadas}, carpetaPrueba());
  QFile f(almacen.carpeta + "/roto.grz");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("no soy una presentación");
  f.close();
  const std::vector<InfoPresentacion> lista = almacen.listar();
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].cantidadDiapositivas, 0);
  EXPECT_TRUE(lista[0].miniatura.isNull());
  EXPECT_EQ(llamadas, 0);
  EXPECT_FALSE(QFile::exists(miniatura(almacen.carpeta, "roto.grz")));
  EXPECT_TRUE(QFileInfo(almacen.carpeta + "/.miniaturas").isDir());
}

// The slides are counted right after loading, before the store looks for a generator, so the count
// survives without an image. A null image is not cached.
TEST(AlmacenLocal, SinGeneradorCuentaDiapositivasPeroNoGuardaNada) {
  AlmacenLocal almacen(nullptr, carpetaPrueba());
  guardarPresentacion(almacen.carpeta + "/x.grz", 2, kDiez);
  const std::vector<InfoPresentacion> lista = almacen.listar();
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].cantidadDiapositivas, 2);
  EXPECT_TRUE(lista[0].miniatura.isNull());
  EXPECT_TRUE(QDir(almacen.carpeta + "/.miniaturas").isEmpty());
}

TEST(AlmacenLocal, ElCacheSeLeeSoloComoPng) {
  int llamadas = 0;
  AlmacenLocal almacen(Generador{&llamadas}, carpetaPrueba());
  QDir().mkpath(almacen.carpeta + "/.miniaturas");
  // Plants a cache entry newer than its presentation, so listar reads it instead of drawing. The
  // name ends in ".png" whatever format is written inside, and a null texto leaves the slide count
  // out.
  auto plantar = [&](const QString& nombre, const char* formato, const QString& texto) {
    guardarPresentacion(almacen.carpeta + "/" + nombre, 2, kDiez);
    QImage imagen(16, 16, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    if (!texto.isNull()) imagen.setText("diapositivas", texto);
    ASSERT_TRUE(imagen.save(miniatura(almacen.carpeta, nombre), formato));
    fijarFecha(miniatura(almacen.carpeta, nombre), kOnce);
  };
  // Each presentation has 2 slides, yet no case expects 2: the count must come from the PNG text
  // or be 0. BMP and JPG contents are refused because the reader is fixed to PNG and does not look
  // at the contents to choose a format. 99999999999 does not fit an int, so it counts as unknown,
  // though its image is still shown.
  const struct {
    const char* nombre;
    const char* formato;
    QString texto;
    bool imagen;
    int diapositivas;
  } casos[] = {
      {"bmp.grz", "BMP", QString(), false, 0},
      {"jpg.grz", "JPG", QString(), false, 0},
      {"sin_texto.grz", "PNG", QString(), true, 0},
      {"letras.grz", "PNG", "tres", true, 0},
      {"enorme.grz", "PNG", "99999999999", true, 0},
      {"bien.grz", "PNG", "7", true, 7},
  };
  for (const auto& c : casos) plantar(c.nombre, c.formato, c.texto);
  const std::vector<InfoPresentacion> lista = almacen.listar();
  ASSERT_EQ(lista.size(), std::size(casos));
  EXPECT_EQ(llamadas, 0);  // older presentations are never rendered again
  for (const auto& c : casos) {
    // All the presentations share one date, so they are looked up by name and not by position.
    const auto it = std::find_if(lista.begin(), lista.end(),
                                 [&](const InfoPresentacion& i) { return i.nombre + ".grz" == c.nombre; });
    ASSERT_NE(it, lista.end()) << c.nombre;
    EXPECT_EQ(!it->miniatura.isNull(), c.imagen) << c.nombre;
    EXPECT_EQ(it->cantidadDiapositivas, c.diapositivas) << c.nombre;
  }
}

TEST(AlmacenLocal, CargarDevuelveLosCodigosDelArchivo) {
  AlmacenLocal almacen(nullptr, carpetaPrueba());
  // A name with accents and a space checks that the path survives the conversion to UTF-8 and
  // back.
  const QString ruta = almacen.carpeta + "/Presentación ñandú.grz";
  guardarPresentacion(ruta, 3, kDiez);
  nucleo::Presentacion p;
  EXPECT_EQ(almacen.cargar(ruta, p), 0);
  EXPECT_EQ(p.diapositivas.size(), 3u);
  EXPECT_EQ(QString::fromStdString(p.ruta), ruta);
  // A missing file gives 1, and a file that opens but whose contents do not load gives 2. Neither
  // failure touches p, which still holds its 3 slides at the end.
  EXPECT_EQ(almacen.cargar(almacen.carpeta + "/falta.grz", p), 1);
  QFile f(almacen.carpeta + "/basura.grz");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("GRN1\x02");
  f.close();
  EXPECT_EQ(almacen.cargar(f.fileName(), p), 2);
  EXPECT_EQ(p.diapositivas.size(), 3u);

  // Starts at -1 so that the 0 has to be written by the call.
  int diapositivas = -1;
  EXPECT_TRUE(almacen.generarMiniatura(f.fileName(), diapositivas).isNull());
  EXPECT_EQ(diapositivas, 0);
  // The file loads but there is nothing to draw with: the image is null and the count is still 3.
  EXPECT_TRUE(almacen.generarMiniatura(ruta, diapositivas).isNull());  // no function
  EXPECT_EQ(diapositivas, 3);
}

// A FIFO among the presentations, or a link to one, must not hang the list (nobody ever writes to
// it); a link to a real presentation still shows. Run apart, so a hang shows as a signal.
TEST(AlmacenLocal, UnaTuberiaOUnEnlaceAUnaNoCuelgaLaLista) {
  AlmacenLocal almacen(nullptr, carpetaPrueba());
  guardarPresentacion(almacen.carpeta + "/Clase.grz", 1, kDiez);
  const std::string carpeta = almacen.carpeta.toStdString();
  ASSERT_EQ(mkfifo((carpeta + "/tuberia.grz").c_str(), 0600), 0);
  ASSERT_EQ(symlink((carpeta + "/tuberia.grz").c_str(), (carpeta + "/enlace.grz").c_str()), 0);
  // The store's stat follows links, so the target decides: this one counts as a regular file and
  // the link to the FIFO does not.
  ASSERT_EQ(symlink((carpeta + "/Clase.grz").c_str(), (carpeta + "/atajo.grz").c_str()), 0);
  // A FIFO where the cached thumbnail of a listed presentation goes, newer than the presentation.
  QDir().mkpath(almacen.carpeta + "/.miniaturas");
  ASSERT_EQ(mkfifo(miniatura(almacen.carpeta, "Clase.grz").toStdString().c_str(), 0600), 0);
  // On Linux, opening a FIFO for reading and writing returns at once; opening it only for reading
  // would wait for a writer. The later date sends listar to the cached file.
  fijarFecha(miniatura(almacen.carpeta, "Clase.grz"), kOnce);
  const prueba::FinHijo fin = prueba::enHijoLimitado(
      [&almacen] {
        const auto lista = almacen.listar();
        if (!almacen.hayPresentaciones()) return 3;
        // Two entries are right, Clase and atajo. Other sizes return 10 plus the size, which
        // cannot be confused with the 3 above and shows in the failure message how many were
        // listed.
        return lista.size() == 2 ? 0 : 10 + int(lista.size());
      },
      0, 10);
  EXPECT_TRUE(fin.termino()) << "signal " << fin.senal;
  EXPECT_EQ(fin.codigo, 0);
}

// The presentation file's own hostile cases: a FIFO, a folder and a sparse 2 GiB file.
TEST(AlmacenLocal, ArchivosHostilesDanSuCodigo) {
  // The store is built only for its folder; the loads below call the serializer directly.
  AlmacenLocal almacen(nullptr, carpetaPrueba());
  const std::string carpeta = almacen.carpeta.toStdString();
  ASSERT_EQ(mkfifo((carpeta + "/tuberia.grz").c_str(), 0600), 0);
  {
    std::ofstream f(carpeta + "/enorme.grz", std::ios::binary);
    f << "GRN1";
    // One byte written at offset 2^31 - 1 makes the file exactly 2^31 bytes long, one more than a
    // signed 32-bit int can hold. The skipped range takes almost no disk space where sparse files
    // are supported.
    f.seekp((int64_t(1) << 31) - 1);
    f.put('\0');
  }
  struct Caso {
    std::string ruta;
    // The FIFO and the folder give the same code as a missing file. The huge one does open and is
    // turned down as invalid contents.
    int codigo;
  } casos[] = {{carpeta + "/tuberia.grz", 1}, {carpeta, 1}, {carpeta + "/enorme.grz", 2}};
  for (const Caso& c : casos) {
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [&c] {
          nucleo::Presentacion p;
          return nucleo::Serializador::cargar(c.ruta, p);
        },
        size_t(2) << 30, 10);
    EXPECT_TRUE(fin.termino()) << c.ruta << ": signal " << fin.senal;
    EXPECT_EQ(fin.codigo, c.codigo) << c.ruta;
  }
}
