/*
 * Drives the main window through its menu bar and its picture insertion. Menu entries are found by
 * their visible texts and triggered, and the outcome is read from the document, the undo history
 * or the text of the message shown. Answers to message boxes are set up before the action that
 * opens them. The two cases with demanding picture files run in a child process and report through
 * its exit code, so a crash or hang there ends as a failed check.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include "interfaz/regla.h"
#include "interfaz/tests/soporte.h"
#include "interfaz/ventana.h"
#include "shared/tests/soporte/dialogos_prueba.h"
#include "shared/tests/soporte/hijo_limitado.h"
#include "shared/tests/soporte/imagenes_hostiles.h"

namespace {

using interfaz::VentanaPrincipal;
using R = RespuestasDialogos;

// Walks down one menu level per text in the path and returns the last action reached. A text that
// is not found gives null, as does an empty path, so callers can assert on the result before using
// it.
QAction* accion(VentanaPrincipal& v, const QStringList& camino) {
  QList<QAction*> acciones = v.menuBar()->actions();
  QAction* a = nullptr;
  for (const QString& paso : camino) {
    // Cleared at each step; otherwise a missing entry would return its parent menu's action as if
    // it had been found.
    a = nullptr;
    for (QAction* x : acciones)
      if (x->text() == paso) a = x;
    if (!a) return nullptr;
    if (a->menu()) acciones = a->menu()->actions();
  }
  return a;
}

TEST(Menus, LasEntradasLleganASusComandos) {
  VentanaPrincipal v;
  QStringList titulos;
  for (QAction* a : v.menuBar()->actions()) titulos << a->text();
  EXPECT_EQ(titulos, (QStringList{"Archivo", "Editar", "Ver", "Insertar", "Tabla", "Herramientas", "Ayuda"}));
  struct Caso {
    QStringList camino;
    bool habilitada;
    const char* atajo;
  } casos[] = {
      {{"Archivo", "Nuevo documento en blanco"}, true, "Ctrl+N"},
      {{"Archivo", "Importar documento LibreOffice (.odt)..."}, false, ""},
      {{"Archivo", "Imprimir..."}, true, "Ctrl+P"},
      {{"Editar", "Pegar con formato"}, true, "Ctrl+Shift+V"},
      {{"Editar", "Buscar y reemplazar..."}, true, "Ctrl+H"},
      {{"Insertar", "Salto de sección"}, false, ""},
      {{"Herramientas", "Diccionario"}, true, "Ctrl+D"},
      {{"Ayuda", "Acerca de Brimo..."}, true, ""},
  };
  // The path is printed with each failure, since all the rows share these checks.
  for (const Caso& c : casos) {
    QAction* a = accion(v, c.camino);
    ASSERT_NE(a, nullptr) << c.camino.join(" > ").toStdString();
    EXPECT_EQ(a->isEnabled(), c.habilitada) << c.camino.join(" > ").toStdString();
    EXPECT_EQ(a->shortcut().toString(), QString::fromUtf8(c.atajo)) << c.camino.join(" > ").toStdString();
  }

  // A shape, the table guard, the ruler switch.
  accion(v, {"Insertar", "Forma", "Estrella"})->trigger();
  bool forma = false;
  for (const auto& n : v.documento.secciones[0].nodos)
    if (const auto* f = std::get_if<nucleo::NodoForma>(&n)) forma = f->tipo == nucleo::TipoForma::Estrella && f->ancho > 141.7f;
  EXPECT_TRUE(forma);
  // Leaves the new shape and puts the cursor at the start of the document, outside any table, for
  // the guard check below.
  v.editor.deseleccionarElemento();
  v.editor.irInicioDoc();
  // With no table at the cursor, deleting a row must not even record an empty undo step, so the
  // step count is compared rather than the text.
  const int pasos = pasosDeshacer(v.editor);
  accion(v, {"Tabla", "Eliminar fila"})->trigger();
  EXPECT_EQ(pasosDeshacer(v.editor), pasos);
  // A child of a window that is not shown reports itself as not visible, so without this the ruler
  // check would pass even if the switch did nothing.
  v.show();
  auto* regla = v.findChild<interfaz::Regla*>();
  accion(v, {"Ver", "Mostrar regla"})->trigger();
  EXPECT_FALSE(regla->isVisible());
  R aviso({R::boton(QMessageBox::Ok)});
  accion(v, {"Insertar", "Listas", QString::fromUtf8("Punto •")})->trigger();
  EXPECT_EQ(aviso.textos.at(0), QStringLiteral("«Listas» estará disponible en una próxima versión."));
  v.documento.modificado = false;
}

TEST(Menus, LosDosPersonalizarAvisanQueVendranEnUnaProximaVersion) {
  VentanaPrincipal v;
  const std::pair<const char*, const char*> casos[] = {{"Tamaño de hoja", "Tamaño de hoja personalizado"},
                                                       {"Márgenes", "Márgenes personalizados"}};
  for (const auto& [menu, nombre] : casos) {
    // A new recorder for each round, so that the first text is the one from this menu.
    R aviso({R::boton(QMessageBox::Ok)});
    QAction* a = accion(v, {"Archivo", QString::fromUtf8(menu), "Personalizar..."});
    ASSERT_NE(a, nullptr) << menu;
    a->trigger();
    // Stops here when no message appeared, before the first text is read.
    ASSERT_FALSE(aviso.textos.empty()) << menu;
    EXPECT_EQ(aviso.textos.at(0), QStringLiteral("«%1» estará disponible en una próxima versión.").arg(QString::fromUtf8(nombre)));
  }
}

TEST(Menus, InsertarImagenCabeEnElAnchoDelTexto) {
  QTemporaryDir dir;
  QImage chica(400, 300, QImage::Format_RGB32);
  chica.fill(Qt::red);
  ASSERT_TRUE(chica.save(dir.filePath("chica.png")));
  QImage ancha(1600, 400, QImage::Format_RGB32);
  ancha.fill(Qt::blue);
  ASSERT_TRUE(ancha.save(dir.filePath("ancha.png")));
  // The name says PNG but the content is plain text, so the refusal has to come from reading the
  // file.
  QFile basura(dir.filePath("basura.png"));
  ASSERT_TRUE(basura.open(QIODevice::WriteOnly));
  basura.write("no es una imagen");
  basura.close();

  VentanaPrincipal v;
  // Collects the pictures anew on each call: inserting a node can move the others in memory, which
  // would leave pointers from an earlier call dangling.
  auto imagenes = [&] {
    std::vector<const nucleo::NodoImagen*> r;
    for (const auto& n : v.documento.secciones[0].nodos)
      if (const auto* i = std::get_if<nucleo::NodoImagen>(&n)) r.push_back(i);
    return r;
  };
  ASSERT_TRUE(v.insertarImagenDe(dir.filePath("chica.png")));
  ASSERT_EQ(imagenes().size(), 1u);
  // Pixels become document units at 0.75 each: 400 × 300 gives 300 × 225, which fits the text
  // width and is not scaled.
  EXPECT_FLOAT_EQ(imagenes()[0]->ancho, 300.0f);
  EXPECT_FLOAT_EQ(imagenes()[0]->alto, 225.0f);
  // Without leaving the first picture and going to the end, the second might not land after it,
  // and the index 1 used below relies on that order.
  v.editor.deseleccionarElemento();
  v.editor.irFinDoc();
  ASSERT_TRUE(v.insertarImagenDe(dir.filePath("ancha.png")));
  const nucleo::Seccion& s = v.documento.secciones[0];
  const float texto = s.ancho - s.margenIzquierdo - s.margenDerecho;
  ASSERT_EQ(imagenes().size(), 2u);
  EXPECT_FLOAT_EQ(imagenes()[1]->ancho, texto);
  // At 0.75 the picture would be 1200 × 300, wider than the text. The width is cut to the text
  // width and the height shrinks by the same ratio.
  EXPECT_NEAR(imagenes()[1]->alto, 300.0f * texto / 1200.0f, 0.01f);
  R aviso({R::boton(QMessageBox::Ok)});
  EXPECT_FALSE(v.insertarImagenDe(dir.filePath("basura.png")));
  EXPECT_EQ(aviso.textos.at(0), QStringLiteral("No se pudo abrir la imagen."));
  EXPECT_EQ(imagenes().size(), 2u);
  v.documento.modificado = false;
}

}  // namespace

namespace {

// Pictures that hung the window (a FIFO) or passed a header-only check: each is refused with the
// picture's message and the document stays as it was. Run apart under a memory limit and an
// alarm, so a hang or a huge allocation shows as a signal.
TEST(Menus, InsertarImagenRechazaLosArchivosHostiles) {
  QTemporaryDir dir;
  const prueba::ImagenesHostiles h = prueba::escribirImagenesHostiles(dir.path());
  const QString rutas[] = {h.tuberia, h.huffman, h.cortado, h.pantalla};
  // Checked in the parent before any child starts, so that a picture that could not be prepared is
  // not taken for one that was refused.
  for (const QString& ruta : rutas) ASSERT_FALSE(ruta.isEmpty());
  for (const QString& ruta : rutas) {
    // The child's exit code tells what went wrong: 1 the picture was accepted, 2 the message was
    // absent or different, 3 the document gained a node or was marked as modified. 0 means a
    // proper refusal.
    const prueba::FinHijo fin = prueba::enHijoLimitado(
        [&] {
          VentanaPrincipal v;
          const size_t nodos = v.documento.secciones[0].nodos.size();
          R aviso({R::boton(QMessageBox::Ok)});
          if (v.insertarImagenDe(ruta)) return 1;
          if (aviso.textos.empty() || aviso.textos.at(0) != QStringLiteral("No se pudo abrir la imagen.")) return 2;
          return v.documento.secciones[0].nodos.size() == nodos && !v.documento.modificado ? 0 : 3;
        },
        size_t(3) << 30, 30);
    // Ending by a signal and ending with a bad code are checked apart, because the exit code says
    // nothing about a child that was killed.
    EXPECT_TRUE(fin.termino()) << ruta.toStdString() << ": signal " << fin.senal;
    EXPECT_EQ(fin.codigo, 0) << ruta.toStdString();
  }
}

}  // namespace

namespace {

// A 35-byte GIF whose screen is 8000 × 8000: inserted, its pixels are held once or twice while
// they move into the document, never three or four times (808 MB). Run apart, so the peak
// resident size is this case's own.
TEST(Menus, UnaImagenGrandeSeInsertaSinCopiasDeMas) {
  QTemporaryDir dir;
  const QString ruta = dir.filePath("pantalla.gif");
  {
    // The inner block destroys the QFile before the child starts, so the bytes are written out by
    // the time the picture is read.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(prueba::gifConPantalla(8000, 8000));
  }
  const prueba::FinHijo fin = prueba::enHijoLimitado(
      [&] {
        VentanaPrincipal v;
        // Reset after the window is built, so that its own start-up peak does not hide the cost of
        // the insertion.
        prueba::reiniciarPicoResidente();
        const size_t antes = prueba::picoResidente();
        if (!v.insertarImagenDe(ruta)) return 1;
        const size_t pico = prueba::picoResidente() - antes;
        v.documento.modificado = false;
        // At four bytes per pixel one copy takes 256,000,000 bytes, about 244 MiB. Two copies (488
        // MiB) stay under the 600 MiB limit and three (732 MiB) do not. Where memory cannot be
        // measured, only the insertion itself is checked.
        return !prueba::kMemoriaMedible || pico < (size_t(600) << 20) ? 0 : 2;
      },
      0, 60);
  EXPECT_TRUE(fin.termino()) << "signal " << fin.senal;
  EXPECT_EQ(fin.codigo, 0);
}

}  // namespace
