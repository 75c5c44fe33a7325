/*
 * Exercises the property panel by typing into its boxes and clicking its buttons, then reading
 * back the model, the name of the undo step and the number of change signals. A Banco ties one
 * presentation, one editor and one Inspector together. Nothing in the bench refreshes the panel by
 * itself, so a test selects through the editor, calls sincronizar() to load the values, and only
 * then edits. Typed values reach the model when the box loses focus. The last test uses the whole
 * main window to check that this happens before a click changes the selection.
 */
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "interfaz/inspector.h"
#include "shared/tests/soporte/dialogos.h"

using interfaz::Inspector;

namespace {

// Carries one default fragment, because the formatting tests read fragmentos[0] and would index an
// empty list without it.
nucleo::Elemento texto(nucleo::RolTexto rol) {
  nucleo::Elemento e;
  e.x = 100;
  e.y = 100;
  e.ancho = 300;
  e.alto = 80;
  nucleo::ContenidoTexto t;
  t.rol = rol;
  t.fragmentos = {nucleo::Fragmento{}};
  e.contenido = t;
  return e;
}

nucleo::Elemento forma() {
  nucleo::Elemento e;
  e.x = 100;
  e.y = 100;
  e.ancho = 100;
  e.alto = 100;
  e.contenido = nucleo::ContenidoForma{};
  return e;
}

// Takes its geometry from forma() and replaces the content. The three data bytes are no real
// picture, so the label "JPG · 1920×1080 px" has to come from the format and size fields, not from
// decoding.
nucleo::Elemento imagen() {
  nucleo::Elemento e = forma();
  nucleo::ContenidoImagen im;
  im.formato = "jpg";
  im.ancho = 1920;
  im.alto = 1080;
  im.datos = nucleo::BytesCompartidos(std::vector<uint8_t>{1, 2, 3});
  e.contenido = im;
  return e;
}

// The editor and the panel hold pointers to members declared above them, so the order of p, ed and
// ins must stay. cambios counts documentoCambiado, which lets a test tell an edit from a gesture
// that did nothing.
struct Banco {
  nucleo::Presentacion p;
  editor::Editor ed{&p};
  Inspector ins{&p, &ed};
  int cambios = 0;

  Banco() {
    QObject::connect(&ins, &Inspector::documentoCambiado, [this] { ++cambios; });
    ins.resize(300, 900);
    ins.show();
    // Focus moves, and so boxes are left, only in the active window.
    QApplication::setActiveWindow(&ins);
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&ins));
  }
  // Starts a new history after the insertion, so the insertion is not an undo step. It does not
  // settle the selection: tests select or deselect explicitly afterwards and call sincronizar()
  // again.
  uint64_t agregar(nucleo::Elemento e) {
    const uint64_t id = ed.insertarElemento(std::move(e));
    ed.historial = editor::Historial();
    ins.sincronizar();
    return id;
  }
  nucleo::Elemento& el(uint64_t id) { return *p.diapositivas[0].buscarElemento(id); }
  // Types into a box and leaves it, as a user does.
  void escribir(QAbstractSpinBox* caja, const QString& texto) {
    // Selecting everything makes the typed text replace the old value instead of being added to
    // it. Tab then moves the focus on, and losing the focus is what commits the value.
    caja->setFocus();
    caja->selectAll();
    QTest::keyClicks(caja, texto);
    QTest::keyClick(caja, Qt::Key_Tab);
  }
  std::string paso() const { return ed.historial.nombreDeshacer(); }
};

}  // namespace

