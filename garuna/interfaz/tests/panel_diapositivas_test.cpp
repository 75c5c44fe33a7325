/*
 * Drives the slide column and the insert commands of a real main window, then compares the
 * document, the editor's current slide, the list rows and the undo names with expected values. The
 * tests change the model or the editor directly, bring the panel up to date, and then run one
 * panel action. The document, the editor and the list hold their own view of the same slides, so a
 * test usually checks more than one of them after an action. Two tests look at pixels instead: the
 * numbers beside the pictures and the colours of a selected picture.
 */
#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "interfaz/estilos.h"
#include "interfaz/garuna_widget.h"
#include "interfaz/panel_diapositivas.h"
#include "interfaz/ventana.h"
#include "renderizador/renderizador.h"

using interfaz::VentanaPrincipal;

namespace {

// A window whose slides are told apart by their duration: 1, 2, 3 …
void diapositivas(VentanaPrincipal& v, int n) {
  while (int(v.presentacion.diapositivas.size()) < n) v.presentacion.agregarDiapositiva();
  // Durations follow the position, so three slides read {1, 2, 3} and any later order shows which
  // slide went where.
  for (int i = 0; i < n; ++i) v.presentacion.diapositivas[size_t(i)].duracion = i + 1;
  // The slides were added straight to the model, so the list is rebuilt by hand before its rows
  // are compared.
  v.panelDiapositivas->refrescar();
  v.presentacion.modificado = false;
}

std::vector<int> duraciones(const VentanaPrincipal& v) {
  std::vector<int> d;
  for (const auto& s : v.presentacion.diapositivas) d.push_back(s.duracion);
  return d;
}

}  // namespace

// Each case starts from durations 1 to n. Deleting the last of three, for example, starts at {1,
// 2, 3} on index 2 and must leave {1, 2} on index 1.
TEST(PanelDiapositivas, EdicionesDeDiapositivas) {
  const struct {
    const char* nombre;
    int cuantas;
    uint64_t actual;
    std::function<void(interfaz::PanelDiapositivas&)> edicion;
    // Expected durations in slide order. {1, 2, 5} expects a new slide with duration 5 at the end,
    // and {1, 1, 2} expects the copy right after its source.
    std::vector<int> despues;
    uint64_t actualDespues;
    const char* paso;  // empty: refused, nothing recorded
  } casos[] = {
      {"eliminar la única", 1, 0, [](auto& p) { p.eliminarActual(); }, {1}, 0, ""},
      {"eliminar la última de tres", 3, 2, [](auto& p) { p.eliminarActual(); }, {1, 2}, 1, "Eliminar diapositiva"},
      {"eliminar la primera de tres", 3, 0, [](auto& p) { p.eliminarActual(); }, {2, 3}, 0, "Eliminar diapositiva"},
      {"subir la primera", 3, 0, [](auto& p) { p.moverActual(-1); }, {1, 2, 3}, 0, ""},
      {"bajar la última", 3, 2, [](auto& p) { p.moverActual(1); }, {1, 2, 3}, 2, ""},
      {"bajar la primera", 3, 0, [](auto& p) { p.moverActual(1); }, {2, 1, 3}, 1, "Mover diapositiva"},
      {"nueva tras la última", 2, 1, [](auto& p) { p.agregarDespuesDeActual(); }, {1, 2, 5}, 2, "Nueva diapositiva"},
      {"duplicar", 2, 0, [](auto& p) { p.duplicarActual(); }, {1, 1, 2}, 1, "Nueva diapositiva"},
  };
  // A fresh window for each case keeps one case's undo steps out of the next, which matters for
  // the refused edits that expect no step name.
  for (const auto& c : casos) {
    VentanaPrincipal v;
    diapositivas(v, c.cuantas);
    v.editor.irADiapositiva(c.actual);
    // The editor was moved directly, so the list row has to follow before the edit runs.
    v.panelDiapositivas->sincronizarSeleccion();
    // The spy is attached after the setup, so it counts the signals of the edit alone.
    QSignalSpy documento(v.panelDiapositivas, &interfaz::PanelDiapositivas::documentoCambiado);
    c.edicion(*v.panelDiapositivas);
    EXPECT_EQ(duraciones(v), c.despues) << c.nombre;
    EXPECT_EQ(v.editor.diapositivaActual, c.actualDespues) << c.nombre;
    EXPECT_EQ(v.panelDiapositivas->lista->count(), int(c.despues.size())) << c.nombre;
    EXPECT_EQ(v.panelDiapositivas->lista->currentRow(), int(c.actualDespues)) << c.nombre;
    EXPECT_EQ(v.editor.historial.nombreDeshacer(), c.paso) << c.nombre;
    EXPECT_EQ(documento.count(), *c.paso ? 1 : 0) << c.nombre;
    // A refused edit left nothing to undo, so the second half does not apply to it.
    if (!*c.paso) continue;
    // Undo and redo rebuild the list and keep the current slide in range.
    const std::vector<int> antes = duraciones(v);
    v.deshacer();
    EXPECT_EQ(v.panelDiapositivas->lista->count(), c.cuantas) << c.nombre;
    // After "nueva tras la última" the current index is 2, but undo leaves two slides. An index
    // left as it was would point past the end.
    EXPECT_LT(v.editor.diapositivaActual, uint64_t(c.cuantas)) << c.nombre;
    EXPECT_NE(v.editor.diapositiva(), nullptr) << c.nombre;
    v.rehacer();
    EXPECT_EQ(duraciones(v), antes) << c.nombre << ": redo gives the same slides";
    EXPECT_EQ(v.panelDiapositivas->lista->count(), int(antes.size())) << c.nombre;
    EXPECT_LT(v.editor.diapositivaActual, antes.size()) << c.nombre;
    v.presentacion.modificado = false;
  }
}

