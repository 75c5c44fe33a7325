/*
 * Looks a word up in the offline dictionary, shows the entry as HTML and can open the same word in
 * the RAE's online dictionary. Typed words and words passed in by the main window both end in
 * buscar, which stores the trimmed text in ultimaBusqueda_. The RAE button uses that stored word
 * and not the field, so it follows the last search even if the field was edited since. The
 * dictionary is only borrowed and must outlive the window.
 */
#include "interfaz/ventana_diccionario.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "diccionario/diccionario.h"

namespace interfaz {

// Turns "<b>" into "&lt;b&gt;", so text from the database shows as written and cannot change the
// layout of the page.
QString escapar(const std::string& texto) { return QString::fromStdString(texto).toHtmlEscaped(); }

VentanaDiccionario::VentanaDiccionario(diccionario::Diccionario* diccionario, QWidget* padre)
    : QWidget(padre, Qt::Window), diccionario_(diccionario) {
  setWindowTitle(QStringLiteral("Diccionario"));
  resize(420, 380);
  auto* columna = new QVBoxLayout(this);
  columna->setContentsMargins(12, 12, 12, 12);
  columna->setSpacing(8);

  auto* arriba = new QHBoxLayout;
  campo_ = new QLineEdit(this);
  campo_->setPlaceholderText(QStringLiteral("Escribí una palabra"));
  auto* botonBuscar = new QPushButton(QStringLiteral("Buscar"), this);
  arriba->addWidget(campo_, 1);
  arriba->addWidget(botonBuscar, 0);
  columna->addLayout(arriba);

  resultado_ = new QTextBrowser(this);
  // A click on a link would otherwise make the browser widget load it in place of the entry.
  resultado_->setOpenLinks(false);
  resultado_->setOpenExternalLinks(false);
  columna->addWidget(resultado_, 1);

  auto* abajo = new QHBoxLayout;
  abajo->addStretch();
  botonRae_ = new QPushButton(QStringLiteral("Ver en RAE"), this);
  // Disabled until a search stores a word, since there is nothing to look up online before that.
  botonRae_->setEnabled(false);
  auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
  abajo->addWidget(botonRae_);
  abajo->addWidget(cerrar);
  columna->addLayout(abajo);

  connect(botonBuscar, &QPushButton::clicked, this, &VentanaDiccionario::buscar);
  connect(campo_, &QLineEdit::returnPressed, this, &VentanaDiccionario::buscar);
  connect(botonRae_, &QPushButton::clicked, this, &VentanaDiccionario::verEnRae);
  connect(cerrar, &QPushButton::clicked, this, &QWidget::close);

  if (!diccionario_ || !diccionario_->listo())
    resultado_->setHtml(QStringLiteral("<p style='color:gray'>El diccionario no está disponible.</p>"));
}

void VentanaDiccionario::buscar() {
  ultimaBusqueda_ = campo_->text().trimmed();
  // Set before the dictionary is checked, so the online lookup works even without the offline one.
  botonRae_->setEnabled(!ultimaBusqueda_.isEmpty());
  if (ultimaBusqueda_.isEmpty()) {
    resultado_->clear();
    return;
  }
  // Leaves the result area as it is, normally with the notice from the constructor.
  if (!diccionario_ || !diccionario_->listo()) return;
  const std::string consulta = ultimaBusqueda_.toStdString();
  const diccionario::Entrada e = diccionario_->buscar(consulta);
  QString html;
  if (e.encontrada) {
    html = QStringLiteral("<h2 style='margin-bottom:2px'>%1</h2>").arg(escapar(e.palabra));
    if (!e.tipo.empty())
      html += QStringLiteral("<p style='color:#7B3FD4;font-style:italic;margin-top:0'>%1</p>").arg(escapar(e.tipo));
    // Entries from a thesaurus hold only synonyms: they are not repeated as a definition.
    if (!e.definicion.empty() && !diccionario::soloSinonimos(e))
      html += QStringLiteral("<p>%1</p>").arg(escapar(e.definicion));
    if (!e.sinonimos.empty()) html += QStringLiteral("<p><b>Sinónimos:</b> %1</p>").arg(escapar(e.sinonimos));
    if (!e.origen.empty()) html += QStringLiteral("<p><b>Origen:</b> %1</p>").arg(escapar(e.origen));
  } else {
    html = QStringLiteral("<p>No encontramos esta palabra en el diccionario.</p>");
    // Only a failed search asks for words with a similar beginning, at most 8 of them.
    const std::vector<std::string> parecidas = diccionario_->sugerirPrefijo(consulta, 8);
    if (!parecidas.empty()) {
      html += QStringLiteral("<p><b>¿Quizás quisiste decir?</b><br>");
      for (const std::string& p : parecidas) html += escapar(p) + QStringLiteral("&nbsp;&nbsp;");
      html += QStringLiteral("</p>");
    }
  }
  resultado_->setHtml(html);
}

void VentanaDiccionario::buscarPalabra(const QString& palabra) {
  campo_->setText(palabra.trimmed());
  // setText does not emit returnPressed, so the search has to be started here.
  buscar();
}

void VentanaDiccionario::enfocarBusqueda() {
  campo_->setFocus();
  campo_->selectAll();
}

void VentanaDiccionario::verEnRae() {
  // The button is disabled in this case, but the method is public and can be called without it.
  if (ultimaBusqueda_.isEmpty()) return;
  // A fixed https base and an encoded word: the browser gets an address, never a command.
  const QByteArray direccion = QByteArray(kBaseDiccionarioEnLinea) + QUrl::toPercentEncoding(ultimaBusqueda_);
  // The bytes are already encoded, "año" being "a%C3%B1o", so they are parsed as such; otherwise
  // the percent signs could be encoded again. Strict mode yields an invalid address instead of
  // repairing a malformed one.
  QDesktopServices::openUrl(QUrl::fromEncoded(direccion, QUrl::StrictMode));
}

}  // namespace interfaz