TEST(Inspector, GruposSegunLaSeleccion) {
  const struct {
    const char* caso;
    // A case number, not a count: 0 selects nothing, 1 to 3 select the title, the shape or the
    // image alone, and 4 selects title and shape together.
    int elementos;  // -1: one stale id
    // capas also stands for the alignment group, which is expected to appear and vanish together
    // with the layer group.
    bool diapositiva, texto, forma, imagen, geometria, capas, zActivo, pista;
  } casos[] = {
      {"nada", 0, true, false, false, false, false, false, false, true},
      {"un título", 1, false, true, false, false, true, true, true, false},
      {"una forma", 2, false, false, true, false, true, true, true, false},
      {"una imagen", 3, false, false, false, true, true, true, true, false},
      {"varios", 4, false, false, false, false, false, true, false, true},
      {"un id viejo", -1, false, false, false, false, false, true, false, true},
  };
  for (const auto& c : casos) {
    Banco b;
    const uint64_t t = b.agregar(texto(nucleo::RolTexto::Titulo1));
    const uint64_t f = b.agregar(forma());
    const uint64_t i = b.agregar(imagen());
    b.ed.deseleccionar();
    if (c.elementos == 1) b.ed.seleccionarIds({t});
    if (c.elementos == 2) b.ed.seleccionarIds({f});
    if (c.elementos == 3) b.ed.seleccionarIds({i});
    if (c.elementos == 4) b.ed.seleccionarIds({t, f});
    // Written straight into the set, so the selection names an element that does not exist. The
    // panel must then behave as for several elements: layers and hint shown, layer box disabled,
    // no content group.
    if (c.elementos == -1) b.ed.seleccion = {999};
    b.ins.sincronizar();
    EXPECT_EQ(b.ins.grupoDiapositiva->isVisible(), c.diapositiva) << c.caso;
    // isVisibleTo() asks whether the group would show if the panel did, so the result does not
    // depend on the window. A group hidden for this selection still reports false.
    EXPECT_EQ(b.ins.grupoTexto->isVisibleTo(&b.ins), c.texto) << c.caso;
    EXPECT_EQ(b.ins.grupoForma->isVisibleTo(&b.ins), c.forma) << c.caso;
    EXPECT_EQ(b.ins.grupoImagen->isVisibleTo(&b.ins), c.imagen) << c.caso;
    EXPECT_EQ(b.ins.grupoGeometria->isVisibleTo(&b.ins), c.geometria) << c.caso;
    EXPECT_EQ(b.ins.grupoCapas->isVisibleTo(&b.ins), c.capas) << c.caso;
    EXPECT_EQ(b.ins.grupoAlinear->isVisibleTo(&b.ins), c.capas) << c.caso;
    EXPECT_EQ(b.ins.capa->isEnabled(), c.zActivo) << c.caso;
    EXPECT_EQ(!b.ins.pista->isHidden(), c.pista) << c.caso;
    if (c.elementos == 1) {
      EXPECT_FALSE(b.ins.alineacion->isEnabled()) << "a title has no alignment";
      EXPECT_EQ(b.ins.rol->text().toStdString(), "Título 1");
    }
    if (c.elementos == 3) EXPECT_EQ(b.ins.infoImagen->text().toStdString(), "JPG · 1920×1080 px");
  }
}

// The automatic minimum is the end of the last animation rounded up to whole seconds: 6.7 + 0.5 =
// 7.2 gives 8. Opacity is shown as a rounded percentage, so 0.555 shows 56 and 0.004 shows 0. A
// colour button shows the colour without its alpha, with black ink on white and white ink on
// black.
TEST(Inspector, ValoresMostrados) {
  Banco b;
  nucleo::Elemento a = forma();
  a.entrada.activa = true;
  a.entrada.inicio = 6.7;
  a.entrada.duracion = 0.5;
  a.opacidad = 0.555;
  const uint64_t id = b.agregar(a);
  // The duration and its minimum belong to the slide group, which shows only while nothing is
  // selected.
  b.ed.deseleccionar();
  b.ins.sincronizar();
  EXPECT_EQ(b.ins.minimo->text().toStdString(), "Mínimo automático: 8 s (según animaciones)");
  EXPECT_EQ(b.ins.duracion->minimum(), 8);
  b.ed.seleccionarIds({id});
  b.ins.sincronizar();
  EXPECT_EQ(b.ins.opacidad->value(), 56);
  b.el(id).opacidad = 0.004;
  b.ins.sincronizar();
  EXPECT_EQ(b.ins.opacidad->value(), 0);
  const struct {
    uint32_t argb;
    const char* texto;
    const char* tinta;
  } colores[] = {{0xFFFFFFFF, "#FFFFFF", "#000000"}, {0xFF000000, "#000000", "#FFFFFF"}, {0x80FFFFFF, "#FFFFFF", "#000000"}};
  for (const auto& c : colores) {
    QPushButton boton;
    Inspector::pintarBotonColor(&boton, c.argb);
    EXPECT_EQ(boton.text().toStdString(), c.texto);
    EXPECT_NE(boton.styleSheet().indexOf(QString("color: ") + c.tinta), -1) << c.texto;
  }
}