TEST(PanelDiapositivas, DuplicarUnGrupoDaIdsNuevosYRehacerDevuelveLaCopia) {
  VentanaPrincipal v;
  for (double x : {10.0, 300.0}) {
    nucleo::Elemento e;
    e.x = x;
    e.ancho = e.alto = 50;
    e.contenido = nucleo::ContenidoForma{};
    v.editor.insertarElemento(e);
  }
  v.editor.seleccionarTodo();
  v.editor.agruparSeleccion();
  // A copy by value: duplicating grows the vector, which may move its slides, and the source has
  // to be compared with how it was before.
  const nucleo::Diapositiva original = v.presentacion.diapositivas[0];
  v.panelDiapositivas->duplicarActual();
  ASSERT_EQ(v.presentacion.diapositivas.size(), 2u);
  EXPECT_EQ(v.presentacion.diapositivas[0], original) << "the source slide is unchanged";
  const nucleo::Diapositiva& copia = v.presentacion.diapositivas[1];
  ASSERT_EQ(copia.elementos.size(), 2u);
  ASSERT_EQ(copia.grupos.size(), 1u);
  EXPECT_NE(copia.grupos[0].id, original.grupos[0].id);
  for (size_t i = 0; i < 2; ++i) {
    // Each copied element is compared with both source ids, so ids that were merely swapped would
    // fail too.
    EXPECT_NE(copia.elementos[i].id, original.elementos[0].id);
    EXPECT_NE(copia.elementos[i].id, original.elementos[1].id);
    // The elements must point at the group of their own slide; keeping the old group id would tie
    // them to a group the copy does not have.
    EXPECT_EQ(copia.elementos[i].grupo, copia.grupos[0].id);
  }
  // `copia` refers into the vector and dies when undo removes the slide, so the copy's contents
  // are kept by value first.
  const nucleo::Diapositiva guardada = copia;
  v.deshacer();
  EXPECT_EQ(v.presentacion.diapositivas.size(), 1u);
  v.rehacer();
  ASSERT_EQ(v.presentacion.diapositivas.size(), 2u);
  EXPECT_EQ(v.presentacion.diapositivas[1], guardada) << "redo brings the copy back, not an empty slide";
  v.presentacion.modificado = false;
}

// Deleting the first of three leaves the current index at 0, with another slide now under it. The
// selection must be cleared even though the index did not change, or it would name an element of
// the deleted slide.
TEST(PanelDiapositivas, EliminarUnaDiapositivaQueNoEsLaUltimaLimpiaLaSeleccion) {
  VentanaPrincipal v;
  diapositivas(v, 3);
  nucleo::Elemento e;
  e.ancho = e.alto = 50;
  e.contenido = nucleo::ContenidoForma{};
  v.editor.insertarElemento(e);
  ASSERT_FALSE(v.editor.seleccion.empty());
  v.panelDiapositivas->eliminarActual();
  EXPECT_TRUE(v.editor.seleccion.empty());
  EXPECT_EQ(v.editor.rectSeleccion().ancho, 0);
  v.presentacion.modificado = false;
}

