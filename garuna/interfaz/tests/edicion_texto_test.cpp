/*
 * Checks the text overlay that opens over a slide's text element: what confirming it writes into
 * the document, where it sits and how large its font is, and that its text is committed before
 * other commands act. The first tests drive the slide widget directly with a document, editor and
 * renderer; the later ones use the whole main window, where slide edits, undo, saving and closing
 * must each take in the open text first.
 */
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "interfaz/estilos.h"
#include "interfaz/garuna_widget.h"
#include "interfaz/panel_diapositivas.h"
#include "interfaz/ventana.h"
#include "renderizador/renderizador.h"
#include "shared/tests/soporte/dialogos.h"

using interfaz::GarunaWidget;
using interfaz::VentanaPrincipal;

namespace {

nucleo::Fragmento fragmento(const char* texto, float puntos, uint32_t color, bool negrita = false) {
  nucleo::Fragmento f;
  f.texto = texto;
  f.tamano = puntos;
  f.color = color;
  f.negrita = negrita;
  f.fuente = "Liberation Serif";
  return f;
}

// Inserts a text element and then clears the history, so that the insertion itself is not there to
// undo. Alignment 2 is set so that a test can check it survives an edit.
uint64_t agregarTexto(editor::Editor& ed, std::vector<nucleo::Fragmento> fragmentos) {
  nucleo::Elemento e;
  e.x = 100;
  e.y = 100;
  e.ancho = 400;
  e.alto = 100;
  nucleo::ContenidoTexto t;
  t.fragmentos = std::move(fragmentos);
  t.alineacion = 2;
  e.contenido = t;
  const uint64_t id = ed.insertarElemento(e);
  ed.historial = editor::Historial();
  return id;
}

// The reference points into the document, so it is good only until slides or elements move; an id
// that is not on that slide would dereference null.
const nucleo::ContenidoTexto& texto(nucleo::Presentacion& p, uint64_t id, size_t diapositiva = 0) {
  return *p.diapositivas[diapositiva].buscarElemento(id)->texto();
}

void escribir(GarunaWidget& w, const QString& nuevo) {
  ASSERT_NE(w.editorTexto, nullptr);
  w.editorTexto->setPlainText(nuevo);
}

}  // namespace

// Changed text ends as one run with the first run's format: "Hola " at 30 pt bold and "mundo" at
// 12 pt become a single 30 pt bold run. Unchanged text keeps its runs and adds no undo step.
// Emptied text keeps an empty run, so the format survives, and a box without runs gets a default
// one.
TEST(EdicionTexto, ConfirmarReemplazaLosFragmentosPorUnoSoloSiCambio) {
  const std::vector<nucleo::Fragmento> mezcla = {fragmento("Hola ", 30, 0xFFFF0000, true),
                                                 fragmento("mundo", 12, 0xFF00FF00)};
  const struct {
    const char* nombre;
    std::vector<nucleo::Fragmento> antes;
    const char* escrito;  // null: unchanged
    std::vector<nucleo::Fragmento> despues;
    bool paso;
  } casos[] = {
      {"sin cambios", mezcla, nullptr, mezcla, false},
      {"cambio", mezcla, "Chau\nmundo", {fragmento("Chau\nmundo", 30, 0xFFFF0000, true)}, true},
      {"vacío", mezcla, "", {fragmento("", 30, 0xFFFF0000, true)}, true},
      {"sin fragmentos", {}, "nuevo", {[] {
         nucleo::Fragmento f;
         f.texto = "nuevo";
         return f;
       }()},
       true},
  };
  for (const auto& c : casos) {
    nucleo::Presentacion p;
    editor::Editor ed(&p);
    renderizador::Renderizador r;
    GarunaWidget w(&p, &ed, &r);
    w.resize(1328, 768);
    w.show();
    const uint64_t id = agregarTexto(ed, c.antes);
    w.abrirEdicionTexto(p.diapositivas[0].buscarElemento(id));
    if (c.escrito) escribir(w, QString::fromUtf8(c.escrito));
    w.confirmarEdicionTexto();
    EXPECT_EQ(w.editorTexto, nullptr);
    EXPECT_EQ(w.idEditado, 0u);
    EXPECT_EQ(texto(p, id).fragmentos, c.despues) << c.nombre;
    EXPECT_EQ(texto(p, id).alineacion, 2) << c.nombre;
    EXPECT_EQ(ed.historial.puedeDeshacer(), c.paso) << c.nombre;
    if (c.paso) {
      EXPECT_EQ(ed.historial.nombreDeshacer(), "Editar texto");
      ASSERT_TRUE(ed.deshacer());
      EXPECT_EQ(texto(p, id).fragmentos, c.antes) << c.nombre;
    }
  }
}