TEST(Inspector, SalirDeCadaCajaSinCambiarNoAgregaPasos) {
  Banco b;
  nucleo::Elemento t = texto(nucleo::RolTexto::Parrafo);
  // A second run with another size and weight gives the text mixed formatting, which one size box
  // cannot show. Leaving that box must not spread its value over both runs.
  nucleo::Fragmento otro;
  otro.texto = "b";
  otro.tamano = 40;
  otro.negrita = true;
  t.texto()->fragmentos.push_back(otro);
  t.entrada.activa = true;
  const uint64_t id = b.agregar(t);
  b.ed.seleccionarIds({id});
  b.ins.sincronizar();
  const nucleo::Elemento antes = b.el(id);
  // Clears the flag and keeps the cleared value, to compare once every box has been visited.
  const bool modificado = b.p.modificado = false;
  QAbstractSpinBox* cajas[] = {b.ins.tamano, b.ins.sangria, b.ins.x, b.ins.y, b.ins.ancho, b.ins.alto,
                               b.ins.rotacion, b.ins.opacidad, b.ins.capa, b.ins.entrada.momento,
                               b.ins.entrada.duracion, b.ins.salida.momento, b.ins.salida.duracion};
  for (QAbstractSpinBox* caja : cajas) {
    caja->setFocus();
    QTest::keyClick(caja, Qt::Key_Tab);
  }
  // The two slide boxes can be visited only without a selection, so they get a second round.
  b.ed.deseleccionar();
  b.ins.sincronizar();
  for (QAbstractSpinBox* caja : {static_cast<QAbstractSpinBox*>(b.ins.duracion), static_cast<QAbstractSpinBox*>(b.ins.transiciones)}) {
    caja->setFocus();
    QTest::keyClick(caja, Qt::Key_Tab);
  }
  EXPECT_FALSE(b.ed.historial.puedeDeshacer());
  // Compares the whole element, so a rounding or clamping write by any of the boxes visited would
  // show up here.
  EXPECT_EQ(b.el(id), antes) << "mixed runs stay as they were";
  EXPECT_EQ(b.p.modificado, modificado);
  EXPECT_EQ(b.cambios, 0);
}

// The cases share one bench and run in order, each on the document the previous one left. The
// history is not cleared between them, so paso() names the newest step. Every gesture must both
// record its own name and change the model: typing 40 as opacity, for example, stores 0.4.
TEST(Inspector, CadaEdicionConSuNombre) {
  Banco b;
  const uint64_t t = b.agregar(texto(nucleo::RolTexto::Parrafo));
  const uint64_t f = b.agregar(forma());
  const struct {
    const char* paso;
    uint64_t id;
    std::function<void(Banco&)> gesto;
    std::function<bool(Banco&)> comprobar;
  } casos[] = {
      {"Geometría", t, [](Banco& b) { b.escribir(b.ins.x, "250"); }, [t](Banco& b) { return b.el(t).x == 250; }},
      {"Opacidad", t, [](Banco& b) { b.escribir(b.ins.opacidad, "40"); }, [t](Banco& b) { return b.el(t).opacidad == 0.4; }},
      {"Cambiar capa", t, [](Banco& b) { b.escribir(b.ins.capa, "7"); }, [t](Banco& b) { return b.el(t).capa == 7; }},
      {"Formato de texto", t, [](Banco& b) { b.ins.negrita->click(); },
       [t](Banco& b) { return b.el(t).texto()->fragmentos[0].negrita; }},
      {"Formato de texto", t, [](Banco& b) { b.escribir(b.ins.tamano, "30"); },
       [t](Banco& b) { return b.el(t).texto()->fragmentos[0].tamano == 30; }},
      {"Sangría", t, [](Banco& b) { b.escribir(b.ins.sangria, "12"); },
       [t](Banco& b) { return b.el(t).texto()->sangria == 12; }},
      {"Grosor de borde", f, [](Banco& b) { b.ins.grosor->setCurrentIndex(2); emit b.ins.grosor->activated(2); },
       [f](Banco& b) { return b.el(f).forma()->grosor == 2; }},
      {"Sin borde", f, [](Banco& b) { b.ins.sinBorde->click(); }, [f](Banco& b) { return b.el(f).forma()->sinBorde; }},
      {"Animación", f, [](Banco& b) { b.ins.entrada.activa->click(); }, [f](Banco& b) { return b.el(f).entrada.activa; }},
      {"Mover", f, [](Banco& b) { b.ins.alinearSeleccion(0); }, [f](Banco& b) { return b.el(f).x == 0; }},
  };
  for (const auto& c : casos) {
    b.ed.seleccionarIds({c.id});
    b.ins.sincronizar();
    c.gesto(b);
    EXPECT_EQ(b.paso(), c.paso);
    EXPECT_TRUE(c.comprobar(b)) << c.paso;
  }
  // The slide: a direction alone is one step; the same duration again is none.
  b.ed.deseleccionar();
  b.ins.sincronizar();
  // Starts from an empty history so that retyping the current duration, 5, can be seen to record
  // nothing, while 9 records a step.
  b.ed.historial = editor::Historial();
  b.escribir(b.ins.duracion, "5");
  EXPECT_FALSE(b.ed.historial.puedeDeshacer());
  b.escribir(b.ins.duracion, "9");
  EXPECT_EQ(b.paso(), "Propiedades de diapositiva");
  EXPECT_EQ(b.p.diapositivas[0].duracion, 9);
  // A colour dialog answered with the colour already set adds nothing.
  prueba::alAbrirseUnDialogo([](QWidget* d) {
    // Runs while the colour dialog is open, and accept() closes it so that the click on the button
    // can return.
    auto* dialogo = qobject_cast<QColorDialog*>(d);
    dialogo->setCurrentColor(Qt::white);
    dialogo->accept();
  });
  const size_t antes = b.ed.historial.puedeDeshacer();
  b.ins.fondo->click();
  EXPECT_EQ(b.paso(), "Propiedades de diapositiva");
  EXPECT_EQ(size_t(b.ed.historial.puedeDeshacer()), antes);
}

