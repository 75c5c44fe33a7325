/*
 * Builds the formula bar and the sheet-tab bar and carries out what the user does in them, along
 * with freezing panes and summing up the selection. The workbook and the editor's selection hold
 * the state; the widgets are filled from them, and refrescarTodo brings the whole window back in
 * line after a change. Filling a widget must not pass for user input, so the entry is written
 * under the `sincronizando` flag and the tabs are rebuilt with signals blocked. Text still open in
 * the in-cell editor has to be stored before another sheet becomes active.
 */
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>

#include "interfaz/ventana.h"
#include "interfaz/widget_hoja.h"

namespace interfaz {
namespace {

// Guards each use of libro.hoja(libro.activa) below: the index must name an existing sheet, so
// with no sheets at all no index passes.
bool hojaValida(const nucleo::Libro& libro) { return libro.activa >= 0 && libro.activa < libro.numHojas(); }

}  // namespace

QWidget* VentanaPrincipal::crearBarraFormulas() {
  auto* barraF = new QWidget(this);
  barraF->setObjectName("barraFormulas");
  auto* capa = new QHBoxLayout(barraF);
  capa->setContentsMargins(6, 4, 6, 4);
  capa->setSpacing(6);
  cuadroNombre = new QLineEdit(barraF);
  cuadroNombre->setObjectName("cuadroNombre");
  cuadroNombre->setFixedWidth(80);
  cuadroNombre->setAlignment(Qt::AlignCenter);
  connect(cuadroNombre, &QLineEdit::returnPressed, this, [this] { saltarAReferencia(); });
  auto* fx = new QLabel("fx", barraF);
  fx->setObjectName("etiquetaFx");
  entradaFormula = new QLineEdit(barraF);
  entradaFormula->setObjectName("entradaFormula");
  capa->addWidget(cuadroNombre, 0);
  capa->addWidget(fx, 0);
  capa->addWidget(entradaFormula, 1);
  // Qt emits textEdited for typing but not for setText. The flag stays up while the sheet widget
  // takes the text, so a change coming back from it is dropped instead of looping.
  connect(entradaFormula, &QLineEdit::textEdited, this, [this](const QString& texto) {
    if (sincronizando) return;
    sincronizando = true;
    hoja->sincronizarTextoEdicion(texto);
    sincronizando = false;
  });
  connect(entradaFormula, &QLineEdit::returnPressed, this, [this] { confirmarFormula(); });
  return barraF;
}

// Enter in the entry takes one of two paths: with no in-cell editor open the text goes straight to
// the active cell, otherwise the sheet widget commits the edit it already mirrors. Focus then
// returns to the grid so that the keyboard acts on cells again.
void VentanaPrincipal::confirmarFormula() {
  if (!hoja->editando()) {
    const std::string entrada = entradaFormula->text().toStdString();
    editor.establecerContenido(editor.filaActiva, editor.colActiva, entrada);
    // The notice is looked up from the text as typed and stays for 10 seconds; an empty one leaves
    // the status bar alone.
    if (const QString aviso = WidgetHoja::avisoDePunto(entrada); !aviso.isEmpty()) statusBar()->showMessage(aviso, 10000);
  } else {
    hoja->confirmarEdicion(1, 0);
  }
  refrescarTodo();
  hoja->setFocus();
}

// Accepts letters followed by digits and nothing else: " b12 " is trimmed and raised to "B12",
// which selects row 11, while "B12C" stops short of the end and is refused. A refused reference
// leaves the selection as it was, without a message.
void VentanaPrincipal::saltarAReferencia() {
  const QString texto = cuadroNombre->text().trimmed().toUpper();
  int i = 0;
  QString letras, digitos;
  while (i < texto.size() && texto.at(i).isLetter()) letras += texto.at(i++);
  while (i < texto.size() && texto.at(i).category() == QChar::Number_DecimalDigit) digitos += texto.at(i++);
  bool valida = !letras.isEmpty() && !digitos.isEmpty() && i == texto.size();
  if (valida) {
    const int col = nucleo::columnaDesdeNombre(letras.toStdString());
    bool convertido = false;
    const long long numero = digitos.toLongLong(&convertido);
    // The conversion fails by itself beyond 64 bits; this keeps the number within 32 bits as well.
    valida = convertido && numero >= INT32_MIN && numero <= INT32_MAX;
    // Rows are numbered from 1 on screen and from 0 inside: "A1" gives 0, "A65536" gives 65535,
    // the last row accepted, and "A0" gives -1, which is refused.
    const long long fila = numero - 1;
    if (valida && fila >= 0 && fila <= 65535 && col >= 0) {
      editor.seleccionar(int(fila), col);
      hoja->asegurarVisible();
      actualizarBarraFormulas();
      actualizarResumen();
    }
  }
  hoja->setFocus();
}

// Shows what was typed into the active cell, such as a formula, and not its result. A cell that is
// not stored gives a null pointer, which empties the entry and releases the style buttons.
void VentanaPrincipal::actualizarBarraFormulas() {
  cuadroNombre->setText(QString::fromStdString(nucleo::nombreRef(editor.filaActiva, editor.colActiva)));
  const nucleo::Celda* celda =
      hojaValida(libro) ? libro.hoja(libro.activa).celda(editor.filaActiva, editor.colActiva) : nullptr;
  // The in-cell editor mirrors into the entry while it is open; the guard keeps it from echoing.
  sincronizando = true;
  entradaFormula->setText(celda ? QString::fromStdString(celda->entrada) : QString());
  sincronizando = false;
  // setChecked does not emit clicked, the signal the toolbar actions hang from, so showing the
  // cell's format does not toggle it.
  if (btnNegrita) btnNegrita->setChecked(celda && celda->formato.negrita);
  if (btnCursiva) btnCursiva->setChecked(celda && celda->formato.cursiva);
  if (btnSubrayado) btnSubrayado->setChecked(celda && celda->formato.subrayado);
}

QWidget* VentanaPrincipal::crearBarraPestanas() {
  auto* barraP = new QWidget(this);
  barraP->setObjectName("barraPestanas");
  auto* capa = new QHBoxLayout(barraP);
  capa->setContentsMargins(4, 0, 4, 0);
  capa->setSpacing(2);
  pestanas = new QTabBar(barraP);
  pestanas->setExpanding(false);
  pestanas->setDrawBase(false);
  pestanas->setContextMenuPolicy(Qt::CustomContextMenu);
  // Qt also emits this when tabs are added or removed in code, which is why actualizarPestanas
  // blocks signals.
  connect(pestanas, &QTabBar::currentChanged, this, [this](int i) { cambiarHoja(i); });
  // A double click beside the tabs gives -1, which renombrarHoja turns away.
  connect(pestanas, &QTabBar::tabBarDoubleClicked, this, [this](int i) { renombrarHoja(i); });
  connect(pestanas, &QTabBar::customContextMenuRequested, this, [this](const QPoint& p) { menuPestana(p); });
  auto* mas = new QToolButton(barraP);
  mas->setText("+");
  mas->setObjectName("btnNuevaHoja");
  mas->setToolTip("Hoja nueva");
  connect(mas, &QToolButton::clicked, this, [this] { agregarHoja(); });
  capa->addWidget(pestanas);
  capa->addWidget(mas);
  capa->addStretch(1);
  return barraP;
}

void VentanaPrincipal::menuPestana(const QPoint& p) {
  const int i = pestanas->tabAt(p);
  // The click fell beside the tabs.
  if (i < 0) return;
  QMenu menu(this);
  QAction* renombrar = menu.addAction("Renombrar hoja");
  QAction* eliminar = menu.addAction("Eliminar hoja");
  // The last sheet cannot be deleted; eliminarHoja checks this again.
  eliminar->setEnabled(libro.numHojas() > 1);
  // Null when the menu is dismissed, so neither branch runs.
  QAction* elegida = menu.exec(pestanas->mapToGlobal(p));
  if (elegida == renombrar) renombrarHoja(i);
  else if (elegida == eliminar) eliminarHoja(i);
}

namespace {

// At most `maximo` characters of a UTF-8 name, "…" when cut. Only the start is converted: a sheet
// name may be megabytes long, and laying out a whole one in a tab took many seconds per refresh.
QString nombreAcortado(const std::string& nombre, int maximo) {
  size_t n = 0;
  int caracteres = 0;
  // Each round takes one lead byte and the continuation bytes (10xxxxxx) behind it, so the cut
  // never splits a character. With "año" and a maximum of 2, it takes one byte for "a" and two for
  // "ñ", stops at n = 3 and yields "añ…".
  while (n < nombre.size() && caracteres < maximo) {
    ++n;
    while (n < nombre.size() && (static_cast<unsigned char>(nombre[n]) & 0xC0) == 0x80) ++n;
    ++caracteres;
  }
  QString corto = QString::fromUtf8(nombre.data(), qsizetype(n));
  if (n < nombre.size()) corto += QChar(0x2026);
  return corto;
}

}  // namespace

void VentanaPrincipal::actualizarPestanas() {
  // Unblocked, removing and adding tabs would call cambiarHoja halfway through, moving the active
  // sheet and resetting the selection.
  const bool antes = pestanas->blockSignals(true);
  while (pestanas->count() > 0) pestanas->removeTab(0);
  for (int i = 0; i < libro.numHojas(); ++i) {
    // Long names are elided in the tab; the tooltip shows the name (itself bounded, for a
    // megabyte name would freeze the tooltip too).
    const std::string& nombre = libro.hoja(i).nombre;
    const int pestana = pestanas->addTab(nombreAcortado(nombre, 31));
    // The size is in bytes, so accented names may get a tooltip although they fit whole; a name
    // that was cut has one in any case.
    if (nombre.size() > 31) pestanas->setTabToolTip(pestana, nombreAcortado(nombre, 2000));
  }
  pestanas->setCurrentIndex(libro.activa);
  pestanas->blockSignals(antes);
}

void VentanaPrincipal::cambiarHoja(int i) {
  if (i < 0 || i >= libro.numHojas()) return;
  // Has to come before libro.activa changes, or the pending text would meet the wrong sheet.
  terminarEdicionPendiente();
  libro.activa = i;
  editor.seleccionar(0, 0);
  hoja->mostrarDesdeElInicio();
  actualizarBarraFormulas();
  actualizarResumen();
  hoja->refrescar();
}

void VentanaPrincipal::agregarHoja() {
  terminarEdicionPendiente();
  if (!libro.agregarHoja()) return;
  libro.activa = libro.numHojas() - 1;
  editor.seleccionar(0, 0);
  hoja->mostrarDesdeElInicio();
  refrescarTodo();
}

void VentanaPrincipal::renombrarHoja(int i) {
  if (i < 0 || i >= libro.numHojas()) return;
  bool aceptado = false;
  const QString nombre = QInputDialog::getText(this, "Renombrar hoja", "Nombre de la hoja:", QLineEdit::Normal,
                                               QString::fromStdString(libro.hoja(i).nombre), &aceptado)
                             .trimmed();
  if (!aceptado || nombre.isEmpty()) return;
  const int otra = libro.indiceHoja(nombre.toStdString());
  // Finding the sheet itself is no clash, so confirming the unchanged name passes.
  if (otra != -1 && otra != i) {
    QMessageBox::warning(this, "Hexalvina", "Ya existe una hoja con ese nombre.", QMessageBox::Ok);
    return;
  }
  if (!nucleo::nombreHojaValido(nombre.toStdString())) {
    QMessageBox::warning(this, "Hexalvina", QString::fromUtf8("Ese nombre no se puede usar para una hoja."),
                         QMessageBox::Ok);
    return;
  }
  motor.renombrarHoja(i, nombre.toStdString());
  refrescarTodo();
}

void VentanaPrincipal::eliminarHoja(int i) {
  if (libro.numHojas() < 2 || i < 0 || i >= libro.numHojas()) return;
  terminarEdicionPendiente();
  const QString texto = QString::fromUtf8("¿Eliminar la hoja \"%1\"? Esta acción no se puede deshacer.")
                            .arg(QString::fromStdString(libro.hoja(i).nombre));
  // No is the default button, so a hasty Enter keeps the sheet.
  if (QMessageBox::question(this, "Hexalvina", texto, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
      QMessageBox::Yes) {
    return;
  }
  libro.eliminarHoja(i);
  // Formulas on the remaining sheets may have used the deleted one, so everything is computed
  // again before the window is refreshed.
  motor.recalcularTodo();
  editor.seleccionar(0, 0);
  refrescarTodo();
}

void VentanaPrincipal::inmovilizarFilas() {
  if (hojaValida(libro)) {
    // A count, not an index: with the fifth row active (index 4), five rows are frozen. Zero means
    // none, as liberarPaneles sets it.
    libro.hoja(libro.activa).filasInmovilizadas = editor.filaActiva + 1;
    libro.modificado = true;
  }
  refrescarTodo();
}

void VentanaPrincipal::inmovilizarColumnas() {
  if (hojaValida(libro)) {
    libro.hoja(libro.activa).columnasInmovilizadas = editor.colActiva + 1;
    libro.modificado = true;
  }
  refrescarTodo();
}

void VentanaPrincipal::liberarPaneles() {
  if (hojaValida(libro)) {
    libro.hoja(libro.activa).filasInmovilizadas = 0;
    libro.hoja(libro.activa).columnasInmovilizadas = 0;
    libro.modificado = true;
  }
  refrescarTodo();
}

void VentanaPrincipal::actualizarResumen() {
  if (!hojaValida(libro)) {
    etiquetaResumen->clear();
    return;
  }
  // The anchor may lie below or to the right of the active cell, so the corners are put in order
  // first.
  const int f1 = std::min(editor.filaAncla, editor.filaActiva);
  const int f2 = std::max(editor.filaAncla, editor.filaActiva);
  const int c1 = std::min(editor.colAncla, editor.colActiva);
  const int c2 = std::max(editor.colAncla, editor.colActiva);
  long long cuenta = 0;
  long long numericos = 0;
  double suma = 0;
  // Only the stored cells of the rectangle: a whole-sheet selection costs what the sheet holds.
  libro.hoja(libro.activa).recorrerRango(f1, c1, f2, c2, [&](int32_t, int32_t, const nucleo::Celda& c) {
    // A stored cell may be empty, and then it does not count.
    if (c.tipo == nucleo::TipoCelda::Vacia) return;
    ++cuenta;
    if (c.tipo == nucleo::TipoCelda::Numero) {
      suma += c.numero;
      ++numericos;
    } else if (c.tipo == nucleo::TipoCelda::Formula && c.valor.tipo == nucleo::TipoValor::Numero) {
      suma += c.valor.numero;
      ++numericos;
    }
  });
  // Without numbers there is no average to divide for; the count alone is shown, from two filled
  // cells up.
  if (numericos == 0) {
    if (cuenta < 2) etiquetaResumen->clear();
    else etiquetaResumen->setText(QString("  Cuenta: %1").arg(cuenta));
    return;
  }
  nucleo::Formato f;
  f.formatoNumero = nucleo::FormatoNumero::General;
  f.decimales = 2;
  f.miles = false;
  // Cells holding 10, 20 and "abc" give a sum of 30, an average of 15 and a count of 3: text
  // counts but does not weigh on the average.
  etiquetaResumen->setText(QString::fromUtf8("  Suma: %1   ·   Promedio: %2   ·   Cuenta: %3")
                               .arg(QString::fromStdString(nucleo::formatearNumero(suma, f)),
                                    QString::fromStdString(nucleo::formatearNumero(suma / double(numericos), f)))
                               .arg(cuenta));
}

void VentanaPrincipal::actualizarEstadoDatos() {
  // Sorting needs more than one cell, that is, an anchor apart from the active cell.
  const bool varias = editor.filaAncla != editor.filaActiva || editor.colAncla != editor.colActiva;
  if (accionOrdenarAsc) accionOrdenarAsc->setEnabled(varias);
  if (accionOrdenarDesc) accionOrdenarDesc->setEnabled(varias);
}

// The common last step of actions that change the workbook or the selection. It uses the sheet
// widget, the formula bar and the tabs without testing them, so they must exist by then.
void VentanaPrincipal::refrescarTodo() {
  actualizarTitulo();
  actualizarBarraFormulas();
  actualizarResumen();
  actualizarPestanas();
  actualizarEstadoDatos();
  actualizarEstadoBotones();
  actualizarMemoria();
  hoja->refrescar();
}

}  // namespace interfaz
