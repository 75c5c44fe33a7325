/*
 * Builds the side panel that shows the selected element, or the slide when nothing is selected,
 * and sends the user's edits to the document. Data flows in through sincronizar, which picks the
 * visible groups and fills their controls, and flows out through the handlers connected while the
 * pages are built. Two things keep the directions apart: the sincronizando flag, and a "cargado"
 * property on spin boxes that remembers the value last loaded. The panel also remembers which
 * slide and element it loaded, so an edit that finishes late still targets what was on display.
 * The pages must exist before the first sincronizar, which touches their controls.
 */
#include "interfaz/inspector.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>
#include <memory>

#include "editor/comandos.h"
#include "editor/comandos_diapositiva.h"
#include "editor/editor.h"

namespace interfaz {
namespace {

const char* const kFuentes[] = {"Arial",   "Calibri", "Times New Roman", "Verdana",
                                "Tahoma",  "Georgia", "Courier New",     "Comic Sans MS"};
const char kGris[] = "color: #7C8EA0;";

QString u(const char* texto) { return QString::fromUtf8(texto); }

// The panel is 230 to 340 px wide: fields take the width the form gives them, whatever their range.
void estrecho(QWidget* w) {
  // Ignored discards the size hint, which for a spin box grows with its range and would be very
  // wide for INT_MAX. It would also allow a width of zero, hence the explicit minimum.
  w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  w->setMinimumWidth(60);
}

// For several of these boxes the item index is the number stored in the document, so the order of
// the texts must not change.
QComboBox* combo(QWidget* padre, std::initializer_list<const char*> textos) {
  auto* c = new QComboBox(padre);
  estrecho(c);
  for (const char* t : textos) c->addItem(u(t));
  return c;
}

QDoubleSpinBox* cajaReal(QWidget* padre, double minimo, double maximo, const char* sufijo, int decimales = 2,
                         double paso = 1) {
  auto* c = new QDoubleSpinBox(padre);
  estrecho(c);
  c->setRange(minimo, maximo);
  c->setDecimals(decimales);
  c->setSingleStep(paso);
  c->setSuffix(u(sufijo));
  return c;
}

QSpinBox* cajaEntera(QWidget* padre, int minimo, int maximo, const char* sufijo) {
  auto* c = new QSpinBox(padre);
  estrecho(c);
  c->setRange(minimo, maximo);
  c->setSuffix(u(sufijo));
  return c;
}

// The scroll area owns contenido, and gets its own parent when the page is added to the tabs. The
// content follows the viewport's width, which is why no horizontal bar is needed.
QWidget* pagina(QWidget* contenido) {
  auto* desplazable = new QScrollArea;
  desplazable->setWidgetResizable(true);
  desplazable->setFrameShape(QFrame::NoFrame);
  desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  desplazable->setWidget(contenido);
  return desplazable;
}

}  // namespace

Inspector::Inspector(nucleo::Presentacion* presentacion, editor::Editor* editor, QWidget* padre)
    : QWidget(padre), presentacion(presentacion), editor(editor) {
  auto* capaPrincipal = new QVBoxLayout(this);
  capaPrincipal->setContentsMargins(0, 0, 0, 0);
  pestanas = new QTabWidget(this);
  pestanas->addTab(construirPropiedades(), "Propiedades");
  pestanas->addTab(construirAnimacion(), u("Animación"));
  capaPrincipal->addWidget(pestanas);
  sincronizar();
}

Inspector::~Inspector() = default;

QWidget* Inspector::construirPropiedades() {
  auto* contenido = new QWidget;
  auto* capaContenido = new QVBoxLayout(contenido);
  capaContenido->setContentsMargins(8, 8, 8, 8);
  capaContenido->setSpacing(8);
  auto grupo = [&](const char* titulo) {
    auto* g = new QGroupBox(u(titulo), contenido);
    capaContenido->addWidget(g);
    return g;
  };
  auto formulario = [](QGroupBox* g) {
    auto* f = new QFormLayout(g);
    f->setRowWrapPolicy(QFormLayout::WrapLongRows);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return f;
  };

  grupoDiapositiva = grupo("Diapositiva");
  auto* fd = formulario(grupoDiapositiva);
  // Wide ranges: a box must be able to show what a file holds; what was not changed is not written.
  duracion = cajaEntera(grupoDiapositiva, 1, INT_MAX, " s");
  minimo = new QLabel(grupoDiapositiva);
  minimo->setStyleSheet("color: #7C8EA0; font-size: 11px;");
  // The positions match the values of nucleo::tipoTransicion; index 2, the sliding one, is what
  // enables the direction box.
  transicion = combo(grupoDiapositiva, {"Corte", "Fundido", "Deslizamiento"});
  direccion = combo(grupoDiapositiva, {"Izquierda", "Derecha", "Arriba", "Abajo"});
  fondo = new QPushButton(grupoDiapositiva);
  estrecho(fondo);
  transiciones = cajaReal(grupoDiapositiva, 0.1, 5.0, " s", 2, 0.1);
  fd->addRow(u("Duración"), duracion);
  fd->addRow(QString(), minimo);
  fd->addRow(u("Transición"), transicion);
  fd->addRow(u("Dirección"), direccion);
  fd->addRow("Fondo", fondo);
  // The longest label wraps, so the fields beside the labels keep room for "Deslizamiento".
  auto* etiquetaTransiciones = new QLabel("Transiciones (todo el proyecto)", grupoDiapositiva);
  etiquetaTransiciones->setWordWrap(true);
  fd->addRow(etiquetaTransiciones, transiciones);

  grupoTexto = grupo("Texto");
  auto* ft = formulario(grupoTexto);
  rol = new QLabel(grupoTexto);
  fuente = new QComboBox(grupoTexto);
  estrecho(fuente);
  for (const char* f : kFuentes) fuente->addItem(f);
  tamano = cajaReal(grupoTexto, 6, 200, " pt");
  auto* estilo = new QWidget(grupoTexto);
  auto* fe = new QHBoxLayout(estilo);
  fe->setContentsMargins(0, 0, 0, 0);
  // Takes a plain function pointer, so the lambdas passed in must not capture. The format is
  // applied to the button's own font, and each letter shows the style it switches.
  auto boton = [&](const char* texto, void (*formato)(QFont&)) {
    auto* b = new QToolButton(estilo);
    b->setText(texto);
    b->setCheckable(true);
    QFont f = b->font();
    formato(f);
    b->setFont(f);
    fe->addWidget(b);
    return b;
  };
  negrita = boton("N", [](QFont& f) { f.setWeight(QFont::Bold); });
  cursiva = boton("C", [](QFont& f) { f.setItalic(true); });
  subrayado = boton("S", [](QFont& f) { f.setUnderline(true); });
  fe->addStretch();
  colorTexto = new QPushButton(grupoTexto);
  estrecho(colorTexto);
  alineacion = combo(grupoTexto, {"Izquierda", "Centro", "Derecha", "Justificado"});
  sangria = cajaReal(grupoTexto, 0, 200, " pt");
  ft->addRow("Rol", rol);
  ft->addRow("Fuente", fuente);
  ft->addRow(u("Tamaño"), tamano);
  ft->addRow("Estilo", estilo);
  ft->addRow("Color", colorTexto);
  ft->addRow(u("Alineación"), alineacion);
  ft->addRow(u("Sangría"), sangria);

  grupoForma = grupo("Forma");
  auto* ff = formulario(grupoForma);
  relleno = new QPushButton(grupoForma);
  estrecho(relleno);
  borde = new QPushButton(grupoForma);
  estrecho(borde);
  grosor = combo(grupoForma, {"Delgado", "Normal", "Grueso"});
  sinBorde = new QCheckBox("Sin borde", grupoForma);
  ff->addRow("Relleno", relleno);
  ff->addRow("Borde", borde);
  ff->addRow("Grosor", grosor);
  ff->addRow(QString(), sinBorde);

  grupoImagen = grupo("Imagen");
  auto* fi = new QVBoxLayout(grupoImagen);
  infoImagen = new QLabel(grupoImagen);
  infoImagen->setStyleSheet(kGris);
  // The format name comes from a file.
  infoImagen->setTextFormat(Qt::PlainText);
  reemplazar = new QPushButton(u("Reemplazar imagen…"), grupoImagen);
  fi->addWidget(infoImagen);
  fi->addWidget(reemplazar);

  grupoGeometria = grupo("Posición y tamaño");
  auto* fg = formulario(grupoGeometria);
  x = cajaReal(grupoGeometria, -1e6, 1e6, " px", 1);
  y = cajaReal(grupoGeometria, -1e6, 1e6, " px", 1);
  ancho = cajaReal(grupoGeometria, 0.1, 1e6, " px", 1);
  alto = cajaReal(grupoGeometria, 0.1, 1e6, " px", 1);
  rotacion = cajaReal(grupoGeometria, -360, 360, "°", 1);
  opacidad = cajaEntera(grupoGeometria, 0, 100, " %");
  fg->addRow("X", x);
  fg->addRow("Y", y);
  fg->addRow("Ancho", ancho);
  fg->addRow("Alto", alto);
  fg->addRow(u("Rotación"), rotacion);
  fg->addRow("Opacidad", opacidad);

  grupoCapas = grupo("Capas");
  auto* fc = new QVBoxLayout(grupoCapas);
  auto* filaZ = new QFormLayout;
  // The whole int range is allowed so that any stored layer number can be shown without being
  // clamped.
  capa = cajaEntera(grupoCapas, INT_MIN, INT_MAX, "");
  capa->setToolTip(u("Orden de dibujo: mayor = más al frente"));
  filaZ->addRow("Z-index", capa);
  fc->addLayout(filaZ);
  // Adds a row of two buttons, each bound to an editor operation given as a member pointer.
  auto fila = [&](const char* a, void (editor::Editor::*opA)(), const char* b, void (editor::Editor::*opB)()) {
    auto* h = new QHBoxLayout;
    for (auto [texto, op] : {std::pair{a, opA}, std::pair{b, opB}}) {
      auto* p = new QPushButton(u(texto), grupoCapas);
      // op = op makes a copy of the structured binding, which cannot be captured directly in C++17
      // and would not outlive the loop anyway.
      connect(p, &QPushButton::clicked, this, [this, op = op] {
        (this->editor->*op)();
        // Reordering changes the element's layer number, so the panel is loaded again before
        // listeners are told.
        sincronizar();
        emit documentoCambiado();
      });
      h->addWidget(p);
    }
    fc->addLayout(h);
  };
  fila("Al frente", &editor::Editor::traerAlFrente, "Al fondo", &editor::Editor::enviarAlFondo);
  fila("Adelante", &editor::Editor::adelanteUnNivel, "Atrás", &editor::Editor::atrasUnNivel);

  grupoAlinear = grupo("Alinear en la diapositiva");
  auto* rejilla = new QGridLayout(grupoAlinear);
  const char* const alinear[] = {"Izquierda", "Centro", "Derecha", "Arriba", "Medio", "Abajo"};
  for (int i = 0; i < 6; ++i) {
    auto* p = new QPushButton(alinear[i], grupoAlinear);
    // Row i / 3, column i % 3: "Medio", i = 4, lands in row 1, column 1. The same i is the code
    // handed to alinearSeleccion, so the order of the labels matters.
    rejilla->addWidget(p, i / 3, i % 3);
    connect(p, &QPushButton::clicked, this, [this, i] { alinearSeleccion(i); });
  }
  capaContenido->addStretch();

  // Slide.
  connect(duracion, &QSpinBox::editingFinished, this, [this] {
    if (!sinCambio(duracion)) aplicarPropiedadesDiapositiva();
  });
  // activated is emitted for a user's choice but not for setCurrentIndex, so loading the combo
  // boxes does not write anything back.
  connect(transicion, &QComboBox::activated, this, [this] { aplicarPropiedadesDiapositiva(); });
  connect(direccion, &QComboBox::activated, this, [this] { aplicarPropiedadesDiapositiva(); });
  connect(fondo, &QPushButton::clicked, this, [this] {
    nucleo::Diapositiva* d = editor->diapositiva();
    if (!d) return;
    const uint32_t c = elegirColor(d->fondo);
    // elegirColor returns the old colour when the dialog is cancelled, so this one test covers
    // both cancelling and choosing the same colour.
    if (c == d->fondo) return;
    // The command takes all the slide's properties together; duration and transition are passed on
    // as they are so that just the background changes.
    editor->ejecutar(std::make_unique<editor::CmdPropiedadesDiapositiva>(editor->diapositivaActual, d->duracion,
                                                                         d->transicion, c));
    sincronizar();
    emit documentoCambiado();
  });
  connect(transiciones, &QDoubleSpinBox::editingFinished, this, [this] {
    if (sincronizando || sinCambio(transiciones)) return;
    // This value belongs to the whole presentation and is written directly instead of through a
    // command, so the modified flag has to be set by hand.
    presentacion->duracionTransicion = transiciones->value();
    presentacion->modificado = true;
    // Enter and the later loss of focus both emit editingFinished; recording the new value makes
    // the second one count as unchanged.
    transiciones->setProperty("cargado", transiciones->value());
    emit documentoCambiado();
  });

  // Text: each control writes its own attribute to every run.
  auto enFragmentos = [this](std::function<void(nucleo::Fragmento&)> cambio, const char* nombre) {
    aplicarCambioElemento(
        [cambio](nucleo::Elemento& e) {
          if (auto* t = e.texto())
            for (nucleo::Fragmento& f : t->fragmentos) cambio(f);
        },
        u(nombre));
  };
  connect(fuente, &QComboBox::activated, this, [this, enFragmentos] {
    const std::string familia = fuente->currentText().toStdString();
    enFragmentos([familia](nucleo::Fragmento& f) { f.fuente = familia; }, "Formato de texto");
  });
  connect(tamano, &QDoubleSpinBox::editingFinished, this, [this, enFragmentos] {
    if (sinCambio(tamano)) return;
    const float puntos = float(tamano->value());
    enFragmentos([puntos](nucleo::Fragmento& f) { f.tamano = puntos; }, "Formato de texto");
  });
  // Each button is paired with a pointer to the bool it controls, so one handler body serves the
  // three styles.
  for (auto [b, campo] : {std::pair{negrita, &nucleo::Fragmento::negrita}, std::pair{cursiva, &nucleo::Fragmento::cursiva},
                          std::pair{subrayado, &nucleo::Fragmento::subrayado}}) {
    connect(b, &QToolButton::clicked, this, [b = b, campo = campo, enFragmentos] {
      const bool activo = b->isChecked();
      enFragmentos([campo, activo](nucleo::Fragmento& f) { f.*campo = activo; }, "Formato de texto");
    });
  }
  connect(colorTexto, &QPushButton::clicked, this, [this] {
    const nucleo::Elemento* e = elementoCargado();
    if (!e || !e->texto()) return;
    // The first run stands for the whole text, as in sincronizarElemento; a text without runs
    // starts the dialog at opaque black.
    const uint32_t actual = e->texto()->fragmentos.empty() ? 0xFF000000u : e->texto()->fragmentos.front().color;
    const uint32_t c = elegirColor(actual);
    if (c == actual) return;
    aplicarCambioElemento(
        [c](nucleo::Elemento& el) {
          if (auto* t = el.texto())
            for (nucleo::Fragmento& f : t->fragmentos) f.color = c;
        },
        "Color de texto");
  });
  connect(alineacion, &QComboBox::activated, this, [this](int i) {
    aplicarCambioElemento(
        [i](nucleo::Elemento& e) {
          if (auto* t = e.texto()) t->alineacion = uint8_t(i);
        },
        u("Alineación"));
  });
  connect(sangria, &QDoubleSpinBox::editingFinished, this, [this] {
    if (sinCambio(sangria)) return;
    const float v = float(sangria->value());
    aplicarCambioElemento(
        [v](nucleo::Elemento& e) {
          if (auto* t = e.texto()) t->sangria = v;
        },
        u("Sangría"));
  });

  // Shape.
  auto colorForma = [this](uint32_t nucleo::ContenidoForma::*campo, const char* nombre) {
    const nucleo::Elemento* e = elementoCargado();
    if (!e || !e->forma()) return;
    const uint32_t actual = e->forma()->*campo;
    const uint32_t c = elegirColor(actual);
    if (c == actual) return;
    aplicarCambioElemento(
        [campo, c](nucleo::Elemento& el) {
          if (auto* f = el.forma()) f->*campo = c;
        },
        u(nombre));
  };
  connect(relleno, &QPushButton::clicked, this, [colorForma] { colorForma(&nucleo::ContenidoForma::relleno, "Color de relleno"); });
  connect(borde, &QPushButton::clicked, this, [colorForma] { colorForma(&nucleo::ContenidoForma::borde, "Color de borde"); });
  connect(grosor, &QComboBox::activated, this, [this](int i) {
    aplicarCambioElemento(
        [i](nucleo::Elemento& e) {
          if (auto* f = e.forma()) f->grosor = uint8_t(i);
        },
        "Grosor de borde");
  });
  connect(sinBorde, &QCheckBox::clicked, this, [this](bool marcado) {
    aplicarCambioElemento(
        [marcado](nucleo::Elemento& e) {
          if (auto* f = e.forma()) f->sinBorde = marcado;
        },
        marcado ? "Sin borde" : "Con borde");
  });

  // Geometry, opacity, layer.
  for (QDoubleSpinBox* caja : {x, y, ancho, alto, rotacion})
    connect(caja, &QDoubleSpinBox::editingFinished, this, [this, caja] { aplicarGeometria(caja); });
  connect(opacidad, &QSpinBox::editingFinished, this, [this] {
    if (sinCambio(opacidad)) return;
    // The box holds whole percent and the element a fraction: 45 becomes 0.45.
    const double v = opacidad->value() / 100.0;
    aplicarCambioElemento([v](nucleo::Elemento& e) { e.opacidad = v; }, "Opacidad");
  });
  connect(capa, &QSpinBox::editingFinished, this, [this] {
    // Hiding or disabling a focused box during sincronizar takes its focus away and can emit
    // editingFinished halfway through a load, when box and element may not match. The flag blocks
    // that.
    if (sincronizando || sinCambio(capa)) return;
    const nucleo::Elemento* e = elementoCargado();
    if (!e || capa->value() == e->capa) return;
    // Uses the slide index stored when the panel was loaded, since the ids of elementoCargado are
    // looked up on that slide and the editor may have moved to another.
    editor->ejecutar(std::make_unique<editor::CmdCambiarCapas>(
        diapositivaCargada, std::vector<std::pair<uint64_t, int32_t>>{{e->id, capa->value()}}, "Cambiar capa"));
    capa->setProperty("cargado", capa->value());
    emit documentoCambiado();
  });
  connect(reemplazar, &QPushButton::clicked, this, [this] { reemplazarImagen(); });

  return pagina(contenido);
}

QWidget* Inspector::construirAnimacion() {
  auto* contenido = new QWidget;
  auto* capaContenido = new QVBoxLayout(contenido);
  capaContenido->setContentsMargins(8, 8, 8, 8);
  capaContenido->setSpacing(8);
  pista = new QLabel(u("Seleccioná un elemento para editar su animación."), contenido);
  pista->setWordWrap(true);
  pista->setStyleSheet(kGris);
  capaContenido->addWidget(pista);
  entrada = construirGrupoAnimacion("Entrada", true);
  salida = construirGrupoAnimacion("Salida", false);
  capaContenido->addWidget(entrada.grupo);
  capaContenido->addWidget(salida.grupo);
  capaContenido->addStretch();
  return pagina(contenido);
}

// Builds the controls for one of the two animations. esEntrada selects the direction names and
// travels with every edit, telling aplicarAnimaciones which of the two to change.
Inspector::ControlesAnimacion Inspector::construirGrupoAnimacion(const QString& titulo, bool esEntrada) {
  ControlesAnimacion c;
  c.grupo = new QGroupBox(titulo);
  auto* f = new QFormLayout(c.grupo);
  c.activa = new QCheckBox("Activa", c.grupo);
  c.tipo = new QComboBox(c.grupo);
  // The item index is the animation type number, so the items are added in numeric order with no
  // gaps.
  for (uint8_t i = 0; i < nucleo::kTiposAnimacion; ++i) c.tipo->addItem(u(nucleo::nombreAnimacion(i)));
  c.tipo->setCurrentIndex(1);
  c.direccion = new QComboBox(c.grupo);
  for (uint8_t i = 0; i < nucleo::kDirecciones; ++i)
    c.direccion->addItem(u(esEntrada ? nucleo::nombreDireccionEntrada(i) : nucleo::nombreDireccionSalida(i)));
  c.panelAnclas = new QWidget(c.grupo);
  auto* rejilla = new QGridLayout(c.panelAnclas);
  rejilla->setSpacing(2);
  rejilla->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 9; ++i) {
    c.anclas[size_t(i)] = new QToolButton(c.panelAnclas);
    c.anclas[size_t(i)]->setCheckable(true);
    // Exclusivity applies among buttons with the same parent; panelAnclas holds just these nine,
    // so one group's choice does not disturb the other's.
    c.anclas[size_t(i)]->setAutoExclusive(true);
    c.anclas[size_t(i)]->setFixedSize(22, 22);
    // Buttons without text: the border shows the cells that are not pressed.
    c.anclas[size_t(i)]->setStyleSheet(
        "QToolButton { min-width: 0px; min-height: 0px; border: 1px solid #4A7FA8; border-radius: 3px; }"
        "QToolButton:checked { background: #1A6BAF; border-color: #2E7FC2; }");
    rejilla->addWidget(c.anclas[size_t(i)], i / 3, i % 3);
  }
  // Index 4 is row 1, column 1, the centre of the 3 × 3 grid.
  c.anclas[4]->setChecked(true);
  c.momento = cajaReal(c.grupo, 0, 600, " s", 2, 0.1);
  c.duracion = cajaReal(c.grupo, 0.1, 60, " s", 2, 0.1);
  c.duracion->setValue(0.5);
  f->addRow(c.activa);
  f->addRow("Tipo", c.tipo);
  f->addRow(u("Dirección"), c.direccion);
  f->addRow("Punto de origen", c.panelAnclas);
  f->addRow("Momento", c.momento);
  f->addRow(u("Duración"), c.duracion);

