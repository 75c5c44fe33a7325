#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <sys/stat.h>

#include "interfaz/tests/soporte.h"
#include "interfaz/regla.h"
#include "interfaz/ventana.h"
#include "interfaz/widget_documento.h"
#include "importacion/docx.h"
#include "nucleo/autosave.h"
#include "nucleo/serializador.h"
#include "shared/tests/soporte/dialogos_prueba.h"
#include "shared/tests/soporte/instancia_hija.h"
#include "shared/tests/soporte/hijo_limitado.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using interfaz::VentanaPrincipal;
using R = RespuestasDialogos;

const QString kDocx = QStringLiteral(VELMORA_DOCX_PRUEBA);

void escribir(VentanaPrincipal& v, const char* t) {
  v.vista->setFocus();
  QTest::keyClicks(v.vista, t);
}

QString carpeta() {
  static QTemporaryDir dir;
  return dir.path();
}

QString ejecutar(const QString& programa, const QStringList& argumentos) {
  QProcess p;
  p.start(programa, argumentos);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(Ventana, ArrancaOscuraConUnDocumentoVacioYSinTitulo) {
  VentanaPrincipal v;
  EXPECT_EQ(v.windowTitle(), QStringLiteral("Sin título — Brimo"));
  EXPECT_TRUE(qApp->styleSheet().contains("#0A0518"));
  EXPECT_EQ(v.btnModo->text(), QStringLiteral("☾ Modo oscuro"));
  EXPECT_TRUE(v.accionModoOscuro->isChecked());
  EXPECT_TRUE(v.documento.estaVacio());
  EXPECT_EQ(v.etiquetaEstado->text(), "Guardado");
  EXPECT_EQ(v.etiquetaPagina->text(), QStringLiteral("Página 1 de 1"));
  EXPECT_EQ(v.btnZoom->text(), "100%");
  EXPECT_EQ(v.etiquetaMarcas->text(), "Sin marcas");
  escribir(v, "x");
  EXPECT_EQ(v.windowTitle(), QStringLiteral("Sin título* — Brimo"));
  EXPECT_EQ(v.etiquetaEstado->text(), "Modificado");

  v.btnModo->click();
  EXPECT_TRUE(qApp->styleSheet().contains("#E8D8F8"));
  EXPECT_EQ(v.btnModo->text(), QStringLiteral("☀ Modo claro"));
  EXPECT_FALSE(v.accionModoOscuro->isChecked());
  EXPECT_FALSE(v.renderizador.modoOscuro);
  v.accionModoOscuro->setChecked(true);
  EXPECT_TRUE(v.modoOscuro);
  EXPECT_EQ(v.btnModo->text(), QStringLiteral("☾ Modo oscuro"));
  v.documento.modificado = false;
}

TEST(Ventana, GuardarComoAgregaLaExtensionYElEstadoDiceGuardado) {
  VentanaPrincipal v;
  escribir(v, "Hola");
  const QString base = carpeta() + "/tarea";
  R r({R::archivo(base)});
  ASSERT_TRUE(v.guardarDocumentoComo());
  EXPECT_TRUE(QFile::exists(base + ".brm"));
  EXPECT_EQ(v.windowTitle(), QStringLiteral("tarea.brm — Brimo"));
  EXPECT_EQ(v.etiquetaEstado->text(), "Guardado");

  // Open it in another window: its history starts empty.
  VentanaPrincipal otra;
  escribir(otra, "borrador");
  R descartar({R::boton(QMessageBox::Discard), R::archivo(base + ".brm")});
  ASSERT_TRUE(otra.abrirDocumento());
  EXPECT_EQ(texto(otra.documento), "Hola");
  EXPECT_FALSE(otra.editor.historial.puedeDeshacer());
  EXPECT_FALSE(otra.documento.modificado);

  // A file that is no document keeps what is open.
  QFile basura(carpeta() + "/basura.brm");
  ASSERT_TRUE(basura.open(QIODevice::WriteOnly));
  basura.write("no soy un documento");
  basura.close();
  R error({R::boton(QMessageBox::Ok)});
  EXPECT_FALSE(otra.abrirArchivo(basura.fileName()));
  EXPECT_EQ(error.textos.at(0), QStringLiteral("No se pudo abrir el archivo."));
  EXPECT_EQ(texto(otra.documento), "Hola");
}

// Save As never writes the document format under another format's name: a Word name is a real
// Word package (the window keeps its own file), any other foreign name gets ".brm".
TEST(Ventana, GuardarComoConNombreDeWordExportaYOtrosSufijosLlevanBrm) {
  struct Caso {
    const char* nombre;
    bool existia;           // an earlier Word file sits under that name
    const char* escrito;    // the file that holds the result
    bool word;
  };
  const Caso casos[] = {
      {"trabajo.docx", false, "trabajo.docx", true},
      {"deberes.DOCX", true, "deberes.DOCX", true},
      {"notas.txt", false, "notas.txt.brm", false},
  };
  VentanaPrincipal v;
  escribir(v, "Hola");
  R primera({R::archivo(carpeta() + "/propio")});
  ASSERT_TRUE(v.guardarDocumentoComo());
  escribir(v, " mundo");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const QString ruta = carpeta() + "/" + c.nombre;
    if (c.existia) ASSERT_TRUE(QFile::copy(kDocx + "/formatos.docx", ruta));
    std::deque<R::Respuesta> pasos{R::archivo(ruta)};
    if (c.existia)
      // The dialog asks before replacing from inside its accept, a box nested in the answer.
      pasos.front() = [ruta](QWidget* d) {
        QTimer::singleShot(50, [] {
          if (auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            caja->button(QMessageBox::Yes)->click();
        });
        R::archivo(ruta)(d);
      };
    if (c.word) pasos.insert(pasos.end(), {R::boton(QMessageBox::Ok), R::boton(QMessageBox::Ok)});
    R r(pasos);
    ASSERT_TRUE(v.guardarDocumentoComo());
    EXPECT_TRUE(r.todasUsadas());
    QFile f(carpeta() + "/" + c.escrito);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray cabeza = f.read(4);
    if (c.word) {
      EXPECT_EQ(cabeza, QByteArray("PK\x03\x04", 4));
      EXPECT_EQ(r.textos.back(), QStringLiteral("Documento exportado a Word."));
      importacion::ResultadoDocx leido;
      ASSERT_TRUE(importacion::importarDocx(f.fileName().toStdString(), leido));
      ASSERT_FALSE(leido.bloques.empty());
      nucleo::Documento d;
      d.secciones[0].nodos = std::move(leido.bloques);
      EXPECT_EQ(texto(d), "Hola mundo");
      // The window goes on editing its own file, still with unsaved changes.
      EXPECT_EQ(QFileInfo(QString::fromStdString(v.documento.ruta)).fileName(), "propio.brm");
      EXPECT_TRUE(v.documento.modificado);
    } else {
      EXPECT_EQ(cabeza, QByteArray("BRM\0", 4));
      EXPECT_FALSE(QFile::exists(ruta));
      EXPECT_EQ(QFileInfo(QString::fromStdString(v.documento.ruta)).fileName(), c.escrito);
    }
  }
}

TEST(Ventana, LaPreguntaDeCambiosSinGuardarGuardaCancelaODescarta) {
  VentanaPrincipal v;
  escribir(v, "texto");
  {
    R r({R::boton(QMessageBox::Cancel)});
    v.nuevoDocumento();
    EXPECT_EQ(r.textos.at(0), QStringLiteral("Hay cambios sin guardar. ¿Querés guardarlos antes de continuar?"));
  }
  EXPECT_EQ(texto(v.documento), "texto");
  {
    // Save, then cancel the save dialog: nothing happens.
    R r({R::boton(QMessageBox::Save), R::cancelar()});
    v.nuevoDocumento();
  }
  EXPECT_EQ(texto(v.documento), "texto");
  {
    R r({R::boton(QMessageBox::Discard)});
    v.nuevoDocumento();
  }
  EXPECT_TRUE(v.documento.estaVacio());
  EXPECT_FALSE(v.editor.historial.puedeDeshacer());
}

TEST(Ventana, AutoguardadoYRecuperacionSinPisarLaCopiaDeOtraInstancia) {
  auto primera = std::make_unique<VentanaPrincipal>();
  escribir(*primera, "trabajo");
  primera->autoguardar();
  const std::string copia = primera->rutaAutosave();
  ASSERT_FALSE(copia.empty());
  ASSERT_TRUE(QFile::exists(QString::fromStdString(copia)));
  EXPECT_TRUE(QString::fromStdString(copia).startsWith(
      QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)));
  {
    // A second running instance neither offers nor deletes the first one's copy.
    VentanaPrincipal segunda;
    EXPECT_NE(segunda.rutaAutosave(), copia);
    EXPECT_TRUE(segunda.documento.estaVacio());
  }
  EXPECT_TRUE(QFile::exists(QString::fromStdString(copia)));
  primera.reset();  // ended without saving, as a crash would

  R r({R::boton(QMessageBox::Yes)});
  VentanaPrincipal recuperada;
  EXPECT_EQ(r.textos.at(0), QStringLiteral("Se encontró trabajo sin guardar de una sesión anterior.\n¿Querés recuperarlo?"));
  EXPECT_EQ(texto(recuperada.documento), "trabajo");
  EXPECT_TRUE(recuperada.documento.modificado);
  EXPECT_TRUE(recuperada.documento.ruta.empty());
  EXPECT_FALSE(recuperada.editor.historial.puedeDeshacer());

  // The file named on the command line does not replace the recovered work without asking.
  VentanaPrincipal fuente;
  escribir(fuente, "otro");
  R guardar({R::archivo(carpeta() + "/otro.brm")});
  ASSERT_TRUE(fuente.guardarDocumentoComo());
  R cancelar({R::boton(QMessageBox::Cancel)});
  EXPECT_FALSE(recuperada.abrirDesdeLineaDeComandos(carpeta() + "/otro.brm"));
  EXPECT_EQ(texto(recuperada.documento), "trabajo");
}