TEST(EdicionTexto, FuenteYLugarDelCampo) {
  nucleo::Presentacion p;
  editor::Editor ed(&p);
  renderizador::Renderizador r;
  GarunaWidget w(&p, &ed, &r);
  w.resize(320, 240);
  w.show();
  w.actualizarTransformacion();
  ASSERT_DOUBLE_EQ(w.escala, 0.2125);
  const uint64_t id = agregarTexto(ed, {fragmento("a", 18, 0xFF000000, true)});
  w.abrirEdicionTexto(p.diapositivas[0].buscarElemento(id));
  ASSERT_NE(w.editorTexto, nullptr);
  EXPECT_DOUBLE_EQ(w.editorTexto->font().pointSizeF(), 4.0) << "18 × 0.2125 is below the 4 pt floor";
  EXPECT_TRUE(w.editorTexto->font().bold());
  // Position is rounded and size truncated, plus 8 px each way: 400 × 100 at 0.2125 gives 85 + 8 =
  // 93 by 21 + 8 = 29.
  EXPECT_EQ(w.editorTexto->geometry(),
            QRect(int(std::lround(0.2125 * 100 + w.desplazamiento.x())), int(std::lround(0.2125 * 100 + w.desplazamiento.y())),
                  int(0.2125 * 400) + 8, int(0.2125 * 100) + 8));
  // Escape closes it, keeping the text and the selection.
  ed.seleccionarIds({id});
  // The typed letter makes a change, so closing adds an undo step: Escape confirms the text and
  // does not discard it.
  QTest::keyClicks(w.editorTexto, "b");
  QTest::keyClick(w.editorTexto, Qt::Key_Escape);
  EXPECT_EQ(w.editorTexto, nullptr);
  EXPECT_EQ(ed.seleccion.count(id), 1u);
  EXPECT_EQ(ed.historial.nombreDeshacer(), "Editar texto");
}

TEST(EdicionTexto, ConLaHojaDeEstilosElCampoTieneElTamanoDelTextoPorElZoom) {
  // The application's sheet gives every widget 13 px; the overlay must keep the run's size × zoom.
  qApp->setStyleSheet(interfaz::QSS_CLARO());
  nucleo::Presentacion p;
  editor::Editor ed(&p);
  renderizador::Renderizador r;
  GarunaWidget w(&p, &ed, &r);
  w.show();
  const uint64_t id = agregarTexto(ed, {fragmento("Título", 44, 0xFF000000)});
  const struct {
    int ancho, alto;
  } lienzos[] = {{320, 240}, {1300, 760}};
  for (const auto& c : lienzos) {
    w.resize(c.ancho, c.alto);
    w.actualizarTransformacion();
    w.abrirEdicionTexto(p.diapositivas[0].buscarElemento(id));
    ASSERT_NE(w.editorTexto, nullptr);
    // A style sheet reaches a widget's font when the widget is polished, so this comes before the
    // font is read.
    w.editorTexto->ensurePolished();
    // At 320 × 240 the zoom is 0.2125, as in the test above: 44 × 0.2125 = 9.35 pt, over the floor
    // of 4.
    const double puntos = std::max(4.0, 44 * w.escala);
    EXPECT_NEAR(w.editorTexto->font().pointSizeF(), puntos, 0.01) << c.ancho;
    // font() is what was asked for; QFontInfo describes the font matched to it, whose size may
    // differ a little.
    EXPECT_NEAR(QFontInfo(w.editorTexto->font()).pointSizeF(), puntos, 0.5) << c.ancho;
    EXPECT_EQ(w.editorTexto->font().family().toStdString(), "Liberation Serif") << c.ancho;
    w.confirmarEdicionTexto();
  }
  // The sheet is application-wide, so it is taken off again for later tests.
  qApp->setStyleSheet(QString());
}