  auto aplicar = [this, esEntrada](const QObject* origen) { aplicarAnimaciones(esEntrada, origen); };
  // The pointers are copied out of c one by one: c is a local returned by value, so a reference to
  // it would dangle by the time a signal arrives.
  connect(c.activa, &QCheckBox::clicked, this, [aplicar, o = c.activa] { aplicar(o); });
  connect(c.tipo, &QComboBox::activated, this, [aplicar, o = c.tipo] { aplicar(o); });
  connect(c.direccion, &QComboBox::activated, this, [aplicar, o = c.direccion] { aplicar(o); });
  for (QToolButton* a : c.anclas) connect(a, &QToolButton::clicked, this, [aplicar, a] { aplicar(a); });
  for (QDoubleSpinBox* caja : {c.momento, c.duracion})
    connect(caja, &QDoubleSpinBox::editingFinished, this, [aplicar, caja] {
      if (!sinCambio(caja)) aplicar(caja);
    });
  return c;
}

// Reads both values as properties because QAbstractSpinBox has no value(); one function then
// serves integer and real boxes. A box that was never loaded has no "cargado" and counts as
// changed.
bool Inspector::sinCambio(const QAbstractSpinBox* caja) {
  return caja->property("cargado") == caja->property("value");
}

// Records what the box holds after clamping to its range, not the value asked for. A document
// value outside the range is thus shown clamped but is not written back unless the user edits it.
void Inspector::cargar(QSpinBox* caja, int valor) {
  caja->setValue(valor);
  caja->setProperty("cargado", caja->value());
}

