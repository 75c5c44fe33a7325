/*
 * Gathers the members of a session one login at a time and hands them over when the start button
 * is pressed. intentarLogin checks the form and sends a request through a client of its own; the
 * answer arrives in alLoginExitoso or alLoginFallido. Both end in refrescarIntegrantes, which
 * derives the buttons and the duration fields from integrantes_ and peticion_. A non-null
 * peticion_ means a check is under way, so it has to be released before its answer is handled.
 */
#include "interfaz/vista_login.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "nucleo/auth_ombrasal.h"

namespace velmora {

VistaLogin::VistaLogin(AuthOmbrasal* cliente, QWidget* parent)
    : QWidget(parent),
      cliente_(cliente),
      usuario_(new QLineEdit),
      clave_(new QLineEdit),
      conDuracion_(new QCheckBox(tr("Indicar duración estimada de la sesión"))),
      duracion_(new QSpinBox),
      mensaje_(new QLabel),
      lista_(new QListWidget),
      entrar_(new QPushButton(tr("Entrar"))),
      empezar_(new QPushButton(tr("Empezar a trabajar"))) {
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(48, 32, 48, 32);

  auto* titulo = new QLabel(tr("Iniciar sesión — Ombrasal"));
  titulo->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
  capa->addWidget(titulo);

  clave_->setEchoMode(QLineEdit::Password);
  duracion_->setRange(15, 480);
  duracion_->setValue(120);
  duracion_->setSuffix(tr(" min"));
  duracion_->setEnabled(false);
  auto* formulario = new QFormLayout;
  formulario->addRow(tr("Usuario:"), usuario_);
  formulario->addRow(tr("Contraseña:"), clave_);
  formulario->addRow(conDuracion_);
  formulario->addRow(tr("Duración:"), duracion_);
  capa->addLayout(formulario);

  entrar_->setDefault(true);
  capa->addWidget(entrar_);
  mensaje_->setWordWrap(true);
  mensaje_->setTextFormat(Qt::PlainText);  // the server's words are never markup
  mensaje_->setStyleSheet(QStringLiteral("color: #B03030;"));
  // Its line is kept while empty, so the form below does not jump at the first message.
  mensaje_->setMinimumHeight(mensaje_->fontMetrics().lineSpacing());
  capa->addWidget(mensaje_);
  capa->addWidget(new QLabel(tr("Integrantes de la sesión:")));
  lista_->setMaximumHeight(120);
  capa->addWidget(lista_);
  empezar_->setEnabled(false);
  capa->addWidget(empezar_);
  capa->addStretch();

  // The refresh also decides whether the duration can be edited, so ticking the box needs no
  // handler of its own.
  connect(conDuracion_, &QCheckBox::toggled, this, &VistaLogin::refrescarIntegrantes);
  connect(entrar_, &QPushButton::clicked, this, &VistaLogin::intentarLogin);
  connect(clave_, &QLineEdit::returnPressed, this, &VistaLogin::intentarLogin);
  connect(empezar_, &QPushButton::clicked, this, [this] {
    if (integrantes_.isEmpty() || peticion_) return;
    // 0 stands for no estimate and cannot be mistaken for a chosen value, because the spin box
    // starts at 15. With the box ticked and the field untouched, 120 is sent.
    emit sesionLista(token_, integrantes_, conDuracion_->isChecked() ? duracion_->value() : 0);
  });
}

void VistaLogin::intentarLogin() {
  // One check at a time: Enter during "Verificando..." must not send the form again.
  if (peticion_) return;
  // Only the user name is trimmed; spaces may belong to a password.
  const QString usuario = usuario_->text().trimmed();
  const QString clave = clave_->text();
  // The password never outlives the attempt, whatever its outcome.
  clave_->clear();
  if (usuario.isEmpty() || clave.isEmpty()) {
    mensaje_->setText(tr("Completá usuario y contraseña."));
    return;
  }
  // Tests typed names as well as server ids, since the two may differ; a known person is turned
  // away without asking the server.
  bool yaEsta = usuarios_.contains(usuario);
  for (const Integrante& integrante : integrantes_) yaEsta = yaEsta || integrante.id == usuario;
  if (yaEsta) {
    mensaje_->setText(tr("Esa persona ya está en la sesión."));
    return;
  }
  usuarioEnviado_ = usuario;
  // An empty path makes urlDe return the base address, so the new client talks to the same server
  // as cliente_.
  peticion_ = new AuthOmbrasal(cliente_->urlDe(QString()), this);
  AuthOmbrasal* peticion = peticion_;
  connect(peticion, &AuthOmbrasal::loginExitoso, this,
          [this, peticion](const QString& token, const QString& id, const QString& nombre) {
            // Only the current check may change the form; an answer from a dropped one is ignored.
            if (peticion != peticion_) return;
            // Released before the answer is handled, or refrescarIntegrantes would still see a
            // check under way and leave the buttons disabled.
            soltarPeticion();
            alLoginExitoso(token, id, nombre);
          });
  connect(peticion, &AuthOmbrasal::loginFallido, this, [this, peticion](const QString& motivo) {
    if (peticion != peticion_) return;
    soltarPeticion();
    alLoginFallido(motivo);
  });
  mensaje_->setText(tr("Verificando..."));
  refrescarIntegrantes();
  // Comes last, when the handlers are connected and peticion_ is set, so no outcome can be missed.
  peticion->login(usuario, clave);
}

void VistaLogin::soltarPeticion() {
  if (!peticion_) return;
  peticion_->disconnect(this);
  // Deferred because this may run inside a signal of that same client, whose arguments are still
  // in use by the handler.
  peticion_->deleteLater();  // takes its reply with it, answered or not
  peticion_ = nullptr;
}

void VistaLogin::alLoginExitoso(const QString& token, const QString& id, const QString& nombre) {
  mensaje_->clear();
  const QString usuario = usuarioEnviado_;
  // A missing id or name falls back to the name as typed when the check was sent, not to what the
  // field holds now.
  Integrante integrante{id.isEmpty() ? usuario : id, nombre.isEmpty() ? usuario : nombre, QString()};
  bool yaEsta = false;
  for (const Integrante& otro : integrantes_) yaEsta = yaEsta || otro.id == integrante.id;
  if (yaEsta) {
    // Another name for someone already listed: the server's id says who it is.
    mensaje_->setText(tr("Esa persona ya está en la sesión."));
    refrescarIntegrantes();
    return;
  }
  // The first member's token serves the whole session; those of later members are not kept.
  if (token_.isEmpty()) token_ = token;
  integrantes_.append(integrante);
  usuarios_.append(usuario);
  usuario_->clear();
  clave_->clear();
  usuario_->setFocus();
  refrescarIntegrantes();
}

void VistaLogin::alLoginFallido(const QString& motivo) {
  mensaje_->setText(motivo);
  clave_->clear();
  refrescarIntegrantes();
}

void VistaLogin::refrescarIntegrantes() {
  const bool hay = !integrantes_.isEmpty();
  const bool libre = peticion_ == nullptr;
  lista_->clear();
  for (const Integrante& integrante : integrantes_) lista_->addItem(integrante.nombre);
  empezar_->setEnabled(hay && libre);
  entrar_->setEnabled(libre);
  entrar_->setText(hay ? tr("Agregar otro integrante") : tr("Entrar"));
  // The duration can be set only before the first member joins; from then on both fields are
  // locked until reiniciar.
  conDuracion_->setEnabled(!hay);
  duracion_->setEnabled(!hay && conDuracion_->isChecked());
}

void VistaLogin::reiniciar() {
  // Goes first, so that no late answer can add a member to the emptied form.
  soltarPeticion();
  integrantes_.clear();
  usuarios_.clear();
  token_.clear();
  usuarioEnviado_.clear();
  usuario_->clear();
  clave_->clear();
  mensaje_->clear();
  conDuracion_->setChecked(false);
  // Called explicitly because setChecked emits toggled only when the box really changes.
  refrescarIntegrantes();
}

}  // namespace velmora