TEST(Ventana, ZoomEnUnSoloRango) {
  VentanaPrincipal v;
  v.onZoomSlider(200);
  EXPECT_EQ(v.btnZoom->text(), "200%");
  EXPECT_EQ(v.sliderZoom->value(), 200);
  EXPECT_FLOAT_EQ(v.renderizador.zoom, 2.0f);
  auto botones = v.statusBar()->findChildren<QToolButton*>();
  auto menos = std::find_if(botones.begin(), botones.end(), [](QToolButton* b) { return b->text() == "−"; });
  ASSERT_NE(menos, botones.end());
  (*menos)->click();
  EXPECT_EQ(v.zoomPorcentaje, 195);
  v.onZoomSlider(10);
  EXPECT_EQ(v.zoomPorcentaje, 25);
  v.sliderZoom->setValue(26);
  EXPECT_EQ(v.btnZoom->text(), "26%");
}

TEST(Ventana, PdfConUnaImagenPorPaginaYElNumeroDePaginasEscritas) {
  VentanaPrincipal v;
  v.editor.insertarTexto("Primera página");
  for (int i = 0; i < 60; ++i) v.editor.insertarParrafo();
  v.editor.insertarTexto("Segunda página con otro texto");
  const QString ruta = carpeta() + "/salida.pdf";
  R r({R::boton(QMessageBox::Ok)});
  ASSERT_TRUE(v.exportarPDFEn(ruta));
  EXPECT_EQ(r.textos.at(0), QStringLiteral("PDF exportado (2 páginas)."));
  const QString info = ejecutar("pdfinfo", {ruta});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2"))) << info.toStdString();
  EXPECT_TRUE(info.contains("595 x 842 pts")) << info.toStdString();
  ejecutar("pdftoppm", {"-r", "20", "-png", ruta, carpeta() + "/p"});
  const QImage p1(carpeta() + "/p-1.png"), p2(carpeta() + "/p-2.png");
  ASSERT_FALSE(p1.isNull());
  ASSERT_FALSE(p2.isNull());
  EXPECT_NE(p1, p2);
  // An unwritable target fails and leaves nothing behind.
  R fallo({R::boton(QMessageBox::Ok)});
  EXPECT_FALSE(v.exportarPDFEn(carpeta() + "/no/existe/x.pdf"));
  EXPECT_EQ(fallo.textos.at(0), QStringLiteral("No se pudo exportar el PDF."));
}