// Reading the value back also absorbs rounding. An x of 10.26 in a box with one decimal is held as
// 10.3, and "cargado" becomes 10.3 too, so leaving the box untouched keeps 10.26 in the document.
void Inspector::cargar(QDoubleSpinBox* caja, double valor) {
  caja->setValue(valor);
  caja->setProperty("cargado", caja->value());
}

// Looks the element up on every call instead of keeping a pointer, which edits to the vectors
// could invalidate. Returns null when nothing was loaded or the slide index is now past the end;
// callers must check.
nucleo::Elemento* Inspector::elementoCargado() {
  if (idCargado == 0 || diapositivaCargada >= presentacion->diapositivas.size()) return nullptr;
  return presentacion->diapositivas[diapositivaCargada].buscarElemento(idCargado);
}

void Inspector::sincronizar() {
  sincronizando = true;
  const nucleo::Elemento* e = editor->elementoUnico();
  const size_t n = editor->seleccion.size();
  // Id 0 means that no single element is loaded. Both this and the slide index are set before any
  // group is hidden or filled.
  idCargado = e ? e->id : 0;
  diapositivaCargada = editor->diapositivaActual;
  grupoDiapositiva->setVisible(n == 0);
  grupoTexto->setVisible(e && e->texto());
  grupoForma->setVisible(e && e->forma());
  grupoImagen->setVisible(e && e->imagen());
  grupoGeometria->setVisible(e != nullptr);
  grupoCapas->setVisible(n > 0);
  grupoAlinear->setVisible(n > 0);
  // With several elements selected there is no single layer number to edit, yet the buttons for
  // reordering and aligning stay usable.
  capa->setEnabled(e != nullptr);
  if (n == 0) sincronizarDiapositiva();
  if (e) sincronizarElemento(*e);
  sincronizarAnimacion(e);
  sincronizando = false;
}

