// Clipboard commands and the table properties dialog.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <cmath>

#include "interfaz/ventana.h"
#include "interfaz/widget_documento.h"

namespace interfaz {

namespace {

// 72 points to the inch divided by 2.54 centimetres to the inch.
constexpr double kPuntosPorCmExacto = 28.346456692913385;

// What a spin box of two decimals shows for a length in points.
double cmMostrados(double puntos) { return std::round(puntos / kPuntosPorCmExacto * 100.0) / 100.0; }

}  // namespace

void VentanaPrincipal::copiar() {
  const std::string t = editor.textoSeleccionado();
  // Without a selection the clipboard keeps what it had.
  if (t.empty()) return;
  QApplication::clipboard()->setText(QString::fromStdString(t), QClipboard::Clipboard);
}

void VentanaPrincipal::cortar() {
  // The text is read before the deletion, which leaves nothing selected to copy.
  const std::string t = editor.textoSeleccionado();
  if (t.empty()) return;
  QApplication::clipboard()->setText(QString::fromStdString(t), QClipboard::Clipboard);
  editor.eliminarSeleccion();
  refrescarDocumento();
  renderizador.asegurarCursorVisible(documento);
  actualizarTitulo();
  actualizarBarraInferior();
}

void VentanaPrincipal::pegar() {
  QString s = QApplication::clipboard()->text(QClipboard::Clipboard);
  if (s.isEmpty()) return;
  // The pair goes first: replacing single \r characters before it would turn "a\r\nb" into two
  // line breaks instead of one.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // The filter below drops control characters, so a tab left as it is would vanish and join the
  // words on either side.
  s.replace(QLatin1Char('\t'), QLatin1Char(' '));
  QString limpio;
  limpio.reserve(s.size());
  for (const QChar c : s)
    if (c == QLatin1Char('\n') || c == QLatin1Char(' ') || c.isPrint()) limpio += c;
  editor.insertarTexto(limpio.toStdString());
  refrescarDocumento();
  // The caret may now be pages further on: the view follows it, as after typing.
  renderizador.asegurarCursorVisible(documento);
  actualizarTitulo();
  actualizarBarraInferior();
}

void VentanaPrincipal::propiedadesTabla() {
  const nucleo::NodoTabla* t = editor.tablaActual();
  if (!t) return;
  QDialog dialogo(this);
  dialogo.setWindowTitle(QStringLiteral("Propiedades de tabla"));
  dialogo.setMinimumWidth(320);  // room for the whole title beside the window buttons
  auto* forma = new QFormLayout(&dialogo);
  std::vector<QDoubleSpinBox*> anchos;
  auto campo = [&](double minimo, double maximo, double puntos) {
    auto* c = new QDoubleSpinBox(&dialogo);
    c->setRange(minimo, maximo);
    c->setDecimals(2);
    c->setSuffix(QStringLiteral(" cm"));
    // The box rounds to two decimals and pulls the value into its range: 100 points show as 3.53,
    // and a column of 0.3 cm shows as 0.50.
    c->setValue(puntos / kPuntosPorCmExacto);
    return c;
  };
  for (int32_t i = 0; i < t->columnas; ++i) {
    // A column without a stored width counts as 0, which the field shows as its minimum of 0.5.
    const double puntos = size_t(i) < t->anchos.size() ? t->anchos[size_t(i)] : 0.0;
    anchos.push_back(campo(0.5, 30.0, puntos));
    forma->addRow(QStringLiteral("Ancho columna %1").arg(i + 1), anchos.back());
  }
  QDoubleSpinBox* alto = campo(0.2, 20.0, t->altoMinimo);
  forma->addRow(QStringLiteral("Alto mínimo de fila"), alto);
  auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
  connect(botones, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
  connect(botones, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
  forma->addRow(botones);
  if (dialogo.exec() != QDialog::Accepted) return;

  // A field left as it was shown keeps the stored length: two decimals of centimetres would
  // otherwise rewrite every width slightly and add undo steps for nothing.
  t = editor.tablaActual();
  // The dialog ran its own event loop, so the table is fetched again instead of trusting the
  // earlier pointer, and it may be gone.
  if (!t) return;
  std::vector<float> nuevos(size_t(t->columnas));
  bool cambianAnchos = false;
  for (size_t i = 0; i < anchos.size() && i < nuevos.size(); ++i) {
    const double previo = i < t->anchos.size() ? t->anchos[i] : 0.0;
    // Compares with what the field showed, including its limits, within half of the last decimal.
    // An untouched 100 points stays 100, where converting 3.53 back would give about 100.06.
    const bool igual = std::fabs(anchos[i]->value() - std::clamp(cmMostrados(previo), 0.5, 30.0)) < 0.005;
    nuevos[i] = igual && i < t->anchos.size() ? t->anchos[i] : float(anchos[i]->value() * kPuntosPorCmExacto);
    // A column that had no stored width counts as changed even if its field was left alone,
    // because it now gets one.
    cambianAnchos = cambianAnchos || !igual || i >= t->anchos.size();
  }
  const bool cambiaAlto = std::fabs(alto->value() - std::clamp(cmMostrados(t->altoMinimo), 0.2, 20.0)) >= 0.005;
  // Accepting without a real change leaves the history and the modified state alone.
  if (!cambianAnchos && !cambiaAlto) return;
  if (cambianAnchos) editor.aplicarAnchosColumna(nuevos);
  if (cambiaAlto) editor.aplicarAltoMinFila(float(alto->value() * kPuntosPorCmExacto));
  refrescarDocumento();
  onDocumentoModificado();
}

}  // namespace interfaz