// Exported pages are white paper, grey where they hold no colour, lossless (never JPEG), and
// no heavier than their content; a cancelled export leaves no file.
TEST(Ventana, PdfEnPapelBlancoGrisSinColorYLiviano) {
  VentanaPrincipal v;
  v.editor.insertarTexto("Una página de texto negro");
  for (int i = 0; i < 60; ++i) v.editor.insertarParrafo();
  std::vector<uint8_t> rojo;
  for (int i = 0; i < 8 * 8; ++i) rojo.insert(rojo.end(), {220, 30, 30, 255});
  v.editor.insertarImagen(rojo, 8, 8, 120, 120);
  const QString ruta = carpeta() + "/papel.pdf";
  R r({R::boton(QMessageBox::Ok)});
  ASSERT_TRUE(v.exportarPDFEn(ruta));
  ASSERT_EQ(r.textos.at(0), QStringLiteral("PDF exportado (2 páginas)."));

  // page num type width height color comp bpc enc ...
  const QStringList filas = ejecutar("pdfimages", {"-list", ruta}).split('\n', Qt::SkipEmptyParts).mid(2);
  ASSERT_EQ(filas.size(), 2);
  struct Caso {
    int pagina;
    const char* color;
  };
  // The picture page holds white and one red: a palette.
  for (const Caso c : {Caso{1, "gray"}, Caso{2, "index"}}) {
    const QStringList campos = filas.at(c.pagina - 1).simplified().split(' ');
    EXPECT_EQ(campos.at(5), c.color) << filas.at(c.pagina - 1).toStdString();
    if (c.pagina == 1) EXPECT_EQ(campos.at(7), "8");
    EXPECT_EQ(campos.at(8), "image") << "lossless, not JPEG";
  }
  // The page images as stored: white paper at the corners, not the view's cream.
  ejecutar("pdfimages", {"-png", ruta, carpeta() + "/papel"});
  for (const char* archivo : {"/papel-000.png", "/papel-001.png"}) {
    const QImage p(carpeta() + archivo);
    ASSERT_EQ(p.size(), QSize(1653, 2338)) << archivo;
    EXPECT_EQ(p.pixel(0, 0), qRgb(255, 255, 255)) << archivo;
    EXPECT_EQ(p.pixel(p.width() - 1, p.height() - 1), qRgb(255, 255, 255)) << archivo;
  }
  // Two light pages at 200 dots per inch: a few kilobytes each, not the megabyte of a JPEG page.
  EXPECT_LT(QFileInfo(ruta).size() / 2, 40 * 1024);

  // Stopped between pages: nothing at the target.
  const QString cancelado = carpeta() + "/cancelado.pdf";
  EXPECT_EQ(v.escribirPDF(cancelado, [](int, int) { return false; }), -1);
  EXPECT_FALSE(QFile::exists(cancelado));
  EXPECT_TRUE(QDir(carpeta()).entryList({"cancelado.pdf*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Whatever form a page's images take (grey, a palette, grey with coloured words laid over it,
// RGB), a reader gets back the renderer's page pixel for pixel, and the file opens cleanly.
TEST(Ventana, PdfDevuelveCadaPixelDeLaPagina) {
  auto imagen = [](int lado, auto color) {
    std::vector<uint8_t> px;
    for (int y = 0; y < lado; ++y)
      for (int x = 0; x < lado; ++x) {
        const uint32_t c = color(x, y);
        px.insert(px.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
      }
    return px;
  };
  struct Caso {
    const char* nombre;
    std::function<void(VentanaPrincipal&)> escribir;
    QStringList imagenes;  // colour spaces of the page's images, as pdfimages names them
  };
  const Caso casos[] = {
      {"texto negro", [](VentanaPrincipal& v) { v.editor.insertarTexto("Una página de texto negro, nada más."); },
       {"gray"}},
      {"dos colores lisos",
       [&](VentanaPrincipal& v) {
         v.editor.insertarImagen(imagen(4, [](int, int) { return 0xDC1E1Eu; }), 4, 4, 90, 90);
         v.editor.insertarImagen(imagen(4, [](int, int) { return 0x1E50DCu; }), 4, 4, 90, 90);
       },
       {"index"}},
      {"texto con una palabra roja",
       [](VentanaPrincipal& v) {
         v.editor.insertarTexto("Texto negro y una palabra ");
         v.editor.aplicarColor(0xFFDC1E1Eu);
         v.editor.insertarTexto("roja");
       },
       {"gray", "index"}},
      {"fotografía",
       [&](VentanaPrincipal& v) {
         v.editor.insertarTexto("Una foto:");
         v.editor.insertarImagen(imagen(64, [](int x, int y) { return uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 128u; }),
                                 64, 64, 200, 200);
       },
       {"rgb"}},
  };
  for (const Caso& c : casos) {
    VentanaPrincipal v;
    c.escribir(v);
    const QString dir = carpeta() + "/pixeles_" + QString::number(&c - casos);
    QDir().mkpath(dir);
    const QString ruta = dir + "/p.pdf";
    ASSERT_EQ(v.escribirPDF(ruta, {}), 1) << c.nombre;
    std::vector<uint32_t> pagina;
    int ancho = 0, alto = 0;
    v.renderizador.exportarPaginas(v.documento, 2.7777777f, [&](int, const std::vector<uint32_t>& px, int w, int h) {
      pagina = px, ancho = w, alto = h;
      return true;
    });
    v.documento.modificado = false;

    // Both readers take the file without a complaint.
    for (const auto& [programa, argumentos] : std::vector<std::pair<QString, QStringList>>{
             {"pdfinfo", {ruta}}, {"pdftoppm", {"-r", "10", "-png", ruta, dir + "/vista"}}}) {
      QProcess p;
      p.start(programa, argumentos);
      ASSERT_TRUE(p.waitForFinished(30000)) << c.nombre;
      EXPECT_EQ(p.exitCode(), 0) << c.nombre << " " << programa.toStdString();
      EXPECT_TRUE(p.readAllStandardError().isEmpty()) << c.nombre << " " << programa.toStdString();
    }
    QStringList espacios;
    for (const QString& fila : ejecutar("pdfimages", {"-list", ruta}).split('\n', Qt::SkipEmptyParts).mid(2)) {
      espacios << fila.simplified().split(' ').at(5);
      EXPECT_EQ(fila.simplified().split(' ').at(8), "image") << c.nombre;
    }
    EXPECT_EQ(espacios, c.imagenes) << c.nombre;

    // The images as decoded, the second over the first: its white is the key that lets the
    // grey below show, and it holds no other grey.
    ejecutar("pdfimages", {"-png", ruta, dir + "/im"});
    QImage compuesta;
    for (int i = 0; i < espacios.size(); ++i) {
      const QImage capa = QImage(dir + QStringLiteral("/im-%1.png").arg(i, 3, 10, QChar('0'))).convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(capa.size(), QSize(ancho, alto)) << c.nombre;
      if (i == 0) {
        compuesta = capa;
        continue;
      }
      for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x) {
          const QRgb e = capa.pixel(x, y);
          if (qRed(e) != qGreen(e) || qGreen(e) != qBlue(e)) compuesta.setPixel(x, y, e);
        }
    }
    int distintos = 0;
    for (int y = 0; y < alto; ++y) {
      const auto* fila = reinterpret_cast<const uint32_t*>(compuesta.constScanLine(y));
      for (int x = 0; x < ancho; ++x)
        distintos += (fila[x] & 0xFFFFFFu) != (pagina[size_t(y) * size_t(ancho) + size_t(x)] & 0xFFFFFFu);
    }
    EXPECT_EQ(distintos, 0) << c.nombre;
  }
}

TEST(Ventana, ImportarWordPreguntaAntesYDejaUnDocumentoSinTituloModificado) {
  VentanaPrincipal v;
  escribir(v, "mio");
  {
    R r({R::boton(QMessageBox::Cancel)});
    v.importarDocx();
  }
  EXPECT_EQ(texto(v.documento), "mio");
  R r({R::boton(QMessageBox::Discard), R::boton(QMessageBox::Ok), R::archivo(kDocx + "/tabla_imagen.docx"),
       R::boton(QMessageBox::Ok)});
  v.importarDocx();
  ASSERT_TRUE(r.todasUsadas());
  EXPECT_EQ(r.textos.back(),
            QStringLiteral("Este documento contiene elementos que Brimo no importó: tablas, imágenes o formas. "
                           "El resto del documento se importó correctamente."));
  EXPECT_TRUE(v.documento.ruta.empty());
  EXPECT_TRUE(v.documento.modificado);
  EXPECT_FALSE(v.editor.historial.puedeDeshacer());
  EXPECT_EQ(v.windowTitle(), QStringLiteral("Sin título* — Brimo"));

  R exportar({R::boton(QMessageBox::Ok), R::archivo(carpeta() + "/copia"), R::boton(QMessageBox::Ok)});
  v.exportarDocx();
  EXPECT_TRUE(QFile::exists(carpeta() + "/copia.docx"));
  EXPECT_EQ(exportar.textos.back(), QStringLiteral("Documento exportado a Word."));
  EXPECT_TRUE(v.documento.ruta.empty());
}

TEST(Ventana, PlantillaIdaYVuelta) {
  VentanaPrincipal v;
  escribir(v, "Encabezado de la clase");
  v.documento.secciones[0].margenIzquierdo = 40.0f;
  auto aceptar = [](QWidget* d) {
    if (auto* dialogo = qobject_cast<QDialog*>(d)) {
      EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Guardar como plantilla"));
      EXPECT_EQ(dialogo->findChildren<QCheckBox*>().size(), 3);
      dialogo->accept();
    }
  };
  R r({aceptar, R::archivo(carpeta() + "/clase"), R::boton(QMessageBox::Ok)});
  v.guardarComoPlantilla();
  ASSERT_TRUE(QFile::exists(carpeta() + "/clase.brp"));
  EXPECT_EQ(r.textos.back(), QStringLiteral("Plantilla guardada."));
  EXPECT_TRUE(v.documento.modificado);  // the template is a copy

  VentanaPrincipal nueva;
  R abrir({R::archivo(carpeta() + "/clase.brp")});
  nueva.nuevoDesdePlantilla();
  EXPECT_EQ(texto(nueva.documento), "Encabezado de la clase");
  EXPECT_FLOAT_EQ(nueva.documento.secciones[0].margenIzquierdo, 40.0f);
  EXPECT_FALSE(nueva.documento.modificado);
  EXPECT_TRUE(nueva.documento.ruta.empty());
  EXPECT_FALSE(nueva.editor.historial.puedeDeshacer());
}

TEST(Ventana, FuentesFaltantesSegunElLocalizadorDelRenderizador) {
  nucleo::Documento d;
  auto& p = std::get<nucleo::Parrafo>(d.secciones[0].nodos[0]);
  for (const char* familia : {"Liberation Serif", "Arial", "Fuente Inventada", "Fuente Inventada", "<b>Otra</b>"}) {
    nucleo::Fragmento f;
    f.texto = "x";
    f.formato.fuente = familia;
    p.fragmentos.push_back(f);
  }
  EXPECT_EQ(VentanaPrincipal::fuentesFaltantes(d), (QStringList{"Fuente Inventada", "<b>Otra</b>"}));
}

TEST(Ventana, MarcasEnLaBarraYNavegacion) {
  VentanaPrincipal v;
  // The test program has no assets folder beside it: Debian's dictionary stands in.
  ASSERT_TRUE(v.corrector.cargar("/usr/share/hunspell/es_ES.aff", "/usr/share/hunspell/es_ES.dic"));
  v.editor.insertarTexto("Hola hola, dijo Hola.");
  v.analizarDocumento();
  EXPECT_EQ(v.etiquetaMarcas->text(), QStringLiteral("3 repetidas"));
  v.btnMarcaSiguiente->click();
  EXPECT_EQ(v.etiquetaMarcas->text(), QStringLiteral("1 de 3 — Hola"));
  v.btnMarcaAnterior->click();
  EXPECT_EQ(v.etiquetaMarcas->text(), QStringLiteral("3 de 3 — Hola"));
  v.accionBorrador->setChecked(true);
  EXPECT_EQ(v.accionBorrador->text(), "Borrador");
  EXPECT_EQ(v.etiquetaMarcas->text(), QStringLiteral("0 palabras con posibles errores"));
  v.documento.modificado = false;
}

}  // namespace

namespace {

TEST(Ventana, UnArrastreDeSangriaEnLaReglaEsUnPasoDeDeshacer) {
  VentanaPrincipal v;
  v.resize(1000, 700);
  v.show();
  QApplication::processEvents();
  escribir(v, "Un parrafo");
  auto* regla = v.findChild<interfaz::Regla*>();
  ASSERT_NE(regla, nullptr);
  const QPoint desde(regla->cmAPx(2.5f), 20);  // the default margin of 70.87 points
  QTest::mousePress(regla, Qt::LeftButton, {}, desde);
  ASSERT_EQ(regla->arrastrado(), interfaz::Regla::SangriaIzq) << regla->width() << " " << desde.x();
  for (int x = desde.x(); x <= desde.x() + 57; x += 19) {
    QMouseEvent mover(QEvent::MouseMove, QPointF(x, 20), QPointF(x, 20), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(regla, &mover);
  }
  QTest::mouseRelease(regla, Qt::LeftButton, {}, {desde.x() + 57, 20});
  auto sangria = [&] { return std::get<nucleo::Parrafo>(v.documento.secciones[0].nodos[0]).sangriaIzquierda; };
  EXPECT_NEAR(sangria(), 57.0f, 1.0f);  // 57 pixels at zoom 1 are 2 cm
  v.editor.deshacer();
  EXPECT_FLOAT_EQ(sangria(), 0.0f);
  EXPECT_EQ(texto(v.documento), "Un parrafo");  // the typing is still there: one step only
  v.editor.rehacer();
  EXPECT_NEAR(sangria(), 57.0f, 1.0f);  // 57 pixels at zoom 1 are 2 cm

  // A margin drag changes the section without an undo step.
  const QPoint margen(regla->cmAPx(21.0f - 2.5f), 5);
  QTest::mousePress(regla, Qt::LeftButton, {}, margen);
  QMouseEvent mover(QEvent::MouseMove, QPointF(margen.x() - 57, 5), QPointF(margen.x() - 57, 5), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(regla, &mover);
  QTest::mouseRelease(regla, Qt::LeftButton, {}, {margen.x() - 57, 5});
  EXPECT_GT(v.documento.secciones[0].margenDerecho, 70.87f + 20.0f);
  v.documento.modificado = false;
}

}  // namespace

namespace {

TEST(Ventana, CerrarDuranteUnArrastreNoTocaElDocumentoYaDestruido) {
  auto v = std::make_unique<VentanaPrincipal>();
  v->resize(1000, 700);
  v->show();
  QApplication::processEvents();
  v->editor.insertarImagen(std::vector<uint8_t>(16 * 16 * 4, 0x80), 16, 16, 200, 150);
  v->vista->setFocus();
  v->vista->despuesDeEditar(true);
  v->vista->grab();
  int32_t x, y, w, h;
  QRect asas[8];
  ASSERT_TRUE(v->vista->elementoRectHandles(x, y, w, h, asas));
  QTest::mousePress(v->vista, Qt::LeftButton, {}, asas[7].center());
  ASSERT_TRUE(v->vista->arrastrando());
  v->documento.modificado = false;
  v.reset();  // the view's focus-out comes while the window is being destroyed
}

}  // namespace

namespace {

TEST(Ventana, UnClicSobreUnaImagenDelDocumentoAbiertoLaSelecciona) {
  VentanaPrincipal v;
  v.resize(1200, 900);
  v.show();
  QApplication::processEvents();
  v.editor.insertarTexto("Texto");
  v.editor.insertarParrafo();
  v.editor.insertarTabla(2, 2);
  v.editor.irFinDoc();
  v.editor.insertarParrafo();
  v.editor.insertarImagen(std::vector<uint8_t>(40 * 40 * 4, 0x80), 40, 40, 180, 120);
  v.editor.irInicioDoc();
  v.refrescarDocumento();
  v.vista->grab();
  int nodo = -1;
  for (size_t i = 0; i < v.documento.secciones[0].nodos.size(); ++i)
    if (std::holds_alternative<nucleo::NodoImagen>(v.documento.secciones[0].nodos[i])) nodo = int(i);
  int x, y, w, h;
  ASSERT_TRUE(v.renderizador.rectElementoEnPantalla(v.documento, 0, nodo, x, y, w, h));
  QTest::mouseClick(v.vista, Qt::LeftButton, {}, {x + w / 2, y + h / 2});
  EXPECT_EQ(v.editor.contexto, 2);
  EXPECT_TRUE(v.renderizador.elementoSeleccionado);
  const QImage img = v.vista->grab().toImage();
  EXPECT_EQ(img.pixel(x + w, y + h / 2) & 0xFFFFFF, img.pixel(x - 1, y + h / 2) & 0xFFFFFF);  // frame on both sides
  v.documento.modificado = false;
}

}  // namespace

namespace {

TEST(Ventana, PegarLimpiaElTextoDelPortapapeles) {
  VentanaPrincipal v;
  QApplication::clipboard()->setText(QString::fromUtf8("a\tb\r\nlínea\rdos \xF0\x9F\x98\x80\x01" "fin"));
  v.pegar();
  ASSERT_EQ(v.documento.secciones[0].nodos.size(), 3u);
  EXPECT_EQ(texto(v.documento, 0), "a b");
  EXPECT_EQ(texto(v.documento, 1), "línea");
  EXPECT_EQ(texto(v.documento, 2), "dos fin");
  v.editor.colocarCursor({0, 0, 0, -1, -1, 0}, false);
  v.editor.colocarCursor({0, 0, 3, -1, -1, 0}, true);
  v.cortar();
  EXPECT_EQ(QApplication::clipboard()->text(), "a b");
  EXPECT_EQ(texto(v.documento, 0), "");
  v.documento.modificado = false;
}

// The view shows the caret after a paste, and a new or opened document from its first page.
TEST(Ventana, PegarMuestraElCursorYUnDocumentoNuevoEmpiezaArriba) {
  VentanaPrincipal v;
  v.resize(1000, 700);
  v.show();
  QApplication::processEvents();
  QString largo;
  for (int i = 0; i < 90; ++i) largo += QStringLiteral("renglón %1\n").arg(i);
  QApplication::clipboard()->setText(largo);
  v.pegar();
  v.vista->repaint();
  EXPECT_GT(v.renderizador.scrollY, 0) << "the pasted text ends on page 2";
  const QString ruta = carpeta() + "/arriba.brm";
  R guardar({R::archivo(ruta)});
  ASSERT_TRUE(v.guardarDocumentoComo());
  struct Caso {
    const char* nombre;
    std::function<void()> reemplazar;
  };
  const Caso casos[] = {
      {"abrir", [&] { v.abrirArchivo(ruta); }},
      {"nuevo", [&] { v.nuevoDocumento(); }},
  };
  for (const Caso& c : casos) {
    v.renderizador.scrollY = 900;
    v.vista->repaint();
    ASSERT_GT(v.renderizador.scrollY, 0) << c.nombre;
    c.reemplazar();
    v.vista->repaint();
    EXPECT_EQ(v.renderizador.scrollY, 0) << c.nombre;
    EXPECT_EQ(v.vista->barraDesplazamiento()->value(), 0) << c.nombre;
  }
  v.documento.modificado = false;
}

// The test's own font for the window's renderer and a fresh one alike.
void fuentesDePrueba(renderizador::Renderizador& r) {
  renderizador::LocalizadorFuentes loc;
  loc.usarFontconfig = false;
  r.setLocalizador(loc);
  ASSERT_TRUE(r.inicializar(std::string(VELMORA_FUENTES_PRUEBA) + "/LiberationSerif-Regular.ttf"));
}

// Every page of the document as the export paints it at half size, then the view at `scrollY`
// without caret or selection: all that `r` shows of `d`.
std::vector<std::vector<uint32_t>> loQuePinta(renderizador::Renderizador& r, const nucleo::Documento& d, int scrollY) {
  std::vector<std::vector<uint32_t>> v;
  r.exportarPaginas(d, 0.5f, [&](int, const std::vector<uint32_t>& pixeles, int, int) {
    v.push_back(pixeles);
    return true;
  });
  r.mostrarCursor = r.haySeleccion = r.elementoSeleccionado = false;
  r.redimensionar(900, 600);
  r.scrollY = scrollY;
  r.renderizarEnBuffer(d);
  v.push_back(r.buffer);
  return v;
}

// The window keeps its pagination between paints and lays out again only what an edit changed:
// after every kind of edit it shows what a fresh renderer shows of the same document.
TEST(Ventana, TrasCadaEdicionPintaLoMismoQueUnRenderizadorNuevo) {
  VentanaPrincipal v;
  v.resize(1000, 700);
  v.show();
  fuentesDePrueba(v.renderizador);
  QApplication::processEvents();
  QString largo;
  for (int i = 0; i < 40; ++i)
    largo += QStringLiteral("Renglón %1 de un texto que ocupa lo bastante para partirse en dos líneas de la hoja.\n").arg(i);
  QApplication::clipboard()->setText(largo);
  auto en = [&](int nodo, int offset, bool extender = false) {
    v.editor.colocarCursor({0, nodo, offset, -1, -1, 0}, extender);
  };
  auto tecla = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(v.vista, k, m); };
  std::string aviso;
  const std::function<void()> ediciones[] = {
      [&] { v.pegar(); },  // several pages
      [&] { en(10, 5), escribir(v, "escrito "); },
      [&] { tecla(Qt::Key_Return); },
      [&] { tecla(Qt::Key_Backspace); },
      [&] { en(12, 0), en(14, 3, true), tecla(Qt::Key_Delete); },
      [&] { en(3, 0), en(3, 12, true), tecla(Qt::Key_B, Qt::ControlModifier); },
      [&] { v.editor.aplicarTamano(28); },
      [&] { en(2, 0), v.editor.aplicarAlineacion(nucleo::AlineacionParrafo::Derecha); },
      [&] { en(20, 4), v.pegar(); },  // paste in the middle of a paragraph
      [&] { tecla(Qt::Key_Z, Qt::ControlModifier); },
      [&] { tecla(Qt::Key_Z, Qt::ControlModifier); },
      [&] { tecla(Qt::Key_Y, Qt::ControlModifier); },
      [&] { en(6, 0), v.editor.insertarTabla(3, 2); },
      [&] { escribir(v, "una celda con texto que se parte en varias lineas de su columna"); },
      [&] { v.editor.insertarFilaTabla(true); },
      [&] { tecla(Qt::Key_Z, Qt::ControlModifier); },
      [&] { en(4, 0), v.editor.insertarImagen(std::vector<uint8_t>(64, 200), 4, 4, 200, 150); },
      [&] { v.editor.aplicarModoAjusteElemento(nucleo::ModoAjuste::Derecha); },
      [&] { en(1, 0), v.editor.aplicarSangriasDirecto(30, 40, 10); },  // a ruler drag's live step
      [&] {  // a whole drag of the ruler's left indent: live steps, then one undoable step
        en(9, 0);
        auto* regla = v.findChild<interfaz::Regla*>();
        const QPoint desde(regla->cmAPx(2.5f), 20), hasta(desde.x() + 40, 20);
        QTest::mousePress(regla, Qt::LeftButton, {}, desde);
        QMouseEvent mover(QEvent::MouseMove, QPointF(hasta), QPointF(hasta), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(regla, &mover);
        QApplication::processEvents();
        QTest::mouseRelease(regla, Qt::LeftButton, {}, hasta);
        ASSERT_NE(v.editor.parrafoActual(), nullptr);
        EXPECT_GT(v.editor.parrafoActual()->sangriaIzquierda, 20.0f);
      },
      [&] { v.editor.aplicarMargenesHoja(110, 90); },
      [&] { v.editor.activarEncabezadoPie(), escribir(v, "encabezado"); },
      [&] { v.editor.salirEncabezadoPie(), en(0, 0), tecla(Qt::Key_Delete); },
      [&] { ASSERT_TRUE(v.cargarDocx(kDocx + "/tabla_imagen.docx", aviso)); },
      [&] { escribir(v, "tras importar"); },
      [&] { v.documento.modificado = false, v.nuevoDocumento(); },
  };
  for (size_t i = 0; i < std::size(ediciones); ++i) {
    ediciones[i]();
    QApplication::processEvents();  // the window paints and counts its pages
    const int scroll = v.renderizador.scrollY;
    renderizador::Renderizador nuevo;
    fuentesDePrueba(nuevo);
    nuevo.setZoom(v.renderizador.zoom);
    nuevo.setModoOscuro(v.renderizador.modoOscuro);
    nuevo.marcas = v.renderizador.marcas;
    EXPECT_TRUE(loQuePinta(v.renderizador, v.documento, scroll) == loQuePinta(nuevo, v.documento, scroll)) << i;
  }
  v.documento.modificado = false;
}

TEST(Ventana, PropiedadesDeTablaSoloEscribenLoQueCambio) {
  VentanaPrincipal v;
  v.editor.insertarTabla(1, 3);
  auto pasos = [&] { return pasosDeshacer(v.editor); };
  const int base = pasos();
  auto* t = v.editor.tablaActual();
  ASSERT_NE(t, nullptr);
  t->anchos = {151.18f, 151.18f, 151.18f};
  const std::vector<float> antes = t->anchos;
  {
    R r({[](QWidget* d) { qobject_cast<QDialog*>(d)->accept(); }});
    v.propiedadesTabla();
  }
  EXPECT_EQ(v.editor.tablaActual()->anchos, antes);
  EXPECT_EQ(pasos(), base);
  {
    R r({[](QWidget* d) {
      auto campos = d->findChildren<QDoubleSpinBox*>();
      ASSERT_EQ(campos.size(), 4);
      EXPECT_DOUBLE_EQ(campos[0]->value(), 5.33);
      campos[1]->setValue(4.0);
      qobject_cast<QDialog*>(d)->accept();
    }});
    v.propiedadesTabla();
  }
  const auto& despues = v.editor.tablaActual()->anchos;
  EXPECT_FLOAT_EQ(despues[0], 151.18f);
  EXPECT_NEAR(despues[1], 4.0 * 28.346457, 0.01);
  EXPECT_EQ(pasos(), std::min(base + 1, 15));
  v.documento.modificado = false;
}

}  // namespace

namespace {

TEST(Ventana, LaEtiquetaDePaginaSigueAlCursorUnaVezPorVueltaDeEventos) {
  VentanaPrincipal v;
  v.resize(1000, 700);
  v.show();
  for (int i = 0; i < 120; ++i) v.editor.insertarParrafo();
  v.refrescarDocumento();
  v.onDocumentoModificado();
  QApplication::processEvents();
  EXPECT_EQ(v.etiquetaPagina->text(), QStringLiteral("Página 3 de 3"));
  v.editor.irInicioDoc();
  v.vista->despuesDeEditar(false);
  EXPECT_EQ(v.etiquetaPagina->text(), QStringLiteral("Página 3 de 3"));  // not yet: counted after the events
  QApplication::processEvents();
  EXPECT_EQ(v.etiquetaPagina->text(), QStringLiteral("Página 1 de 3"));
  v.documento.modificado = false;
}

}  // namespace

// ---- Work between windows: crashed copies, files changed on disk, files that do not open ----

namespace {

constexpr char kVariableCaida[] = "VELMORA_BRIMO_CAIDA";

// A document file holding one paragraph `t`, as another window would have saved it.
void guardarTexto(const QString& ruta, const char* t) {
  nucleo::Documento d;
  editor::Editor e{d};
  e.insertarTexto(t);
  ASSERT_EQ(nucleo::Serializador::guardar(d, ruta.toStdString()), nucleo::kArchivoBien);
}

std::string textoEn(const QString& ruta) {
  nucleo::Documento d;
  if (d.abrir(ruta.toStdString()) != nucleo::kArchivoBien) return "(ilegible)";
  return texto(d);
}

}  // namespace

// Runs only as the child of the test below: two untitled windows with unsaved work, then killed.
TEST(VentanaHijo, DosVentanasSinTituloConTrabajo) {
  if (!prueba::InstanciaHija::soyLaHija(kVariableCaida)) GTEST_SKIP() << "only as the child of CadaCopia…";
  VentanaPrincipal primera, segunda;
  escribir(primera, "primera");
  escribir(segunda, "segunda");
  primera.autoguardar();
  segunda.autoguardar();
  prueba::InstanciaHija::listoYEsperar();
}

// Two untitled windows killed: one start offers the newer copy, the next start the other one, the
// third nothing. Before, the second window's copy was never offered again.
TEST(Ventana, CadaCopiaSinTituloDeUnaCaidaSeOfreceEnUnArranque) {
  const std::string copia1 = nucleo::Autosave::generarRuta("", 1), copia2 = nucleo::Autosave::generarRuta("", 2);
  // The second window wrote last.
  ASSERT_TRUE(prueba::InstanciaHija::caida("VentanaHijo.DosVentanasSinTituloConTrabajo", kVariableCaida, {copia1, copia2}));
  const char* recuperados[] = {"segunda", "primera", nullptr};
  for (const char* recuperado : recuperados) {
    R r({R::boton(QMessageBox::Yes)});
    VentanaPrincipal v;
    if (!recuperado) {
      EXPECT_FALSE(r.todasUsadas()) << "nothing left to offer";
      EXPECT_TRUE(v.documento.estaVacio());
      break;
    }
    ASSERT_TRUE(r.todasUsadas()) << "offered: " << recuperado;
    EXPECT_EQ(texto(v.documento), recuperado);
    // Saved and closed: that copy goes, the other one waits for the next start.
    v.documento.ruta = (carpeta() + "/" + recuperado + ".brm").toStdString();
    ASSERT_TRUE(v.guardarDocumento());
    EXPECT_TRUE(v.close());
  }
  EXPECT_FALSE(nucleo::Autosave::hayPendiente(copia1));
  EXPECT_FALSE(nucleo::Autosave::hayPendiente(copia2));
}

// A document saved by another program after this window opened it: saving asks first, and each
// answer leaves on disk what it says.
TEST(Ventana, UnDocumentoCambiadoEnElDiscoSePreguntaAntesDeGuardarEncima) {
  const QString ruta = carpeta() + "/cuento.brm", otro = carpeta() + "/cuento de Ana.brm";
  const QString ajeno = carpeta() + "/de otra ventana.brm";
  guardarTexto(ajeno, "Gabi 10");
  const struct {
    const char* caso;
    std::deque<R::Respuesta> respuestas;
    bool guardado;
    const char* enElArchivo;
    const char* enOtroNombre;  // nullptr: none written
  } casos[] = {
      {"overwrite", {R::botonConTexto("Reemplazar")}, true, "nuestro original", nullptr},
      {"save as", {R::botonConTexto(QStringLiteral("Guardar como…")), R::archivo(otro)}, true, "Gabi 10",
       "nuestro original"},
      {"cancel", {R::boton(QMessageBox::Cancel)}, false, "Gabi 10", nullptr},
  };
  for (const auto& c : casos) {
    QFile::remove(otro);
    guardarTexto(ruta, "original");
    VentanaPrincipal v;
    ASSERT_TRUE(v.abrirArchivo(ruta));
    ASSERT_EQ(QProcess::execute("cp", {ajeno, ruta}), 0);
    v.editor.irInicioDoc();
    v.editor.insertarTexto("nuestro ");
    R r(c.respuestas);
    EXPECT_EQ(v.guardarDocumento(), c.guardado) << c.caso;
    EXPECT_TRUE(r.todasUsadas()) << c.caso;
    ASSERT_FALSE(r.textos.empty()) << c.caso;
    EXPECT_EQ(r.textos[0], QStringLiteral("«cuento.brm» cambió en el disco desde que lo abriste o guardaste en esta "
                                          "ventana: quizás lo guardaron desde otra ventana.\nSi lo reemplazás, se "
                                          "pierde lo que tiene ahora. ¿Qué querés hacer?"))
        << c.caso;
    EXPECT_EQ(textoEn(ruta), c.enElArchivo) << c.caso;
    EXPECT_EQ(QFile::exists(otro), c.enOtroNombre != nullptr) << c.caso;
    if (c.enOtroNombre) {
      EXPECT_EQ(textoEn(otro), c.enOtroNombre) << c.caso;
      EXPECT_EQ(v.documento.ruta, otro.toStdString()) << c.caso;
    }
    EXPECT_EQ(v.documento.modificado, !c.guardado) << c.caso;
    // What this window saved is now what it knows: saving again asks nothing.
    if (c.guardado) EXPECT_TRUE(v.guardarDocumento()) << c.caso;
    v.documento.modificado = false;
  }
}

// Ctrl+S over a document marked read-only replaces nothing (it used to, and the new file stayed
// 0444): the user is told and offered "Guardar como".
TEST(Ventana, GuardarSobreUnDocumentoDeSoloLecturaSeRehusaYOfreceGuardarComo) {
  const QString ruta = carpeta() + "/entregado.brm";
  guardarTexto(ruta, "entregado");
  ASSERT_EQ(chmod(ruta.toUtf8().constData(), 0444), 0);
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray antes = f.readAll();
  f.close();
  VentanaPrincipal v;
  ASSERT_TRUE(v.abrirArchivo(ruta));
  v.show();
  QApplication::setActiveWindow(&v);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
  escribir(v, "cambiado ");
  R r({R::boton(QMessageBox::Cancel)});
  QTest::keyClick(v.vista, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(r.todasUsadas());
  EXPECT_EQ(r.textos[0], QStringLiteral("«entregado.brm» es de solo lectura: no se puede reemplazar.\n"
                                        "¿Querés guardar tu trabajo con otro nombre?"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), antes);
  f.close();
  EXPECT_TRUE(v.documento.modificado);

  const QString copia = carpeta() + "/mi copia.brm";
  R como({R::botonConTexto(QStringLiteral("Guardar como…")), R::archivo(copia)});
  EXPECT_TRUE(v.guardarDocumento());
  EXPECT_EQ(textoEn(copia), "cambiado entregado");
  EXPECT_EQ(v.documento.ruta, copia.toStdString());
  v.close();
}

// A file named on the command line (a recent file of the launcher) that is missing, a folder, a
// FIFO or a link loop: the message, then the empty untitled document. It used to open in silence.
TEST(Ventana, UnArchivoDeLaLineaDeComandosQueNoSeAbreSeDiceYQuedaElDocumentoVacio) {
  const QString fifo = carpeta() + "/tuberia.brm", bucle = carpeta() + "/bucle.brm";
  ASSERT_EQ(mkfifo(fifo.toUtf8().constData(), 0600), 0);
  ASSERT_EQ(symlink("bucle.brm", bucle.toUtf8().constData()), 0);
  const struct {
    QString ruta;
    const char* aviso;
  } casos[] = {{carpeta() + "/falta.brm", "No se encontró el archivo."},
               {carpeta(), "No se pudo abrir el archivo."},
               {fifo, "No se pudo abrir el archivo."},
               {bucle, "No se pudo abrir el archivo."}};
  for (const auto& c : casos) {
    VentanaPrincipal v;
    R r({R::boton(QMessageBox::Ok)});
    EXPECT_FALSE(v.abrirDesdeLineaDeComandos(c.ruta));
    ASSERT_TRUE(r.todasUsadas()) << c.ruta.toStdString();
    EXPECT_EQ(r.textos[0], QString::fromUtf8(c.aviso)) << c.ruta.toStdString();
    EXPECT_TRUE(v.documento.estaVacio());
    EXPECT_TRUE(v.documento.ruta.empty());
    EXPECT_FALSE(v.documento.modificado);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Sin título — Brimo"));
  }
}

// With the cache folder unusable there is no autosave copy anywhere, and the user is told once, in
// the words the other editors use.
TEST(Ventana, SinCarpetaPrivadaNoHayCopiaYLoDiceUnaVez) {
  const std::string archivo = std::string(std::getenv("TMPDIR")) + "/no_es_carpeta";
  std::ofstream(archivo) << "x";
  setenv("XDG_CACHE_HOME", archivo.c_str(), 1);
  VentanaPrincipal v;
  EXPECT_EQ(v.rutaAutosave(), "");
  escribir(v, "trabajo");
  v.autoguardar();
  EXPECT_EQ(v.statusBar()->currentMessage(),
            QStringLiteral("No se guardan copias automáticas: no hay una carpeta privada para ellas."));
  v.statusBar()->clearMessage();
  v.autoguardar();
  EXPECT_TRUE(v.statusBar()->currentMessage().isEmpty()) << "said once";
  EXPECT_TRUE(QDir(QDir::currentPath()).entryList({"*.brt"}).isEmpty());
  v.documento.modificado = false;
}

namespace {

// A FIFO as the personal word list kept the window from ever opening, and a 1 GB list took
// seconds and gigabytes: the window opens with what could be read, and says when the list was cut.
// Run apart under a memory limit and an alarm.
TEST(Ventana, UnaListaPersonalHostilNoDetieneElArranque) {
  const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  ASSERT_TRUE(QDir().mkpath(carpeta));
  const QString ruta = carpeta + QStringLiteral("/diccionario_personal.txt");
  const struct {
    bool tuberia;
    bool aviso;
  } casos[] = {{true, false}, {false, true}};
  for (const auto& c : casos) {
    QFile::remove(ruta);
    if (c.tuberia) {
      ASSERT_EQ(mkfifo(QFile::encodeName(ruta).constData(), 0600), 0);
    } else {
      QFile f(ruta);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("Ñandú\n");
      ASSERT_TRUE(f.resize(qint64(1) << 30));
    }
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [&] {
          R avisos({R::boton(QMessageBox::Ok)});
          VentanaPrincipal v;
          v.show();
          QTest::qWait(50);
          if (avisos.textos.empty() != !c.aviso) return 1;
          return c.tuberia || v.corrector.enPersonal("ñandú") ? 0 : 2;
        },
        size_t(3) << 30, 20);
    EXPECT_TRUE(fin.termino()) << "signal " << fin.senal;
    EXPECT_EQ(fin.codigo, 0) << (c.tuberia ? "FIFO" : "1 GB");
  }
  QFile::remove(ruta);
}

}  // namespace