TEST(PanelDiapositivas, ReconstruirNoEligeYLasFlechasRecorren) {
  VentanaPrincipal v;
  diapositivas(v, 3);
  v.editor.irADiapositiva(1);
  // Rebuilding sets the current row by program, and that must not look like the user choosing a
  // slide.
  QSignalSpy elegida(v.panelDiapositivas, &interfaz::PanelDiapositivas::diapositivaElegida);
  v.panelDiapositivas->refrescar();
  EXPECT_EQ(elegida.count(), 0);
  EXPECT_EQ(v.panelDiapositivas->lista->currentRow(), 1);
  v.show();
  v.panelDiapositivas->lista->setFocus();
  QTest::keyClick(v.panelDiapositivas->lista, Qt::Key_Down);
  EXPECT_EQ(v.editor.diapositivaActual, 2u);
  QTest::keyClick(v.panelDiapositivas->lista, Qt::Key_Up);
  // From row 2, two presses up lead to row 0.
  QTest::keyClick(v.panelDiapositivas->lista, Qt::Key_Up);
  EXPECT_EQ(v.editor.diapositivaActual, 0u);
}

// The picture is 148 px wide and its height is truncated: 148 × 9 / 16 = 83.25 gives 83, 148 × 3 /
// 4 gives 111, and 148 × 16 / 9 = 263.1 gives 263.
TEST(PanelDiapositivas, MiniaturasSegunElAspecto) {
  const struct {
    uint8_t aspecto;
    int alto;
  } casos[] = {{0, 83}, {1, 111}, {2, 263}};
  for (const auto& c : casos) {
    VentanaPrincipal v;
    v.presentacion.aspecto = c.aspecto;
    // With no sizes at all, `value(0)` gives an invalid size, so an empty icon fails the
    // comparison instead of reading past the list.
    const QSize tam = v.panelDiapositivas->miniatura(0).availableSizes().value(0);
    EXPECT_EQ(tam, QSize(148, c.alto));
  }
}

TEST(PanelDiapositivas, LosNumerosDeDosCifrasSeLeenEnteros) {
  // 60 slides, the last one current, scrolled to the end, at the column's narrowest and widest and with the style sheet:
  // the ink of each number beside its picture is as wide as the number itself, and within the list.
  qApp->setStyleSheet(interfaz::QSS_OSCURO());
  nucleo::Presentacion p;
  while (p.diapositivas.size() < 60) p.agregarDiapositiva();
  editor::Editor ed(&p);
  ed.irADiapositiva(59);
  renderizador::Renderizador r;
  r.inicializar();
  interfaz::PanelDiapositivas panel(&p, &ed, &r);
  panel.show();
  for (int ancho : {150, 190, 240}) {
    panel.resize(ancho, 480);
    panel.refrescar();
    QListWidget* lista = panel.lista;
    lista->scrollToBottom();
    // Layout and scrolling have to settle before the picture is taken.
    QApplication::processEvents();
    const QImage foto = lista->viewport()->grab().toImage();
    const QFontMetrics fm(lista->font());
    int vistas = 0;
    for (int i = 0; i < lista->count(); ++i) {
      const QRect fila = lista->visualItemRect(lista->item(i));
      // A row cut by the edge of the viewport would show only part of its number, so only whole
      // rows are measured.
      if (fila.top() < 0 || fila.bottom() >= foto.height()) continue;
      ++vistas;
      EXPECT_LE(fila.right(), foto.width()) << ancho << " px, slide " << i + 1;
      // Columns right of the picture holding ink, against the row's background at its right end.
      const QColor fondo = foto.pixelColor(std::min(fila.right(), foto.width() - 1) - 1, fila.top() + 2);
      int primera = -1, ultima = -1;
      for (int x = fila.left() + lista->iconSize().width() + 8; x < std::min(fila.right(), foto.width()); ++x) {
        for (int y = fila.top(); y <= fila.bottom(); ++y) {
          const QColor c = foto.pixelColor(x, y);
          // Ink is a pixel whose three channel differences add up to more than 120; fainter shades
          // are taken as background.
          if (std::abs(c.red() - fondo.red()) + std::abs(c.green() - fondo.green()) + std::abs(c.blue() - fondo.blue()) > 120) {
            if (primera < 0) primera = x;
            ultima = x;
            // One ink pixel is enough for a column.
            break;
          }
        }
      }
      // Both ends count: ink from column 160 to column 171 is 12 px wide. A row without ink gives
      // 0 and fails against the width of its text.
      const int tinta = primera < 0 ? 0 : ultima - primera + 1;
      EXPECT_NEAR(tinta, fm.boundingRect(lista->item(i)->text()).width(), 3) << ancho << " px, slide " << i + 1;
    }
    // Without this, a list showing no whole row would pass with nothing measured.
    EXPECT_GE(vistas, 2) << ancho;
  }
  // The style sheet belongs to the application, so it is taken off again for whatever runs next.
  qApp->setStyleSheet(QString());
}