TEST(EdicionTexto, LoEscritoLlegaASuDiapositivaAntesDeCadaCambio) {
  struct Caso {
    const char* nombre;
    std::function<void(VentanaPrincipal&)> accion;
    // Run after the action to reach the committed text: the slide edit's own step comes after it.
    std::function<void(VentanaPrincipal&)> luego = [](VentanaPrincipal&) {};
  };
  // Each action must commit the open text first. Deleting takes the text away with its slide and
  // undo brings it back; undo reverts the commit itself, so redo restores it; saving gets a path
  // beforehand so that it need not ask for one.
  const Caso casos[] = {
      {"elegir otra diapositiva", [](VentanaPrincipal& v) { v.panelDiapositivas->lista->setCurrentRow(1); }},
      {"nueva diapositiva", [](VentanaPrincipal& v) { v.panelDiapositivas->agregarDespuesDeActual(); }},
      {"duplicar", [](VentanaPrincipal& v) { v.panelDiapositivas->duplicarActual(); }},
      {"mover abajo", [](VentanaPrincipal& v) { v.panelDiapositivas->moverActual(1); }},
      {"eliminar", [](VentanaPrincipal& v) { v.panelDiapositivas->eliminarActual(); },
       [](VentanaPrincipal& v) { v.deshacer(); }},
      {"deshacer", [](VentanaPrincipal& v) { v.deshacer(); }, [](VentanaPrincipal& v) { v.rehacer(); }},
      {"guardar", [](VentanaPrincipal& v) {
         v.presentacion.ruta = (QDir::tempPath() + "/t.grz").toStdString();
         v.guardar();
       }},
  };
  for (const Caso& c : casos) {
    VentanaPrincipal v;
    v.presentacion.agregarDiapositiva();
    v.panelDiapositivas->refrescar();
    const uint64_t id = agregarTexto(v.editor, {fragmento("viejo", 20, 0xFF000000)});
    v.presentacion.modificado = false;
    v.vistaDiapositiva->abrirEdicionTexto(v.presentacion.diapositivas[0].buscarElemento(id));
    escribir(*v.vistaDiapositiva, "nuevo");
    c.accion(v);
    c.luego(v);
    bool encontrado = false;
    // Looked up by id on every slide, since the actions may reorder, copy or add slides.
    for (const nucleo::Diapositiva& d : v.presentacion.diapositivas)
      if (const nucleo::Elemento* e = d.buscarElemento(id); e && e->texto() && e->texto()->fragmentos[0].texto == "nuevo")
        encontrado = true;
    EXPECT_TRUE(encontrado) << c.nombre;
    v.presentacion.modificado = false;
  }
}

TEST(EdicionTexto, LoEscritoEnUnDocumentoSinCambiosSePreguntaAlCerrar) {
  VentanaPrincipal v;
  const uint64_t id = agregarTexto(v.editor, {fragmento("viejo", 20, 0xFF000000)});
  // The document now counts as unmodified, so the question can come only from the text still in
  // the overlay, which close() has to commit before it looks.
  v.presentacion.modificado = false;
  v.show();
  v.vistaDiapositiva->abrirEdicionTexto(v.presentacion.diapositivas[0].buscarElemento(id));
  escribir(*v.vistaDiapositiva, "nuevo");
  QString pregunta;
  // Set up before close(), which does not return until the box is answered. Cancel keeps the
  // window open, yet the text stays committed.
  prueba::responderCaja(QMessageBox::Cancel, &pregunta);
  EXPECT_FALSE(v.close());
  EXPECT_EQ(pregunta.toStdString(), "Hay cambios sin guardar. ¿Querés guardarlos?");
  EXPECT_EQ(texto(v.presentacion, id).fragmentos[0].texto, "nuevo");
  v.presentacion.modificado = false;
}