// Alignment works on the box around the rotated shape, not on x and the width alone. A 100 px
// square turned 45 degrees spans about 141.42 px, so touching the left edge needs x = (141.42 -
// 100) / 2, about 20.71. Centring is not affected by the turn, because both boxes share a centre:
// x = (720 - 100) / 2 = 310.
TEST(Inspector, AlinearPorLaCajaVisible) {
  Banco b;
  b.p.aspecto = 2;
  nucleo::Elemento cuadrado = forma();
  cuadrado.rotacion = 45;
  const uint64_t id = b.agregar(cuadrado);
  b.ed.seleccionarIds({id});
  b.ins.alinearSeleccion(1);
  EXPECT_NEAR(b.el(id).x, (720 - 100) / 2.0, 1e-9) << "centred within 720 px, by the centre";
  b.ins.alinearSeleccion(0);
  const double diagonal = 100 * std::sqrt(2.0);
  EXPECT_NEAR(b.el(id).x, (diagonal - 100) / 2, 1e-9) << "the rotated box touches the left edge";
  // Aligning again to the same edge must leave the counter alone, so an alignment that moves
  // nothing sends no change signal.
  const int n = b.cambios;
  b.ins.alinearSeleccion(0);
  EXPECT_EQ(b.cambios, n) << "already there: nothing";
}

// The exit first ends at 9 + 1 = 10, exactly the slide's length. Typing 2 moves its end to 11, and
// the slide grows to 11 with it. Undo restores the element's duration to 1 but leaves the slide at
// 11.
TEST(Inspector, UnaSalidaQueTerminaDespuesAlargaLaDiapositiva) {
  Banco b;
  b.p.diapositivas[0].duracion = 10;
  nucleo::Elemento e = forma();
  e.salida.activa = true;
  e.salida.inicio = 9;
  e.salida.duracion = 1;
  const uint64_t id = b.agregar(e);
  b.ed.seleccionarIds({id});
  b.ins.sincronizar();
  b.escribir(b.ins.salida.duracion, "2");
  EXPECT_EQ(b.el(id).salida.duracion, 2);
  EXPECT_EQ(b.p.diapositivas[0].duracion, 11);
  ASSERT_TRUE(b.ed.deshacer());
  EXPECT_EQ(b.el(id).salida.duracion, 1);
  EXPECT_EQ(b.p.diapositivas[0].duracion, 11);
}