TEST(PanelDiapositivas, LaDiapositivaElegidaConservaSusColores) {
  VentanaPrincipal v;
  const QIcon icono = v.panelDiapositivas->miniatura(0);
  const QSize tam = icono.availableSizes().value(0);
  const QImage normal = icono.pixmap(tam, QIcon::Normal).toImage();
  // Qt tints a pixmap for the selected mode when the icon brings none of its own, which would
  // change the slide's colours.
  const QImage elegida = icono.pixmap(tam, QIcon::Selected).toImage();
  EXPECT_EQ(elegida.pixel(tam.width() - 3, tam.height() - 3), 0xFFFFFFFFu) << "a white slide stays white";
  EXPECT_EQ(normal.pixel(tam.width() - 3, tam.height() - 3), elegida.pixel(tam.width() - 3, tam.height() - 3));
}

TEST(Insertar, TextosFormasYDemo) {
  // The boxes are centred across the slide: 256 + 768 + 256 = 1280, 144 + 432 + 144 = 720, and for
  // the star 417.5 + 189 + 417.5 = 1024.
  const struct {
    uint8_t aspecto;
    int rol;  // -1: a shape
    double x, y, ancho, alto;
  } casos[] = {
      {0, 0, 256, 57.6, 768, 44 * 4.0 / 3 * 1.6},
      {0, 4, 256, 340.8, 768, 38.4},
      {2, 0, 144, 102.4, 432, 44 * 4.0 / 3 * 1.6},
      {1, -1, 417.5, 289.5, 189, 189},
  };
  for (const auto& c : casos) {
    VentanaPrincipal v;
    v.presentacion.aspecto = c.aspecto;
    if (c.rol >= 0) v.insertarTexto(nucleo::RolTexto(c.rol));
    else v.insertarForma(nucleo::TipoForma::Estrella);
    ASSERT_EQ(v.presentacion.diapositivas[0].elementos.size(), 1u);
    const nucleo::Elemento& e = v.presentacion.diapositivas[0].elementos[0];
    EXPECT_DOUBLE_EQ(e.x, c.x);
    EXPECT_NEAR(e.y, c.y, 1e-9);
    EXPECT_DOUBLE_EQ(e.ancho, c.ancho);
    EXPECT_NEAR(e.alto, c.alto, 1e-9);
    EXPECT_EQ(v.editor.historial.nombreDeshacer(), "Insertar elemento");
    // The new element is left as the selection, so it can be moved or edited at once.
    EXPECT_EQ(v.editor.seleccion.count(e.id), 1u);
    EXPECT_EQ(v.btnDeshacer->toolTip().toStdString(), "Deshacer: Insertar elemento");
    v.presentacion.modificado = false;
  }
  VentanaPrincipal v;
  v.cargarDemo();
  const nucleo::Diapositiva& d = v.presentacion.diapositivas[0];
  ASSERT_EQ(d.elementos.size(), 3u);
  EXPECT_EQ(d.elementos[0].texto()->fragmentos[0].texto, "Título");
  EXPECT_EQ(d.elementos[1].texto()->fragmentos[0].texto, "Escribí tu texto acá");
  EXPECT_EQ(d.elementos[2].forma()->tipo, nucleo::TipoForma::Estrella);
  // Unlike a single insertion, the demo leaves nothing selected, yet it counts as a change to the
  // document.
  EXPECT_TRUE(v.editor.seleccion.empty());
  EXPECT_TRUE(v.presentacion.modificado);
  v.presentacion.modificado = false;
}
