/*
 * Drives the spreadsheet grid as a user would, with key, mouse and context-menu events, and checks
 * the outcome in the workbook and the selection. Nearly all the tests build a whole
 * VentanaPrincipal, prepare cells and selection through v.editor, send events to v.hoja, its
 * viewport or its open cell editor, and read back v.libro, v.editor or the window's controls. One
 * test builds the grid alone, with its own workbook, engine and editor. Rows and columns in the
 * code count from 0, while the prose and failure messages count rows from 1.
 */
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSlider>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "interfaz/ventana.h"
#include "interfaz/widget_hoja.h"

using interfaz::VentanaPrincipal;

namespace {

// The search covers all descendants of the menu bar, so entries in submenus are found too. The
// text must match in full, and the first match wins.
QAction* accionDelMenu(VentanaPrincipal& v, const QString& texto) {
  for (QAction* a : v.menuBar()->findChildren<QAction*>()) {
    if (a->text() == texto) return a;
  }
  return nullptr;
}

// Looks in the active sheet and gives null for a cell that holds nothing. Call it again after each
// edit instead of keeping the pointer, because inserting or deleting rows moves the contents.
const nucleo::Celda* celda(VentanaPrincipal& v, int fila, int col) { return v.libro.hoja(v.libro.activa).celda(fila, col); }

// Opens the grid's context menu at a cell and reports the labels it offered; nothing is chosen.
QStringList menuContextualEn(VentanaPrincipal& v, int fila, int col) {
  const QRect r = v.hoja->pintor().rectCelda(fila, col);
  QStringList etiquetas;
  // The timer is armed before the event is sent because the menu runs its own event loop inside
  // sendEvent. The label list can be captured by reference because this function is still waiting
  // there when the timer fires.
  QTimer::singleShot(50, [&etiquetas] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) etiquetas << a->text();
      }
      // Closing the menu ends its event loop and lets sendEvent return.
      menu->close();
    }
  });
  QWidget* vp = v.hoja->viewport();
  QContextMenuEvent evento(QContextMenuEvent::Mouse, r.center(), vp->mapToGlobal(r.center()));
  QApplication::sendEvent(vp, &evento);
  return etiquetas;
}

}  // namespace

TEST(WidgetHoja, InsertarFilaUsaLosExtremosDeLaSeleccion) {
  VentanaPrincipal v;
  // The selection spans indexes 1 to 4, yet one row goes in, at its upper end: "arriba" moves from
  // 1 to 2 and "abajo" from 4 to 5.
  v.editor.establecerContenido(1, 0, "arriba");
  v.editor.establecerContenido(4, 0, "abajo");
  // Anchor on row 5, active cell on row 2: the rows are taken from both ends.
  v.editor.seleccionar(4, 0);
  v.editor.extender(1, 0);
  accionDelMenu(v, "Fila arriba")->trigger();
  ASSERT_NE(celda(v, 2, 0), nullptr);
  EXPECT_EQ(celda(v, 2, 0)->entrada, "arriba") << "one row goes in before row 2";
  EXPECT_EQ(celda(v, 5, 0)->entrada, "abajo");
  // Again the active cell is the upper end. Inserting below it would push "abajo" down to 6;
  // inserting below the lower end, index 5, leaves it in place.
  v.editor.seleccionar(5, 0);
  v.editor.extender(2, 0);
  accionDelMenu(v, "Fila abajo")->trigger();
  EXPECT_EQ(celda(v, 5, 0)->entrada, "abajo") << "the row goes in after row 6";
  EXPECT_EQ(celda(v, 6, 0), nullptr);
}