// The stored values lie outside what the controls offer. A control may show a nearby value, but an
// edit elsewhere must write only its own field. If the panel wrote back all its boxes at once, x =
// 20000, width 0.5 or size 4 would be lost.
TEST(Inspector, LosValoresGuardadosFueraDeRangoSobrevivenAOtraEdicion) {
  Banco b;
  b.p.diapositivas[0].duracion = 900;
  b.p.diapositivas[0].transicion.tipo = 9;
  nucleo::Elemento e = texto(nucleo::RolTexto::Parrafo);
  e.x = 20000;
  e.ancho = 0.5;
  e.capa = -3;
  e.texto()->fragmentos[0].tamano = 4;
  e.entrada.ancla = 12;
  e.entrada.tipo = 9;
  const uint64_t id = b.agregar(e);
  b.el(id).capa = -3;  // the insertion put it on top
  b.ed.seleccionarIds({id});
  b.ins.sincronizar();
  EXPECT_TRUE(b.ins.entrada.anclas[4]->isChecked()) << "anchor 12 shows the centre";
  // Four edits of different groups: geometry, opacity, text format and animation. Each has
  // out-of-range neighbours, such as x beside y, or ancla and tipo beside activa.
  b.escribir(b.ins.y, "150");
  b.escribir(b.ins.opacidad, "50");
  b.ins.cursiva->click();
  b.ins.entrada.activa->click();
  const nucleo::Elemento& d = b.el(id);
  EXPECT_EQ(d.x, 20000);
  EXPECT_EQ(d.ancho, 0.5);
  EXPECT_EQ(d.capa, -3);
  EXPECT_EQ(d.texto()->fragmentos[0].tamano, 4);
  EXPECT_TRUE(d.texto()->fragmentos[0].cursiva);
  EXPECT_EQ(d.entrada.ancla, 12);
  EXPECT_EQ(d.entrada.tipo, 9);
  EXPECT_TRUE(d.entrada.activa);
  EXPECT_EQ(d.y, 150);
  b.ed.deseleccionar();
  b.ins.sincronizar();
  b.ins.direccion->setCurrentIndex(3);
  // setCurrentIndex() alone does not emit activated, which Qt reserves for a choice by the user,
  // so the test emits it to stand for one.
  emit b.ins.direccion->activated(3);
  EXPECT_EQ(b.p.diapositivas[0].duracion, 900);
  EXPECT_EQ(b.p.diapositivas[0].transicion.tipo, 9);
  EXPECT_EQ(b.p.diapositivas[0].transicion.direccion, 3);
}

#include "interfaz/garuna_widget.h"
#include "interfaz/ventana.h"

// Typing leaves 77 uncommitted in the x box of the first element. If the selection changed before
// the box was committed, 77 would go to the second element or be lost. The checks cover both: the
// first ends at 77 and the second stays at 900.
TEST(Inspector, LoEscritoVaASuElementoAntesDeUnClicEnOtro) {
  interfaz::VentanaPrincipal v;
  v.resize(1400, 800);
  v.show();
  QApplication::setActiveWindow(&v);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
  v.insertarForma(nucleo::TipoForma::Circulo);
  // Relies on insertarForma() leaving the new element selected, since begin() of an empty set
  // could not be dereferenced.
  const uint64_t primero = *v.editor.seleccion.begin();
  nucleo::Elemento otra = forma();
  otra.x = 900;
  otra.y = 400;
  const uint64_t segundo = v.editor.insertarElemento(otra);
  v.editor.seleccionarIds({primero});
  // The selection was changed directly in the editor, so the window is told by hand before the
  // test uses the x box.
  v.alCambiarSeleccion();
  v.inspector->x->setFocus();
  v.inspector->x->selectAll();
  QTest::keyClicks(v.inspector->x, "77");
  // The click on the other element takes the focus first: the box is committed to the first one.
  QTest::mouseClick(v.vistaDiapositiva, Qt::LeftButton, {}, v.vistaDiapositiva->aWidget(950, 450).toPoint());
  EXPECT_EQ(v.editor.seleccion, (std::set<uint64_t>{segundo}));
  EXPECT_DOUBLE_EQ(v.presentacion.diapositivas[0].buscarElemento(primero)->x, 77);
  EXPECT_DOUBLE_EQ(v.presentacion.diapositivas[0].buscarElemento(segundo)->x, 900);
  v.presentacion.modificado = false;
}