void Inspector::sincronizarDiapositiva() {
  const nucleo::Diapositiva* d = editor->diapositiva();
  if (!d) return;
  const int minimoSegundos = d->duracionMinima();
  // The minimum is set first because it can push the old value up; cargar then records the final
  // one. With a minimum of 8 and a stored duration of 5, the box shows 8 and nothing is written.
  duracion->setMinimum(minimoSegundos);
  cargar(duracion, d->duracion);
  minimo->setText(u("Mínimo automático: %1 s (según animaciones)").arg(minimoSegundos));
  const uint8_t tipo = nucleo::tipoTransicion(d->transicion);
  transicion->setCurrentIndex(tipo);
  direccion->setCurrentIndex(nucleo::direccionTransicion(d->transicion));
  direccion->setEnabled(tipo == 2);
  pintarBotonColor(fondo, d->fondo);
  cargar(transiciones, presentacion->duracionTransicion);
}

void Inspector::sincronizarElemento(const nucleo::Elemento& e) {
  cargar(x, e.x);
  cargar(y, e.y);
  cargar(ancho, e.ancho);
  cargar(alto, e.alto);
  cargar(rotacion, e.rotacion);
  // Adding 0.5 rounds to the nearest percent. An opacity of 0.29 times 100 gives slightly less
  // than 29 in binary, which the bare conversion would cut to 28.
  cargar(opacidad, int(100 * e.opacidad + 0.5));
  cargar(capa, e.capa);
  if (const nucleo::ContenidoForma* f = e.forma()) {
    pintarBotonColor(relleno, f->relleno);
    pintarBotonColor(borde, f->borde);
    grosor->setCurrentIndex(nucleo::grosor(*f));
    sinBorde->setChecked(f->sinBorde);
    // Colour and thickness are disabled while the border is off, but still show the stored values.
    borde->setEnabled(!f->sinBorde);
    grosor->setEnabled(!f->sinBorde);
  } else if (const nucleo::ContenidoImagen* im = e.imagen()) {
    infoImagen->setText(u("%1 · %2×%3 px").arg(QString::fromStdString(im->formato).toUpper()).arg(im->ancho).arg(im->alto));
  } else if (const nucleo::ContenidoTexto* t = e.texto()) {
    const nucleo::RolTexto r = nucleo::rol(*t);
    rol->setText(u(nucleo::nombreRol(r)));
    // The controls show the first run's format, or the defaults of Fragmento when there are no
    // runs. Runs with other formats keep them until a control is used.
    const nucleo::Fragmento base = t->fragmentos.empty() ? nucleo::Fragmento() : t->fragmentos.front();
    const int i = fuente->findText(QString::fromStdString(base.fuente), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A font missing from the list shows as the first entry. This is display only: the element
    // keeps its own font name until the user picks one.
    fuente->setCurrentIndex(i < 0 ? 0 : i);
    cargar(tamano, base.tamano);
    negrita->setChecked(base.negrita);
    cursiva->setChecked(base.cursiva);
    subrayado->setChecked(base.subrayado);
    pintarBotonColor(colorTexto, base.color);
    alineacion->setCurrentIndex(nucleo::alineacion(*t));
    cargar(sangria, t->sangria);
    // Alignment and indent can be edited only for the paragraph role; for other roles the values
    // are shown but locked.
    alineacion->setEnabled(r == nucleo::RolTexto::Parrafo);
    sangria->setEnabled(r == nucleo::RolTexto::Parrafo);
  }
}

void Inspector::sincronizarAnimacion(const nucleo::Elemento* e) {
  pista->setVisible(e == nullptr);
  entrada.grupo->setVisible(e != nullptr);
  salida.grupo->setVisible(e != nullptr);
  if (!e) return;
  mostrarAnimacion(entrada, e->entrada);
  mostrarAnimacion(salida, e->salida);
}

void Inspector::pintarBotonColor(QPushButton* boton, uint32_t argb) {
  const QColor color = QColor::fromRgba(argb);
  boton->setText(color.name().toUpper());
  // The caption turns black or white to stay readable on its own colour. For #1A6BAF the lightness
  // is (175 + 26) / 2 = 100, below 129, so the text is white; #C8D8E8 gives 216 and black.
  boton->setStyleSheet(QString("QPushButton { background: %1; color: %2; }")
                           .arg(color.name().toLower(), color.lightness() >= 129 ? "#000000" : "#FFFFFF"));
}

uint32_t Inspector::elegirColor(uint32_t actual) {
  const QColor c = QColorDialog::getColor(QColor::fromRgba(actual), this, "Elegir color");
  // A cancelled dialog returns an invalid colour, reported to callers as no change.
  if (!c.isValid()) return actual;
  // Packs the channels as 0xAARRGGBB, the layout QColor::fromRgba reads: alpha 255 with 26, 107,
  // 175 gives 0xFF1A6BAF. The casts to unsigned come first because shifting an alpha of 255 left
  // by 24 does not fit in a signed int.
  return uint32_t(c.alpha()) << 24 | uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.blue());
}

}  // namespace interfaz
