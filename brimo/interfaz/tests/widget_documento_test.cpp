/*
 * Drives the document view with synthetic key, input method, mouse and wheel events and checks
 * what they leave in the document, the editor and the renderer. Each test builds its own fixture,
 * which wires one document, renderer and editor to a shown and focused view. A test that edits
 * through the editor directly then calls despuesDeEditar, so the view catches up before it gets
 * events. Pixel targets are searched for by asking the view or the renderer what lies at a point,
 * so the tests don't depend on exact layout coordinates.
 */
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <set>

#include "editor/editor.h"
#include "interfaz/tests/soporte.h"
#include "interfaz/widget_documento.h"
#include "nucleo/documento.h"
#include "renderizador/renderizador.h"

namespace {

using interfaz::WidgetDocumento;

// A view over a document, renderer and editor owned by the test, as the main window owns them.
struct Vista {
  // The order of these members matters: the editor is built from the document, and the view,
  // declared after all three objects it refers to, is destroyed before them.
  nucleo::Documento documento;
  renderizador::Renderizador renderizador;
  editor::Editor editor{documento};
  std::unique_ptr<WidgetDocumento> vista;
  int modificaciones = 0, movimientos = 0;

  Vista() {
    renderizador::LocalizadorFuentes loc;
    // With the system font lookup off and one font file named below, text measures don't depend on
    // the fonts installed on the machine.
    loc.usarFontconfig = false;
    renderizador.setLocalizador(loc);
    renderizador.inicializar(std::string(VELMORA_FUENTES_PRUEBA) + "/LiberationSerif-Regular.ttf");
    vista = std::make_unique<WidgetDocumento>(documento, renderizador, editor, nullptr);
    // Both lambdas capture this, so a fixture must stay at the address where it was built. The
    // connections end when the view is destroyed.
    QObject::connect(vista.get(), &WidgetDocumento::documentoModificado, [this] { ++modificaciones; });
    QObject::connect(vista.get(), &WidgetDocumento::cursorMovido, [this] { ++movimientos; });
    vista->resize(800, 600);
    vista->show();
    // The tests of Tab and of losing the focus mean something only if the view really has it, so
    // it is activated and focused before the pending events run.
    vista->activateWindow();
    vista->setFocus();
    QApplication::processEvents();
  }
  // grab() renders the widget at once, so a call whose image is dropped still serves to force a
  // paint.
  QImage foto() { return vista->grab().toImage(); }
};

TEST(WidgetDocumento, EscribirTeclasYMetodoDeEntrada) {
  Vista v;
  QTest::keyClicks(v.vista.get(), "Hola");
  QInputMethodEvent acento;
  acento.setCommitString(QStringLiteral(" ¿año?"));
  QApplication::sendEvent(v.vista.get(), &acento);
  EXPECT_EQ(texto(v.documento), "Hola ¿año?");
  // Offsets count UTF-8 bytes, not characters: the text has 10 characters, but "¿" and "ñ" take
  // two bytes each, so the cursor stands at 12.
  EXPECT_EQ(v.editor.cursor.offset, int(std::string("Hola ¿año?").size()));
  // Four key clicks give four modifications and the committed string gives one, however many
  // characters it carries.
  EXPECT_EQ(v.modificaciones, 5);
  // A control character inserts nothing.
  QTest::keyClick(v.vista.get(), Qt::Key_Escape);
  EXPECT_EQ(texto(v.documento), "Hola ¿año?");
  EXPECT_TRUE(v.vista->testAttribute(Qt::WA_InputMethodEnabled));
  // The call goes through the QWidget type, where inputMethodQuery is public; being virtual, it
  // still gives the view's own answer.
  EXPECT_TRUE(static_cast<QWidget*>(v.vista.get())->inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST(WidgetDocumento, ShiftSeleccionaYElRenderizadorLaRecibeOrdenada) {
  Vista v;
  QTest::keyClicks(v.vista.get(), "abcdef");
  // Two steps left from offset 6 put the cursor at 4 while the anchor stays at 6. The selection
  // runs backwards, yet the renderer must get 4 as its start and 6 as its end.
  QTest::keyClick(v.vista.get(), Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(v.vista.get(), Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_TRUE(v.editor.haySeleccion);
  EXPECT_EQ(v.editor.textoSeleccionado(), "ef");
  EXPECT_TRUE(v.renderizador.haySeleccion);
  EXPECT_EQ(v.renderizador.selOffsetIni, 4);
  EXPECT_EQ(v.renderizador.selOffsetFin, 6);
  // Typing over a selection replaces it: "ef" goes and "x" takes its place.
  QTest::keyClick(v.vista.get(), Qt::Key_X);
  EXPECT_EQ(texto(v.documento), "abcdx");
  // Insert toggles overwrite without a modification.
  const int antes = v.modificaciones;
  QTest::keyClick(v.vista.get(), Qt::Key_Insert);
  EXPECT_TRUE(v.renderizador.sobrescribir);
  EXPECT_EQ(v.modificaciones, antes);
}

TEST(WidgetDocumento, TabRecorreCeldasYFueraDeTablaNoHaceNada) {
  Vista v;
  QWidget otro;  // a focus neighbour Tab could move to
  QTest::keyClick(v.vista.get(), Qt::Key_Tab);
  EXPECT_EQ(texto(v.documento), "");
  v.editor.insertarTabla(2, 2);
  // The argument is true after a change to the content; a mere cursor move passes false, as the
  // scrolling test does.
  v.vista->despuesDeEditar(true);
  ASSERT_GE(v.editor.cursor.fila, 0);
  QTest::keyClicks(v.vista.get(), "a");
  QTest::keyClick(v.vista.get(), Qt::Key_Tab);
  EXPECT_TRUE(v.vista->hasFocus());
  EXPECT_EQ(v.editor.cursor.fila, 0);
  EXPECT_EQ(v.editor.cursor.columna, 1);
  // From the last column of row 0 Tab wraps to the first cell of row 1, and the Shift+Tab below
  // goes back over the same edge.
  QTest::keyClick(v.vista.get(), Qt::Key_Tab);
  EXPECT_EQ(v.editor.cursor.fila, 1);
  EXPECT_EQ(v.editor.cursor.columna, 0);
  QTest::keyClick(v.vista.get(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(v.editor.cursor.fila, 0);
  EXPECT_EQ(v.editor.cursor.columna, 1);
  EXPECT_TRUE(v.vista->hasFocus());
}

TEST(WidgetDocumento, ClicYArrastreSeleccionanYPerderElFocoTerminaElArrastre) {
  Vista v;
  // The first word fills bytes 0 to 7, so a drag from offset 0 to offset 7 selects exactly
  // "palabra".
  v.editor.insertarTexto("palabra otra palabra");
  v.vista->despuesDeEditar(true);
  v.foto();
  editor::PosicionTexto inicio, fin;
  // Find pixels over the first and last letters by asking the view itself.
  QPoint a, b;
  // QPoint::isNull is true just for (0, 0), which serves here as "not found yet". The scan goes
  // column by column and stops after the column in which both points are known; within that column
  // b keeps the lowest match.
  for (int x = 0; x < 800 && (a.isNull() || b.isNull()); x += 2)
    for (int y = 0; y < 300; y += 2) {
      editor::PosicionTexto p;
      if (!v.vista->posicionEnDocumento({x, y}, p)) continue;
      if (a.isNull() && p.offset == 0) a = {x + 1, y};
      if (p.offset == 7) b = {x, y};
    }
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  QTest::mousePress(v.vista.get(), Qt::LeftButton, {}, a);
  QTest::mouseMove(v.vista.get(), b);
  EXPECT_EQ(v.editor.textoSeleccionado(), "palabra");
  // The button is still down here, so the view has to end the drag on its own.
  v.vista->clearFocus();
  QApplication::processEvents();
  // The release never came: a later move without the button extends nothing.
  QMouseEvent movida(QEvent::MouseMove, QPointF(a), QPointF(v.vista->mapToGlobal(a)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
  QApplication::sendEvent(v.vista.get(), &movida);
  EXPECT_EQ(v.editor.textoSeleccionado(), "palabra");
}

TEST(WidgetDocumento, RuedaYBarraDeDesplazamiento) {
  Vista v;
  // Eighty paragraphs make the document taller than the view, and the cursor then returns to the
  // start, so there is room to scroll down.
  for (int i = 0; i < 80; ++i) v.editor.insertarParrafo();
  v.vista->despuesDeEditar(true);
  v.editor.irInicioDoc();
  v.vista->despuesDeEditar(false);
  v.foto();
  ASSERT_TRUE(v.vista->barraDesplazamiento()->isEnabled());
  const int antes = v.renderizador.scrollY;
  // An angle delta of -120 is one wheel notch towards the user; the view turns it into 40 pixels
  // down.
  QWheelEvent rueda(QPointF(100, 100), v.vista->mapToGlobal(QPointF(100, 100)), {}, {0, -120}, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(v.vista.get(), &rueda);
  EXPECT_EQ(v.renderizador.scrollY, antes + 40);
  // The renderer's offset is checked right after the wheel event, but the bar only after another
  // paint.
  v.foto();
  EXPECT_EQ(v.vista->barraDesplazamiento()->value(), antes + 40);
}

TEST(WidgetDocumento, DocumentoCortoDesactivaLaBarraYLaPaginaSePinta) {
  Vista v;
  v.renderizador.setZoom(0.5f);  // one A4 page at half size fits the 600-pixel view
  QTest::keyClicks(v.vista.get(), "Texto");
  const QImage img = v.foto();
  EXPECT_FALSE(v.vista->barraDesplazamiento()->isEnabled());
  // Some pixel differs from the page colour at the centre: the page and its text are drawn.
  std::set<QRgb> colores;
  // A sample every 7 pixels is enough: a blank page on a plain background would give two colours,
  // so a third must come from something drawn on it.
  for (int y = 0; y < img.height(); y += 7)
    for (int x = 0; x < img.width(); x += 7) colores.insert(img.pixel(x, y));
  EXPECT_GE(colores.size(), 3u);
}

}  // namespace

namespace {

// A pixel whose position is byte `offset` of the first paragraph.
QPoint pixelDe(Vista& v, int offset) {
  // Scans row by row in steps of 2 pixels and returns the first match. If none is found it returns
  // a null point, which the caller must check before using it.
  for (int y = 0; y < 400; y += 2)
    for (int x = 0; x < 800; x += 2) {
      editor::PosicionTexto p;
      if (v.vista->posicionEnDocumento({x, y}, p) && p.nodo == 0 && p.offset == offset) return {x, y};
    }
  return {};
}

// Separators become "—", so one list comparison covers the entries, their order and the grouping
// of the menu.
QStringList textos(QMenu* menu) {
  QStringList r;
  for (QAction* a : menu->actions()) r << (a->isSeparator() ? QStringLiteral("—") : a->text());
  return r;
}

TEST(WidgetDocumento, MenuDeUnaMarcaDeOrtografiaYSugerenciaQueComprueba) {
  Vista v;
  corrector::Corrector c;
  v.vista->corrector = &c;
  v.editor.insertarTexto("una kasa grande");
  v.vista->despuesDeEditar(true);
  corrector::Marca m;
  // The mark is a half-open byte range: in "una kasa grande" bytes 4 to 8 hold "kasa", and the
  // pixel looked up below, for byte 5, falls inside it.
  m.inicio = 4, m.fin = 8, m.palabra = "kasa", m.sugerencias = {"casa", "cosa"};
  v.vista->marcas = {m};
  const QPoint sobre = pixelDe(v, 5);
  ASSERT_FALSE(sobre.isNull());
  // The result is an index into marcas, so 0 is a hit on the first mark, not a miss.
  EXPECT_EQ(v.vista->marcaEnPixel(sobre), 0);
  QMenu* menu = v.vista->menuContextual(sobre);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(textos(menu), (QStringList{"casa", "cosa", "—", "Agregar al diccionario personal", "Ignorar esta vez"}));
  int aplicadas = 0;
  QObject::connect(v.vista.get(), &WidgetDocumento::correccionAplicada, [&] { ++aplicadas; });
  menu->actions()[0]->trigger();
  EXPECT_EQ(texto(v.documento), "una casa grande");
  EXPECT_EQ(aplicadas, 1);
  // The same, now stale, mark changes nothing: its bytes no longer hold "kasa".
  EXPECT_FALSE(v.vista->aplicarSugerencia(m, "cosa"));
  EXPECT_EQ(texto(v.documento), "una casa grande");
  corrector::Marca fuera = m;
  // The text has 15 bytes, so a range from 40 to 44 lies wholly past its end and must be refused
  // without touching the document.
  fuera.inicio = 40, fuera.fin = 44;
  EXPECT_FALSE(v.vista->aplicarSugerencia(fuera, "x"));
  // The caller deletes the menu it got, and does so before asking for another.
  delete menu;

  // A repeated word: its message disabled, then "Ignorar esta vez".
  corrector::Marca repetida = m;
  repetida.tipo = 1, repetida.palabra = "casa", repetida.mensaje = "Usaste 'casa' 2 veces en este párrafo.";
  v.vista->marcas = {repetida};
  menu = v.vista->menuContextual(sobre);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(textos(menu), (QStringList{QString::fromStdString(repetida.mensaje), "—", "Ignorar esta vez"}));
  EXPECT_FALSE(menu->actions()[0]->isEnabled());
  // Separators count as actions, so "Ignorar esta vez" has index 2, after the message and the
  // line.
  menu->actions()[2]->trigger();
  // The ignored word was "casa"; asking for "CASA" shows that the comparison takes no notice of
  // case.
  EXPECT_TRUE(c.ignorada("CASA"));
  delete menu;
  // Plain text without a mark: no menu.
  v.vista->marcas.clear();
  EXPECT_EQ(v.vista->menuContextual(sobre), nullptr);
}

TEST(WidgetDocumento, MenuDeUnaImagenLaSeleccionaPrimero) {
  Vista v;
  std::vector<uint8_t> rojo(40 * 40 * 4, 0xFF);
  v.editor.insertarImagen(rojo, 40, 40, 120, 120);
  // An inserted image stays selected. It is deselected first, so the selection checked below can
  // only come from opening the menu.
  v.editor.deseleccionarElemento();
  v.vista->despuesDeEditar(true);
  v.foto();
  QPoint sobre;
  for (int y = 0; y < 500 && sobre.isNull(); y += 4)
    for (int x = 0; x < 800 && sobre.isNull(); x += 4) {
      int s = 0, n = 0, forma = 0;
      if (v.renderizador.elementoEnPixel(v.documento, x, y, s, n, forma)) sobre = {x, y};
    }
  ASSERT_FALSE(sobre.isNull());
  QMenu* menu = v.vista->menuContextual(sobre);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(v.editor.contexto, 2);
  EXPECT_TRUE(v.renderizador.elementoSeleccionado);
  EXPECT_EQ(textos(menu), (QStringList{"Ajuste de texto", "Insertar cuadro de texto", "—", "Eliminar imagen"}));
  menu->actions()[3]->trigger();
  for (const auto& n : v.documento.secciones[0].nodos) EXPECT_FALSE(std::holds_alternative<nucleo::NodoImagen>(n));
  delete menu;
}

}  // namespace

namespace {

// Starts with an image shown at 200 × 100 and still selected, so its handles are available at
// once. The 2:1 ratio is what the resize tests reckon with.
struct ConImagen : Vista {
  ConImagen() {
    std::vector<uint8_t> pixeles(40 * 40 * 4, 0x80);
    editor.insertarImagen(pixeles, 40, 40, 200, 100);
    vista->despuesDeEditar(true);
    vista->grab();
  }
  // The pointer leads into the document's node list, so tests ask again after each edit or undo
  // instead of keeping it. It is null when the first section has no image.
  const nucleo::NodoImagen* imagen() const {
    for (const auto& n : documento.secciones[0].nodos)
      if (const auto* i = std::get_if<nucleo::NodoImagen>(&n)) return i;
    return nullptr;
  }
  QRect handle(int i) {
    int32_t x, y, w, h;
    QRect hs[8];
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(vista->elementoRectHandles(x, y, w, h, hs));
    return hs[i];
  }
  void mover(const QPoint& p, Qt::MouseButtons botones) {
    // The event is built by hand so that the test decides which buttons count as held during the
    // move.
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(vista->mapToGlobal(p)), Qt::NoButton, botones, Qt::NoModifier);
    QApplication::sendEvent(vista.get(), &e);
  }
};

TEST(WidgetDocumento, ArrastrarUnAsaEsUnPasoDeDeshacer) {
  ConImagen v;
  ASSERT_EQ(v.editor.contexto, 2);
  const QRect asa = v.handle(7);
  int32_t x, y, w, h;
  QRect hs[8];
  ASSERT_TRUE(v.vista->elementoRectHandles(x, y, w, h, hs));
  QTest::mousePress(v.vista.get(), Qt::LeftButton, {}, asa.center());
  ASSERT_TRUE(v.vista->arrastrando());
  // Four moves, at 10, 40, 70 and 100 pixels, come between press and release, yet the single undo
  // below must bring back the original size.
  for (int dx = 10; dx <= 100; dx += 30) v.mover({asa.center().x() - dx, asa.center().y()}, Qt::LeftButton);
  // 200 × 100 dragged to 40 pixels right of its left edge: 40 × 20, then kept to the 1 cm minimum.
  QTest::mouseRelease(v.vista.get(), Qt::LeftButton, {}, {x + 40, y + 20});
  ASSERT_NE(v.imagen(), nullptr);
  // A height of 20 is under the minimum of 28.35 points (1 cm), so it is raised to that, and the
  // 2:1 ratio then makes the width 56.69.
  EXPECT_NEAR(v.imagen()->ancho, 2 * 28.346457f, 0.01f);
  EXPECT_NEAR(v.imagen()->alto, 28.346457f, 0.01f);
  v.editor.deshacer();
  EXPECT_FLOAT_EQ(v.imagen()->ancho, 200.0f);
  EXPECT_FLOAT_EQ(v.imagen()->alto, 100.0f);
}

TEST(WidgetDocumento, UnArrastreInterrumpidoTerminaDondeEstabaElRaton) {
  ConImagen v;
  const QRect asa = v.handle(4);  // middle right: only the width follows
  QTest::mousePress(v.vista.get(), Qt::LeftButton, {}, asa.center());
  const QPoint ultimo(asa.center().x() + 50, asa.center().y());
  v.mover(ultimo, Qt::LeftButton);
  const float arrastrado = v.imagen()->ancho;
  EXPECT_NEAR(arrastrado, 250.0f, 1.0f);
  v.vista->clearFocus();  // focus lost mid-drag: the release never comes
  QApplication::processEvents();
  EXPECT_FALSE(v.vista->arrastrando());
  EXPECT_FLOAT_EQ(v.imagen()->ancho, arrastrado);
  // A later click far away commits nothing of the old drag.
  QTest::mouseClick(v.vista.get(), Qt::LeftButton, {}, {5, 5});
  EXPECT_FLOAT_EQ(v.imagen()->ancho, arrastrado);
  // One undo suffices here too: the interrupted drag was recorded as a single step when the focus
  // went.
  v.editor.deshacer();
  EXPECT_FLOAT_EQ(v.imagen()->ancho, 200.0f);
}

TEST(WidgetDocumento, IconosDeTablaYBordes) {
  Vista v;
  v.editor.insertarTabla(2, 2);
  v.vista->despuesDeEditar(true);
  v.vista->grab();
  // Hover over the table to show its icons, then delete its first column with "–".
  QPoint dentro;
  for (int y = 0; y < 500 && dentro.isNull(); y += 3)
    for (int x = 0; x < 800 && dentro.isNull(); x += 3) {
      int s, n, tx, ty;
      std::vector<int> anchos, altos;
      // The scan may hit the table anywhere, so the hover point is set from the table's own
      // corner, 5 pixels in, which keeps it within the first column.
      if (v.renderizador.tablaBajoPixel(v.documento, x, y, 0, s, n, tx, ty, anchos, altos)) dentro = {tx + 5, ty + 5};
    }
  ASSERT_FALSE(dentro.isNull());
  v.vista->actualizarHoverTabla(dentro);
  const auto iconos = v.vista->iconosTabla();
  ASSERT_EQ(iconos.size(), 5u);
  EXPECT_EQ(iconos[1].tipo, 1);
  QTest::mouseClick(v.vista.get(), Qt::LeftButton, {}, iconos[1].rect.center());
  // The table is looked up after the click, since an edit may replace the nodes of the section.
  const nucleo::NodoTabla* t = nullptr;
  for (const auto& n : v.documento.secciones[0].nodos)
    if (const auto* x = std::get_if<nucleo::NodoTabla>(&n)) t = x;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->columnas, 1);
  // The icons go after the deletion, as their rectangles belonged to the two-column layout.
  EXPECT_TRUE(v.vista->iconosTabla().empty());
}

}  // namespace

namespace {

TEST(WidgetDocumento, UnClicSobreUnaImagenLaSelecciona) {
  Vista v;
  v.editor.insertarTexto("Texto");
  v.editor.insertarParrafo();
  v.editor.insertarTabla(2, 2);
  // Takes the cursor out of the table, so the next paragraph and the image go after it and not
  // into a cell.
  v.editor.irFinDoc();
  v.editor.insertarParrafo();
  v.editor.insertarImagen(std::vector<uint8_t>(40 * 40 * 4, 0x80), 40, 40, 180, 120);
  // With nothing selected and the cursor back at the start, only the click can produce the state
  // checked at the end.
  v.editor.deseleccionarElemento();
  v.editor.irInicioDoc();
  v.vista->despuesDeEditar(true);
  v.vista->grab();
  int nodo = -1;
  for (size_t i = 0; i < v.documento.secciones[0].nodos.size(); ++i)
    if (std::holds_alternative<nucleo::NodoImagen>(v.documento.secciones[0].nodos[i])) nodo = int(i);
  ASSERT_GE(nodo, 0);
  int x, y, w, h;
  // The rectangle is in screen coordinates of the view, so its centre can be clicked directly.
  ASSERT_TRUE(v.renderizador.rectElementoEnPantalla(v.documento, 0, nodo, x, y, w, h));
  QTest::mouseClick(v.vista.get(), Qt::LeftButton, {}, {x + w / 2, y + h / 2});
  EXPECT_EQ(v.editor.contexto, 2);
  EXPECT_EQ(v.editor.elemento.nodo, nodo);
  EXPECT_TRUE(v.renderizador.elementoSeleccionado);
}

}  // namespace