TEST(WidgetHoja, TeclasDeMovimiento) {
  VentanaPrincipal v;
  v.resize(900, 600);
  v.show();
  // Six rows above the last one, 65535, so a full page would overshoot and has to stop there. The
  // anchor must follow, since Page Down without Shift does not extend.
  v.editor.seleccionar(65529, 3);
  QTest::keyClick(v.hoja, Qt::Key_PageDown);
  EXPECT_EQ(v.editor.filaActiva, 65535);
  EXPECT_EQ(v.editor.filaAncla, 65535);
  QTest::keyClick(v.hoja, Qt::Key_Home);
  EXPECT_EQ(v.editor.filaActiva, 65535);
  EXPECT_EQ(v.editor.colActiva, 0);
  // Browsing, Shift+Enter extends one row up.
  QTest::keyClick(v.hoja, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(v.editor.filaActiva, 65534);
  EXPECT_EQ(v.editor.filaAncla, 65535);
  // Ctrl+Home also resets the row, unlike plain Home above, and must scroll the view back to the
  // top.
  QTest::keyClick(v.hoja, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(v.editor.filaActiva, 0);
  EXPECT_EQ(v.editor.colActiva, 0);
  EXPECT_EQ(v.hoja->verticalScrollBar()->value(), 0);
  // Tab moves the active cell; it does not take the focus out of the grid.
  v.hoja->setFocus();
  QTest::keyClick(v.hoja, Qt::Key_Tab);
  QTest::keyClick(v.hoja, Qt::Key_Tab);
  EXPECT_EQ(v.editor.colActiva, 2);
  // Qt reports Shift+Tab as Key_Backtab, so that key is sent together with the modifier.
  QTest::keyClick(v.hoja, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(v.editor.colActiva, 1);
  EXPECT_EQ(v.editor.colAncla, 2) << "Shift+Tab extends";
  // The window's own focusWidget() is asked because it answers even when the window is not the
  // active one on the desktop.
  EXPECT_EQ(v.focusWidget(), v.hoja);
}

TEST(WidgetHoja, ShiftEnterEnElEditorGuardaYSubeSinExtender) {
  VentanaPrincipal v;
  v.show();
  v.editor.seleccionar(4, 1);
  // A character typed on the grid opens the cell editor. From then on keys go to editorDeCelda(),
  // where Shift+Enter means save and go up: row 4 becomes 3 for the anchor as well, so nothing is
  // extended.
  QTest::keyClicks(v.hoja, "7");
  ASSERT_TRUE(v.hoja->editando());
  QTest::keyClick(v.hoja->editorDeCelda(), Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_NE(celda(v, 4, 1), nullptr);
  EXPECT_EQ(celda(v, 4, 1)->numero, 7);
  EXPECT_EQ(v.editor.filaActiva, 3);
  EXPECT_EQ(v.editor.filaAncla, 3);
}

TEST(WidgetHoja, EscapeTrasEscribirNoTocaLaCelda) {
  VentanaPrincipal v;
  v.show();
  v.editor.establecerContenido(0, 0, "antes");
  // Cleared after the setup so that the last check on the flag reflects the cancelled typing
  // alone.
  v.libro.modificado = false;
  QSignalSpy modificado(v.hoja, &interfaz::WidgetHoja::libroModificado);
  // Cancelling still has to announce the end of the edit, because the window refreshes its formula
  // bar on this signal. The change signal must stay silent.
  QSignalSpy terminada(v.hoja, &interfaz::WidgetHoja::edicionTerminada);
  QTest::keyClicks(v.hoja, "x");
  QTest::keyClicks(v.hoja->editorDeCelda(), "yz");
  QTest::keyClick(v.hoja->editorDeCelda(), Qt::Key_Escape);
  EXPECT_FALSE(v.hoja->editando());
  EXPECT_EQ(celda(v, 0, 0)->entrada, "antes");
  EXPECT_EQ(modificado.count(), 0);
  EXPECT_EQ(terminada.count(), 1);
  EXPECT_FALSE(v.libro.modificado);
  EXPECT_EQ(v.entradaFormula->text().toStdString(), "antes") << "the formula bar shows the cell again";
}

TEST(WidgetHoja, ClicDerechoFueraDeLaSeleccionLaMueve) {
  VentanaPrincipal v;
  v.resize(900, 600);
  v.show();
  // The range covers rows and columns 1 to 2 with the active cell at (2, 2). The first right click
  // goes to (2, 1), inside the range but not on the active cell, so a wrongly moved selection
  // would show.
  v.editor.seleccionar(1, 1);
  v.editor.extender(2, 2);
  // Inside: the range stays, so merging is offered.
  EXPECT_TRUE(menuContextualEn(v, 2, 1).contains("Fusionar celdas"));
  EXPECT_EQ(v.editor.filaAncla, 1);
  EXPECT_EQ(v.editor.filaActiva, 2);
  EXPECT_EQ(v.editor.colActiva, 2);
  // Outside: one cell is selected there before the menu opens.
  menuContextualEn(v, 5, 4);
  EXPECT_EQ(v.editor.filaAncla, 5);
  EXPECT_EQ(v.editor.colAncla, 4);
  EXPECT_EQ(v.editor.filaActiva, 5);
  EXPECT_EQ(v.editor.colActiva, 4);
}

TEST(WidgetHoja, AsegurarVisibleSacaLaCeldaDeDebajoDeLosPaneles) {
  VentanaPrincipal v;
  v.resize(900, 600);
  v.show();
  // Freezing from here leaves rows 0 and 1 and columns 0 and 1 in the fixed panes, which makes (2,
  // 2) the first cell that scrolls.
  v.editor.seleccionar(1, 1);
  v.inmovilizarFilas();
  v.inmovilizarColumnas();
  // Scroll far away, then come back to the first scrollable cell.
  v.editor.seleccionar(300, 40);
  v.hoja->asegurarVisible();
  // Without real scrolling on both axes the position checks below would pass without proving
  // anything.
  ASSERT_GT(v.hoja->verticalScrollBar()->value(), 0);
  ASSERT_GT(v.hoja->horizontalScrollBar()->value(), 0);
  v.editor.seleccionar(2, 2);
  v.hoja->asegurarVisible();
  const auto& r = v.hoja->pintor();
  const QRect celda = r.rectCelda(2, 2);
  // The cells start 48 px in and 26 px down, past the headers, and the fixed panes come next.
  // Equality checks both sides: the cell is not hidden under the panes, and no gap is left.
  EXPECT_EQ(celda.left(), 48 + r.anchoPanelFijo());
  EXPECT_EQ(celda.top(), 26 + r.altoPanelFijo());
}

TEST(WidgetHoja, ClicEnBordeRedimensionaYEnEsquinaNoHaceNada) {
  VentanaPrincipal v;
  v.resize(900, 600);
  v.show();
  v.editor.seleccionar(3, 3);
  const auto& r = v.hoja->pintor();
  QWidget* vp = v.hoja->viewport();
  // This point is inside the 48 x 26 corner where the two headers meet, so the selection must not
  // change.
  QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(v.editor.filaActiva, 3);
  EXPECT_EQ(v.editor.colActiva, 3);
  // On column B's right grid line the border wins over the column header.
  const int borde = r.xDeCol(1) + r.anchoCol(1) - 1;
  QSignalSpy modificado(v.hoja, &interfaz::WidgetHoja::libroModificado);
  QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(borde, 10));
  EXPECT_EQ(v.editor.colActiva, 3) << "no column was selected";
  QTest::mouseMove(vp, QPoint(borde - 30, 10));
  // Column B starts 88 px wide. The first move leaves 58, and the second would go below zero, so
  // the width stops at the minimum of 20. Each move signals one change, and the release at the
  // same point adds none.
  QTest::mouseMove(vp, QPoint(borde - 200, 10));
  QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(borde - 200, 10));
  EXPECT_EQ(v.libro.hoja(0).anchoColumna(1), 20);
  EXPECT_EQ(modificado.count(), 2);
}

// Dragging a column or row border is one undo step, recorded before the drag: undo takes back the
// last resize and nothing else, never an older edit. A press on a border without a move records
// nothing.
TEST(WidgetHoja, ArrastrarUnBordeEsUnPasoDeDeshacer) {
  VentanaPrincipal v;
  v.resize(900, 600);
  v.show();
  QWidget* vp = v.hoja->viewport();
  const auto arrastrar = [&](bool columna, int linea, int distancia) {
    // The geometry is read again on each call, because an earlier drag moves the borders after it:
    // widening column 1 by 50 shifts column 2 as much.
    const auto& r = v.hoja->pintor();
    const QPoint borde = columna ? QPoint(r.xDeCol(linea) + r.anchoCol(linea) - 1, 10)
                                 : QPoint(20, r.yDeFila(linea) + r.altoFila(linea) - 1);
    const QPoint paso = columna ? QPoint(1, 0) : QPoint(0, 1);
    QTest::mousePress(vp, Qt::LeftButton, {}, borde);
    // Moves go in steps of 10 px, so a distance of 50 sends five of them and still has to count as
    // one undo step. A distance of 0 sends none, leaving a bare press and release.
    for (int d = 10; d <= distancia; d += 10) QTest::mouseMove(vp, borde + paso * d);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, borde + paso * distancia);
  };
  const nucleo::Hoja* hoja = &v.libro.hoja(0);
  QTest::keyClicks(v.hoja, "5");
  QTest::keyClick(v.hoja->editorDeCelda(), Qt::Key_Return);
  // Filled and then deleted so that an older step lies under the drags. If undoing a resize
  // reached too far back, this cell would reappear early.
  v.editor.establecerContenido(4, 0, "borrada");
  v.editor.eliminarFilas(4, 1);
  arrastrar(true, 1, 50);
  arrastrar(false, 2, 20);
  arrastrar(true, 2, 0);
  EXPECT_EQ(hoja->anchoColumna(1), 138);
  EXPECT_EQ(hoja->altoFila(2), 44);
  ASSERT_EQ(v.editor.pilaDeshacer.size(), 5u) << "edit, entry, row deletion, two drags";

  // Each entry is the state expected after one more undo: first the row height returns from 44 to
  // 24, then the width from 138 to 88, and last the deleted row comes back.
  struct Paso {
    int anchoB, altoFila3;
    bool filaBorrada;
  } pasos[] = {{138, 24, true}, {88, 24, true}, {88, 24, false}};
  for (const Paso& paso : pasos) {
    ASSERT_TRUE(v.btnDeshacer->isEnabled());
    v.btnDeshacer->click();
    // Fetched again after the undo, so the checks do not depend on the same sheet object surviving
    // it.
    hoja = &v.libro.hoja(0);
    EXPECT_EQ(hoja->anchoColumna(1), paso.anchoB);
    EXPECT_EQ(hoja->altoFila(2), paso.altoFila3);
    ASSERT_NE(celda(v, 0, 0), nullptr) << "the first edit stays";
    EXPECT_EQ(celda(v, 0, 0)->numero, 5);
    EXPECT_EQ(celda(v, 4, 0) == nullptr, paso.filaBorrada);
  }
}

TEST(WidgetHoja, EditarEnLaCeldaHabilitaDeshacerEnLaBarra) {
  VentanaPrincipal v;
  v.show();
  ASSERT_FALSE(v.btnDeshacer->isEnabled());
  QTest::keyClicks(v.hoja, "5");
  // Saving the entry emits libroModificado, which the window answers by refreshing the two
  // buttons.
  QTest::keyClick(v.hoja->editorDeCelda(), Qt::Key_Return);
  EXPECT_TRUE(v.btnDeshacer->isEnabled());
  v.btnDeshacer->click();
  EXPECT_EQ(celda(v, 0, 0), nullptr);
  EXPECT_FALSE(v.btnDeshacer->isEnabled());
  EXPECT_TRUE(v.btnRehacer->isEnabled());
  QTest::keyClicks(v.hoja, "6");
  QTest::keyClick(v.hoja->editorDeCelda(), Qt::Key_Return);
  EXPECT_FALSE(v.btnRehacer->isEnabled()) << "a new edit drops the redo list";
}

TEST(WidgetHoja, ElClicDerechoTomaLaCeldaBajoElPunteroAunConMarco) {
  // Without the application's style sheet the scroll area keeps its frame, so the viewport does
  // not start at the widget's corner.
  nucleo::Libro libro;
  // The engine and the editor keep pointers to what was declared before them. Locals are destroyed
  // in reverse order, so the grid goes first and the workbook last.
  motor_formulas::Motor motor(&libro);
  editor::Editor editor(&libro, &motor);
  interfaz::WidgetHoja hoja(libro, editor);
  hoja.resize(800, 500);
  hoja.show();
  // With no frame, widget and viewport coordinates would be the same and the test could not tell
  // them apart.
  ASSERT_GT(hoja.viewport()->pos().x(), 0);
  // The cell's very corner is used because an error of a few pixels up or left lands in a
  // neighbour; the centre would hide it.
  const QPoint esquina = hoja.pintor().rectCelda(5, 4).topLeft();
  QTimer::singleShot(50, [] {
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  QWidget* vp = hoja.viewport();
  QContextMenuEvent evento(QContextMenuEvent::Mouse, esquina, vp->mapToGlobal(esquina));
  QApplication::sendEvent(vp, &evento);
  EXPECT_EQ(editor.filaActiva, 5);
  EXPECT_EQ(editor.colActiva, 4);
}

TEST(WidgetHoja, CambiarDeHojaGuardaLoQueSeEstabaEscribiendoDondeSeEscribio) {
  VentanaPrincipal v;
  v.show();
  v.agregarHoja();
  v.pestanas->setCurrentIndex(0);
  ASSERT_EQ(v.libro.activa, 0);
  v.editor.seleccionar(4, 1);
  QTest::keyClicks(v.hoja, "h");
  QTest::keyClicks(v.hoja->editorDeCelda(), "ola");
  ASSERT_TRUE(v.hoja->editando());
  // The tab changes while the editor is open. The text must be stored at (4, 1) of sheet 0, where
  // it was typed, before sheet 1 takes over.
  v.pestanas->setCurrentIndex(1);
  EXPECT_FALSE(v.hoja->editando());
  ASSERT_NE(v.libro.hoja(0).celda(4, 1), nullptr);
  EXPECT_EQ(v.libro.hoja(0).celda(4, 1)->entrada, "hola");
  EXPECT_EQ(v.libro.hoja(1).celda(0, 0), nullptr);
  // A new sheet from the "+" button too.
  QTest::keyClicks(v.hoja, "x");
  v.agregarHoja();
  EXPECT_EQ(v.libro.hoja(1).celda(0, 0)->entrada, "x");
  EXPECT_EQ(v.libro.hoja(2).celda(0, 0), nullptr);
}

TEST(WidgetHoja, LosBotonesDeAlineacionPintanSusCuatroBarras) {
  VentanaPrincipal v;
  v.show();
  // The style sheet's 30 px minimum and maximum size the content, inside a 4 px padding and a
  // 1 px border: the buttons come out 40 x 40 and the bars follow that size.
  struct Caso {
    const char* leyenda;
    // Left edge of each bar in the 40 px button. The longest bar, 26, leaves 7 on each side. A bar
    // of 16 starts at 7, at (40 - 16) / 2 = 12, or at 33 - 16 = 17.
    int x[4];
  } casos[] = {
      {"Izquierda", {7, 7, 7, 7}},
      {"Centrar", {7, 12, 9, 11}},
      {"Derecha", {7, 17, 11, 15}},
  };
  const int largos[] = {26, 16, 22, 18};
  for (const Caso& c : casos) {
    QToolButton* boton = nullptr;
    // The toolbar buttons share one object name, so the tooltip tells them apart.
    for (QToolButton* b : v.findChildren<QToolButton*>("btn_toolbar")) {
      if (b->toolTip() == c.leyenda) boton = b;
    }
    ASSERT_NE(boton, nullptr) << c.leyenda;
    ASSERT_EQ(boton->size(), QSize(40, 40));
    const QImage img = boton->grab().toImage();
    const QColor barra = boton->palette().color(QPalette::ButtonText);
    for (int i = 0; i < 4; ++i) {
      // Bars repeat every 5 px, at 11, 16, 21 and 26. Rows y and y + 1 must be painted, and y + 3
      // falls in the gap.
      const int y = 11 + 5 * i;
      // Probes sit just inside both ends and just past the right one. For the bar at 12 with
      // length 16 they are 13, 26 and 29.
      EXPECT_EQ(img.pixelColor(c.x[i] + 1, y), barra) << c.leyenda << " bar " << i;
      EXPECT_EQ(img.pixelColor(c.x[i] + largos[i] - 2, y + 1), barra) << c.leyenda << " bar " << i;
      EXPECT_NE(img.pixelColor(c.x[i] + largos[i] + 1, y), barra) << c.leyenda << " bar " << i;
      EXPECT_NE(img.pixelColor(c.x[i] + 1, y + 3), barra) << c.leyenda << " bar " << i;
    }
  }
}

TEST(WidgetHoja, LaEntradaDeZoomDelMenuMueveElDeslizadorSinVolverALlamar) {
  VentanaPrincipal v;
  QSignalSpy cambios(v.sliderZoom, &QSlider::valueChanged);
  accionDelMenu(v, "200%")->trigger();
  EXPECT_EQ(v.hoja->zoom(), 200);
  EXPECT_EQ(v.etiquetaZoom->text().toStdString(), "200%");
  EXPECT_EQ(v.sliderZoom->value(), 200);
  // The slider moves without emitting valueChanged; otherwise its connection would call
  // establecerZoom a second time. Moving the slider itself, below, does go through that signal.
  EXPECT_EQ(cambios.count(), 0);
  v.sliderZoom->setValue(75);
  EXPECT_EQ(v.hoja->zoom(), 75);
  EXPECT_EQ(v.etiquetaZoom->text().toStdString(), "75%");
}
