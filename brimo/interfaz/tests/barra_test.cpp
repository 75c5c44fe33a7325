/*
 * Drives a real main window and its toolbar widgets, then checks the document, the controls and
 * painted pixels. Most tests follow one path: edit through v.editor, let the window refresh or
 * emit the view's cursor signal by hand, operate a control, and read the result from v.documento
 * or from the control itself. Steps within a test share one window and build on each other, so
 * their order matters. The painting tests render single widgets into images and judge them by
 * sampled pixels or by ranges, which leaves room for antialiasing.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "interfaz/btn_barra.h"
#include "interfaz/paleta_colores.h"
#include "interfaz/tests/soporte.h"
#include "interfaz/ventana.h"
#include "interfaz/widget_documento.h"

namespace {

using interfaz::BtnBarra;
using interfaz::VentanaPrincipal;

// The toolbar button whose caption is `etiqueta` (the table popup's buttons included).
QToolButton* boton(VentanaPrincipal& v, const QString& etiqueta) {
  // A caption and its button are tied only by a common parent widget, so the search goes from the
  // label up to the parent and down to the button. An unknown caption gives nullptr, which most
  // callers dereference without a check.
  for (QLabel* l : v.findChildren<QLabel*>(QStringLiteral("lbl_toolbar")))
    if (l->text() == etiqueta)
      if (auto* b = l->parentWidget()->findChild<QToolButton*>(QStringLiteral("btn_toolbar"))) return b;
  return nullptr;
}

// Looks in the first section only. std::get throws if the node at that index is not a paragraph,
// so a test that asks for the wrong node fails instead of reading something else.
const nucleo::Parrafo& parrafo(VentanaPrincipal& v, size_t nodo = 0) {
  return std::get<nucleo::Parrafo>(v.documento.secciones[0].nodos[nodo]);
}

// Reads the first fragment alone, so it speaks for the whole paragraph only when a command was
// applied to all its text; at(0) throws on a paragraph without fragments.
const nucleo::Formato& formato(VentanaPrincipal& v) { return parrafo(v).fragmentos.at(0).formato; }

// Changing the index from code does not make QComboBox emit activated, which it keeps for choices
// by the user, so the signal is emitted by hand to act out a real choice.
void elegir(QComboBox* c, int i) {
  c->setCurrentIndex(i);
  emit c->activated(i);
}

// Every button of the toolbar reaches its command: its state at start, and what one click does
// to a selected word.
TEST(Barra, CadaBotonLlegaASuComando) {
  // Each row gives a caption, whether the button starts enabled, whether it can be checked, and a
  // predicate on the window after one click. A null predicate means that only the first two states
  // are tested.
  struct Caso {
    const char* etiqueta;
    bool habilitado;
    bool marcable;
    std::function<bool(VentanaPrincipal&)> efecto;
  } casos[] = {
      {"Negrita", true, true, [](VentanaPrincipal& v) { return formato(v).negrita; }},
      {"Cursiva", true, true, [](VentanaPrincipal& v) { return formato(v).cursiva; }},
      {"Subrayado", true, true, [](VentanaPrincipal& v) { return formato(v).subrayado; }},
      {"Tachado", true, true, [](VentanaPrincipal& v) { return formato(v).tachado; }},
      {"Subíndice", true, true, [](VentanaPrincipal& v) { return formato(v).posicion == 1; }},
      {"Superíndice", true, true, [](VentanaPrincipal& v) { return formato(v).posicion == 2; }},
      {"Centrar", true, true,
       [](VentanaPrincipal& v) { return parrafo(v).alineacion == nucleo::AlineacionParrafo::Centro; }},
      {"Justificar", true, true,
       [](VentanaPrincipal& v) { return parrafo(v).alineacion == nucleo::AlineacionParrafo::Justificado; }},
      {"Sangría", true, true,
       [](VentanaPrincipal& v) {
         // One centimetre is 28.346457 points. The slot is tested with isHidden because this
         // window is never shown, and isVisible would be false for everything inside it.
         return std::fabs(parrafo(v).sangriaPrimera - 28.346457f) < 1e-3f && !v.slotSangria->isHidden();
       }},
      {"Agrandar", true, false, [](VentanaPrincipal& v) { return formato(v).tamano == 14.0f; }},
      {"Achicar", true, false, [](VentanaPrincipal& v) { return formato(v).tamano == 11.0f; }},
      {"Encabezado", true, false, [](VentanaPrincipal& v) { return v.documento.secciones[0].conEncabezadoPie; }},
      {"Numerar", true, false, [](VentanaPrincipal& v) { return v.documento.secciones[0].numeroPagina; }},
      {"Deshacer", true, false, [](VentanaPrincipal& v) { return texto(v.documento).empty(); }},
      {"Pintar celda", false, false, nullptr},
      {"Tabla ▾", false, false, nullptr},
      {"Alinear arriba", false, true, nullptr},
      {"Suma", false, false, nullptr},
  };
  // Each case gets a window of its own, so no effect leaks into the next: "Subíndice" and
  // "Superíndice", for instance, write different values to the same field, and "Agrandar" and
  // "Achicar" must start from the same size.
  for (const Caso& c : casos) {
    const std::string nombre = c.etiqueta;
    VentanaPrincipal v;
    v.editor.insertarTexto("hola mundo");
    // Selecting everything makes the format commands act on the existing words; formato then finds
    // the result in the first fragment.
    v.editor.seleccionarTodo();
    v.refrescarDocumento();
    QToolButton* b = boton(v, QString::fromUtf8(c.etiqueta));
    ASSERT_NE(b, nullptr) << nombre;
    EXPECT_EQ(b->isEnabled(), c.habilitado) << nombre;
    EXPECT_EQ(b->isCheckable(), c.marcable) << nombre;
    // Calling an empty std::function would throw. The rows without a predicate are the ones
    // expected to be disabled in plain text, where a click would do nothing.
    if (!c.efecto) continue;
    // click() toggles a checkable button and emits its signals as a mouse click would, so the
    // connection to the command is tested as well.
    b->click();
    EXPECT_TRUE(c.efecto(v)) << nombre;
    // The display shows what the document now holds.
    if (c.marcable) EXPECT_TRUE(b->isChecked()) << nombre;
    v.documento.modificado = false;
  }
}

// One window serves the whole test, and each choice starts from what the previous one left behind.
TEST(Barra, LosCombosLleganASusComandos) {
  VentanaPrincipal v;
  v.editor.insertarTexto("hola mundo");
  v.editor.seleccionarTodo();
  v.refrescarDocumento();
  // The combos show decimals with a comma, so the expected texts do too.
  EXPECT_EQ(v.comboInterlineado->currentText(), QStringLiteral("1,15"));
  EXPECT_EQ(v.comboSangria->currentText(), QStringLiteral("1 cm"));
  EXPECT_EQ(v.comboHistorial->currentText(), QStringLiteral("(sin acciones)"));

  elegir(v.comboCaso, 1);
  EXPECT_EQ(texto(v.documento), "HOLA MUNDO");
  // After the choice the case combo is back on its first entry: it works as a menu of commands and
  // does not display the state of the text.
  EXPECT_EQ(v.comboCaso->currentIndex(), 0);
  // Comparing the number of undo steps also catches a command that leaves the text alone but still
  // records an entry.
  const int pasos = pasosDeshacer(v.editor);
  elegir(v.comboCaso, 0);  // "Como está" changes nothing
  EXPECT_EQ(pasosDeshacer(v.editor), pasos);

  elegir(v.comboInterlineado, 3);
  EXPECT_FLOAT_EQ(parrafo(v).interlineado, 2.0f);
  EXPECT_EQ(v.comboInterlineado->currentText(), QStringLiteral("2"));

  // Another indent size while "Sangría" is off applies nothing; on, it applies the size.
  elegir(v.comboSangria, 3);
  EXPECT_EQ(parrafo(v).sangriaPrimera, 0.0f);
  // Switching the indent on applies the size picked while it was off: entry 3 is 2 cm, or about
  // 56.69 points.
  v.btnSangria->click();
  EXPECT_NEAR(parrafo(v).sangriaPrimera, 2 * 28.346457f, 1e-3f);
  // With the indent on, a new choice takes effect at once: entry 0 is half a centimetre, about
  // 14.17 points.
  elegir(v.comboSangria, 0);
  EXPECT_NEAR(parrafo(v).sangriaPrimera, 0.5f * 28.346457f, 1e-3f);
  // The second click switches the indent off, which sets it to 0 and hides the size combo's slot
  // again.
  v.btnSangria->click();
  EXPECT_EQ(parrafo(v).sangriaPrimera, 0.0f);
  EXPECT_FALSE(!v.slotSangria->isHidden());

  // This needs "Georgia" in the list; for a missing entry findText returns -1, which would select
  // nothing.
  elegir(v.comboFuente, v.comboFuente->findText("Georgia"));
  EXPECT_EQ(formato(v).fuente, "Georgia");

  // The colour popups: white is no highlight, but white text stays white.
  auto color = [&](const char* etiqueta, QColor c) {
    // The popup is never opened: the palette is looked up in the button's menu and its signal is
    // emitted directly, so this tests the handling of a colour and not the hit test.
    emit boton(v, QString::fromUtf8(etiqueta))->menu()->findChild<interfaz::PaletaColores*>()->colorElegido(c);
  };
  // Colours are stored as 0xAARRGGBB with full opacity, hence the leading FF; a stored 0 means no
  // highlight at all.
  color("Resaltado", QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(formato(v).resaltado, 0xFF123456u);
  color("Resaltado", Qt::white);
  EXPECT_EQ(formato(v).resaltado, 0u);
  color("Color de letra", Qt::white);
  EXPECT_EQ(formato(v).color, 0xFFFFFFFFu);

  // Only the style buttons carry a font of their own.
  EXPECT_TRUE(v.btnNegrita->font().bold());
  // Qt sets WA_SetFont when a widget is given a font explicitly, so it tells a font of the
  // button's own from one it inherits.
  EXPECT_TRUE(v.btnNegrita->testAttribute(Qt::WA_SetFont));
  EXPECT_TRUE(v.btnCursiva->font().italic());
  EXPECT_TRUE(v.btnSubrayado->font().underline());
  EXPECT_FALSE(v.btnTachado->testAttribute(Qt::WA_SetFont));
  // And they keep it once the theme's style sheet has been applied to them.
  v.btnNegrita->ensurePolished();
  // ensurePolished makes Qt apply the style sheet now, without showing the window; a font rule in
  // the sheet could override the bold or italic set before.
  v.btnCursiva->ensurePolished();
  EXPECT_TRUE(v.btnNegrita->font().bold());
  EXPECT_TRUE(v.btnCursiva->font().italic());
  v.documento.modificado = false;
}

// The controls show the format at the caret as it moves: paragraph, characters, table cell.
TEST(Barra, LaPresentacionSigueAlCursor) {
  VentanaPrincipal v;
  v.editor.insertarTexto("uno");
  v.editor.insertarParrafo();
  // Both attributes are switched on between the two texts, so the cases expect them at "dos" and
  // not at "uno". The alignment, spacing and indent that follow act on the second paragraph, where
  // the caret still is.
  v.editor.alternarNegrita();
  v.editor.alternarTachado();
  v.editor.insertarTexto("dos");
  v.editor.aplicarAlineacion(nucleo::AlineacionParrafo::Derecha);
  v.editor.aplicarInterlineado(1.3f);
  v.editor.aplicarSangriaPrimera(0.6f);
  v.editor.insertarParrafo();
  v.editor.insertarTabla(2, 2);
  struct Caso {
    editor::PosicionTexto donde;
    bool negrita, tachado;
    int alineacion;
    bool sangria;
    const char* interlineado;
    bool tabla;
  } casos[] = {
      {{0, 0, 1}, false, false, 0, false, "1,15", false},
      // 1.3 is not listed: the combo keeps its item.
      {{0, 1, 1}, true, true, 2, true, "1,15", false},
      {{0, 0, 2}, false, false, 0, false, "1,15", false},
  };
  // The first and third cases are both in "uno", before and after the formatted paragraph, which
  // proves that the controls switch off again as well as on.
  for (const Caso& c : casos) {
    v.editor.colocarCursor(c.donde, false);
    // The caret was moved through the editor and not the view, so the signal is emitted by hand
    // before the controls are read.
    emit v.vista->cursorMovido();
    EXPECT_EQ(v.btnNegrita->isChecked(), c.negrita) << c.donde.nodo;
    EXPECT_EQ(v.btnTachado->isChecked(), c.tachado) << c.donde.nodo;
    // Checks all four buttons and not just the expected one, so a second button left checked would
    // fail.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v.botonesAlineacion[i]->isChecked(), i == c.alineacion) << c.donde.nodo;
    EXPECT_EQ(v.btnSangria->isChecked(), c.sangria) << c.donde.nodo;
    EXPECT_EQ(v.comboInterlineado->currentText(), QString::fromUtf8(c.interlineado)) << c.donde.nodo;
    for (QToolButton* b : v.botonesTabla) EXPECT_EQ(b->isEnabled(), c.tabla) << c.donde.nodo;
  }
  // Into a cell: the table buttons wake up and the cell's vertical alignment is checked.
  int tabla = -1;
  // The table's index is searched for and not assumed, as the insertion may leave paragraphs
  // around it; -1 stops the test at the assertion below.
  for (size_t i = 0; i < v.documento.secciones[0].nodos.size(); ++i)
    if (std::holds_alternative<nucleo::NodoTabla>(v.documento.secciones[0].nodos[i])) tabla = int(i);
  ASSERT_GE(tabla, 0);
  v.editor.colocarCursor({0, tabla, 0, 1, 1}, false);
  emit v.vista->cursorMovido();
  for (QToolButton* b : v.botonesTabla) EXPECT_TRUE(b->isEnabled());
  EXPECT_TRUE(v.botonesAlineacionV[0]->isChecked());
  // The click has to reach the cell in the document and also move the check mark from the first
  // button to the third.
  boton(v, QStringLiteral("Alinear abajo"))->click();
  EXPECT_EQ(v.editor.celdaActual()->alineacionV, nucleo::AlineacionCeldaV::Abajo);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v.botonesAlineacionV[i]->isChecked(), i == 2);
  // "Suma" with no cell selection changes nothing.
  const int pasos = pasosDeshacer(v.editor);
  boton(v, QStringLiteral("Suma"))->click();
  EXPECT_EQ(pasosDeshacer(v.editor), pasos);
  // Back in plain text no vertical alignment applies, so all of these buttons must be unchecked,
  // unlike the horizontal ones, of which one is checked in each case above.
  v.editor.colocarCursor({0, 0, 0}, false);
  emit v.vista->cursorMovido();
  for (QToolButton* b : v.botonesAlineacionV) EXPECT_FALSE(b->isChecked());
  v.documento.modificado = false;
}

// On a 1024 × 600 netbook screen every toolbar control can be reached by scrolling the groups, with
// Barra 2 and without, and the window and its status bar stay within the screen's width.
TEST(Barra, EnUnaPantallaDe1024TodosLosBotonesSeAlcanzan) {
  VentanaPrincipal v;
  v.resize(1024, 600);
  v.show();
  QApplication::processEvents();
  auto* desplazable = v.barra1->findChild<QScrollArea*>(QStringLiteral("barra_desplazable"));
  ASSERT_NE(desplazable, nullptr);
  // The third pass repeats the first after the second rows were open, to show that closing them
  // restores a layout that fits.
  for (bool barra2 : {false, true, false}) {
    SCOPED_TRACE(barra2 ? "con Barra 2" : "sin Barra 2");
    // Clicks only when the state differs, since a click toggles.
    if (v.btnBarra2->isChecked() != barra2) v.btnBarra2->click();
    QApplication::processEvents();
    EXPECT_LE(v.width(), 1024);
    // The minimum size hint matters as well as the current width: a layout that needs more than
    // 1024 pixels would push the window wider than the requested size.
    EXPECT_LE(v.minimumSizeHint().width(), 1024);
    const QRect ventana = v.rect();
    // The toolbar never hides groups behind its extension button.
    for (QToolButton* ext : v.barra1->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
      EXPECT_FALSE(ext->isVisible());
    int controles = 0;
    for (QWidget* w : desplazable->widget()->findChildren<QWidget*>()) {
      if (!qobject_cast<QToolButton*>(w) && !qobject_cast<QComboBox*>(w)) continue;
      // isVisibleTo asks whether the control would show if the scrolled widget did, so a control
      // that is merely scrolled out of view is still tested.
      if (!w->isVisibleTo(desplazable->widget())) continue;  // a hidden second row
      ++controles;
      // Scrolls with no margin. Both rectangles below are measured afterwards, in window
      // coordinates, because scrolling moves the control.
      desplazable->ensureWidgetVisible(w, 0, 0);
      const QRect r(w->mapTo(&v, QPoint(0, 0)), w->size());
      const QRect vista(desplazable->viewport()->mapTo(&v, QPoint(0, 0)), desplazable->viewport()->size());
      // The control must lie completely inside the viewport and the window; the viewport alone
      // would prove nothing if it stuck out of the window itself.
      EXPECT_TRUE(ventana.contains(r) && vista.contains(r)) << w->objectName().toStdString() << " "
                                                             << w->toolTip().toStdString() << " " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                                              << " in " << vista.x() << "," << vista.y() << " " << vista.width() << "x" << vista.height();
    }
    // Guards against an empty pass: if the lookup found few or no controls, the loop above would
    // succeed without testing anything.
    EXPECT_GT(controles, barra2 ? 25 : 15);
    // These controls are outside the scroll area, so they have to fit without any scrolling. The
    // casts give the list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(v.btnModo), static_cast<QWidget*>(v.etiquetaEstado), static_cast<QWidget*>(v.btnBarra2)}) {
      ASSERT_TRUE(w->isVisible());
      EXPECT_TRUE(ventana.contains(QRect(w->mapTo(&v, QPoint(0, 0)), w->size()))) << w->objectName().toStdString();
    }
  }
}

// The switch and the Ver entry show the second rows together and keep each other in step.
TEST(Barra, LaBarra2SeMuestraDesdeElInterruptorYDesdeElMenu) {
  VentanaPrincipal v;
  v.resize(1800, 900);
  v.show();
  QApplication::processEvents();
  // Counts rows and separators that are not hidden themselves, whatever their parents' state; the
  // open toolbar has 12 of them in total.
  auto filas = [&] {
    int visibles = 0;
    for (auto* w : v.barra1->findChildren<QWidget*>(QStringLiteral("fila_btns2"))) visibles += !w->isHidden();
    for (auto* w : v.barra1->findChildren<QWidget*>(QStringLiteral("sep_barra2"))) visibles += !w->isHidden();
    return visibles;
  };
  EXPECT_EQ(filas(), 0);
  EXPECT_EQ(v.btnBarra2->text(), QStringLiteral("▾ Más"));
  // Checked beforehand to show that opening and closing the second rows leaves a button's state
  // alone; setChecked does not emit clicked.
  v.btnTachado->setChecked(true);
  v.btnBarra2->click();
  EXPECT_EQ(filas(), 12);
  EXPECT_TRUE(v.accionBarra2->isChecked());
  EXPECT_EQ(v.btnBarra2->text(), QStringLiteral("▴ Menos"));
  QApplication::processEvents();
  // The toolbar scrolls instead of widening the window past a netbook's screen.
  EXPECT_LE(v.minimumSizeHint().width(), 1024);
  // The first change came from the switch and had to reach the menu entry; this one goes the other
  // way round.
  v.accionBarra2->trigger();
  EXPECT_EQ(filas(), 0);
  EXPECT_FALSE(v.btnBarra2->isChecked());
  EXPECT_EQ(v.btnBarra2->text(), QStringLiteral("▾ Más"));
  EXPECT_TRUE(v.btnTachado->isChecked());

  // The context menu offers both switches with their check marks.
  QStringList entradas;
  // The timer is queued before the menu is requested and must fire while that request is being
  // handled, inside the menu's own event loop. Closing the menu lets the request return; by then
  // the entries have been collected.
  QTimer::singleShot(0, [&] {
    if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      // A check mark is appended to checked entries, so one list comparison covers texts, order
      // and states.
      for (QAction* a : m->actions()) entradas << a->text() + (a->isChecked() ? "✓" : "");
      m->close();
    }
  });
  emit v.barra1->customContextMenuRequested({5, 5});
  EXPECT_EQ(entradas, (QStringList{"Mostrar barra 2", "Mostrar regla✓"}));
}

TEST(Barra, LaMemoriaSeEnciendeConTextoEnElPortapapeles) {
  VentanaPrincipal v;
  QApplication::clipboard()->setText(QStringLiteral("algo"));
  // Clipboard changes may arrive through the event loop, so pending events are handled before the
  // controls are read. The test overwrites the clipboard of the session it runs in.
  QApplication::processEvents();
  EXPECT_TRUE(v.btnPegar->isEnabled());
  EXPECT_TRUE(v.headerMemoria->property("encendido").toBool());
  EXPECT_EQ(v.headerMemoria->text(), QStringLiteral("MEMORIA"));
  QApplication::clipboard()->clear();
  QApplication::processEvents();
  EXPECT_FALSE(v.btnPegar->isEnabled());
  EXPECT_FALSE(v.headerMemoria->property("encendido").toBool());
}

// Painting: a 30 × 30 button on a light background with black ink.
QImage pintar(BtnBarra::Icono icono, bool marcado = false, const QString& glifo = QString()) {
  BtnBarra b;
  b.icono = icono;
  b.setText(glifo);
  b.setCheckable(true);
  b.setChecked(marcado);
  b.setFixedSize(30, 30);
  // Background and ink are fixed in both the style sheet and the palette, so the image does not
  // depend on the application's theme whichever of the two the painting reads.
  b.setStyleSheet(QStringLiteral("QToolButton { background: #FFFFFF; color: #000000; border: none; }"));
  QPalette p = b.palette();
  p.setColor(QPalette::Button, Qt::white);
  p.setColor(QPalette::ButtonText, Qt::black);
  b.setPalette(p);
  b.ensurePolished();
  // grab() renders the widget without showing it. RGB32 drops transparency, so images can be
  // compared pixel by pixel.
  return b.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The first and last inked column of row y, or {-1, -1}.
std::pair<int, int> tinta(const QImage& im, int y) {
  // Only pixels darker than mid-grey count, which leaves out the pale edges of antialiasing; z
  // ends on the last such pixel even if there are gaps between.
  int a = -1, z = -1;
  for (int x = 0; x < im.width(); ++x)
    if (qGray(im.pixel(x, y)) < 128) {
      if (a < 0) a = x;
      z = x;
    }
  return {a, z};
}

// Each case lists the first column and the length of four bars. Right-aligned bars end together:
// the first runs from 7 for 16 pixels and the second from 13 for 10, and both end at column 22.
TEST(BtnBarra, LasBarrasDeAlineacionYSangria) {
  struct Caso {
    BtnBarra::Icono icono;
    int desde[4];
    int largo[4];
  } casos[] = {
      {BtnBarra::AlinIzquierda, {7, 7, 7, 7}, {16, 10, 14, 11}},
      {BtnBarra::AlinDerecha, {7, 13, 9, 12}, {16, 10, 14, 11}},
      {BtnBarra::AlinJustificado, {7, 7, 7, 7}, {16, 16, 16, 7}},
      {BtnBarra::AlinCentro, {7, 10, 8, 9}, {16, 10, 14, 11}},
      {BtnBarra::SangriaPrimera, {16, 7, 7, 7}, {7, 16, 16, 16}},
  };
  for (const Caso& c : casos) {
    const QImage im = pintar(c.icono);
    for (int k = 0; k < 4; ++k) {
      // The bars lie on rows 6, 11, 16 and 21, and the row three below each has to be blank, which
      // shows that they are separate bars.
      const int y = 6 + 5 * k;
      const auto [a, z] = tinta(im, y);
      // One pixel of tolerance absorbs the rounding of antialiased ends.
      EXPECT_NEAR(a, c.desde[k], 1) << c.icono << " bar " << k;
      EXPECT_NEAR(z - a + 1, c.largo[k], 1) << c.icono << " bar " << k;
      EXPECT_EQ(tinta(im, y + 3).first, -1) << c.icono << " gap " << k;
    }
  }
}

TEST(BtnBarra, ContornoMarcadoYArcoirisDelColor) {
  // Counts pixels near the outline's lilac: (208, 170, 255) qualifies, while white fails on its
  // green of 255 and black on its red and blue. A range is used since antialiasing mixes the
  // colour with the background.
  auto lila = [](const QImage& im) {
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x) {
        const QColor c = im.pixelColor(x, y);
        n += c.red() > 180 && c.blue() > 230 && c.green() > 140 && c.green() < 200;
      }
    return n;
  };
  EXPECT_GT(lila(pintar(BtnBarra::SinIcono, true, QStringLiteral("N"))), 20);
  EXPECT_EQ(lila(pintar(BtnBarra::SinIcono, false, QStringLiteral("N"))), 0);
  // An unknown icon paints like a plain button.
  EXPECT_EQ(pintar(BtnBarra::Icono(42)), pintar(BtnBarra::SinIcono));

  // On a light background the "A" runs from red to blue.
  const QImage a = pintar(BtnBarra::ColorTexto);
  // High saturation separates coloured ink from black, white and grey. Columns are visited from
  // left to right, so the first hit is the left end and the last one the right end.
  int izquierda = -1, derecha = -1;
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 30; ++y)
      if (a.pixelColor(x, y) != Qt::white && a.pixelColor(x, y).saturation() > 150) {
        if (izquierda < 0) izquierda = x;
        derecha = x;
      }
  ASSERT_GE(izquierda, 0);
  // Takes the topmost saturated pixel of a column. The invalid colour at the end is not reached
  // for the two columns asked about, as both were found by the same saturation test.
  auto columna = [&](int x) {
    for (int y = 0; y < 30; ++y)
      if (a.pixelColor(x, y).saturation() > 150) return a.pixelColor(x, y);
    return QColor();
  };
  // Compares channels instead of exact colours, so the hues may be adjusted as long as red leads
  // on the left and blue on the right.
  EXPECT_GT(columna(izquierda).red(), columna(izquierda).blue());
  EXPECT_GT(columna(derecha).blue(), columna(derecha).red());

  // The grow and shrink marks both paint ink.
  for (auto icono : {BtnBarra::AgrandarFuente, BtnBarra::AchicarFuente, BtnBarra::ColorResaltado})
    EXPECT_NE(pintar(icono), pintar(BtnBarra::SinIcono)) << icono;
}

}  // namespace

namespace {

// The popups' own colours follow the theme: the light set in the light theme, the dark set in the
// dark one (swatch border, grid cell fill), as painted inside the menus that hold them.
TEST(Barra, PaletaYGrillaConLosColoresDelTema) {
  VentanaPrincipal v;
  v.resize(1024, 600);
  v.show();
  QApplication::processEvents();
  // More than one button holds a palette, so this one is reached through its own menu; the grid is
  // looked up from the window.
  auto* paleta = boton(v, QStringLiteral("Color de letra"))->menu()->findChild<interfaz::PaletaColores*>();
  auto* grilla = v.findChild<interfaz::GrillaTabla*>();
  ASSERT_NE(paleta, nullptr);
  ASSERT_NE(grilla, nullptr);
  struct Caso {
    bool oscuro;
    QRgb borde, celda;
  };
  for (const Caso& c : {Caso{false, qRgb(0xB0, 0x90, 0xD8), qRgb(0xFF, 0xFF, 0xFF)},
                        Caso{true, qRgb(0x4A, 0x20, 0x90), qRgb(0x1A, 0x0A, 0x38)}}) {
    v.cambiarTema(c.oscuro);
    QApplication::processEvents();
    // The popups have not been shown, so a pending style change may not have reached them;
    // polishing applies it before they are painted.
    for (QWidget* w : {static_cast<QWidget*>(paleta), static_cast<QWidget*>(grilla)}) w->ensurePolished();
    const QImage p = paleta->grab().toImage();
    const QImage g = grilla->grab().toImage();
    // Pixel (6, 14) is on the left border of the first swatch, which spans 6 to 23, and far enough
    // down to miss the rounded corner. Pixel (14, 14) of the grid is inside its first cell, which
    // is unmarked.
    EXPECT_EQ(p.pixel(6, 14), c.borde) << (c.oscuro ? "oscuro" : "claro");
    EXPECT_EQ(g.pixel(14, 14), c.celda) << (c.oscuro ? "oscuro" : "claro");
    // Check boxes and group titles are legible on the dialogs' background of either theme.
    QDialog dialogo(&v);
    auto* caja = new QCheckBox(QStringLiteral("Coincidir mayúsculas"), &dialogo);
    auto* grupo = new QGroupBox(QStringLiteral("Impresora"), &dialogo);
    dialogo.ensurePolished();
    for (QWidget* w : {static_cast<QWidget*>(caja), static_cast<QWidget*>(grupo)}) {
      w->ensurePolished();
      const int texto = w->palette().color(QPalette::WindowText).lightness();
      const int fondo = dialogo.palette().color(QPalette::Window).lightness();
      // Lightness runs from 0 to 255, so the text must differ from the background by well over a
      // third of the scale, whichever of the two is lighter.
      EXPECT_GT(std::abs(texto - fondo), 100) << (c.oscuro ? "oscuro " : "claro ") << w->metaObject()->className();
    }
  }
}

}  // namespace
