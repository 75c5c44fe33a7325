/*
 * Switches one window between login, local profiles and the apps of a running session. At start,
 * and after each session ends, decidirPantallaInicial resumes a saved session or shows the
 * profiles while the server is pinged; alDisponible then picks the page by the answer. Both ways
 * of starting a session end in entrarConSesion, and soltarSesion undoes it. Whether sesion_ is
 * null tells the late ping, the timer and the event filter if a session is running.
 */
#include "interfaz/ventana_launcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

#include "interfaz/actualizador.h"
#include "interfaz/vista_apps.h"
#include "interfaz/vista_login.h"
#include "interfaz/vista_perfiles.h"
#include "nucleo/auth_ombrasal.h"
#include "nucleo/json_archivo.h"
#include "nucleo/perfiles_locales.h"
#include "nucleo/sesion.h"

namespace velmora {

namespace {
// In milliseconds: an expired session may go unnoticed for up to a minute.
constexpr int kIntervaloExpiracion = 60000;
}  // namespace

VentanaLauncher::VentanaLauncher(QWidget* parent) : VentanaLauncher(QCoreApplication::applicationDirPath(), parent) {}

VentanaLauncher::VentanaLauncher(const QString& dirLauncher, QWidget* parent)
    : QMainWindow(parent), dirLauncher_(dirLauncher) {
  setWindowTitle(tr("Velmora"));
  resize(760, 560);

  // Can read the configuration already, because dirLauncher_ is set in the initializer list.
  auth_ = new AuthOmbrasal(QUrl(leerConfig(QStringLiteral("ombrasal_url")), QUrl::TolerantMode), this);

  pila_ = new QStackedWidget(this);
  // Created without a parent; addWidget makes the stack their owner.
  vistaLogin_ = new VistaLogin(auth_);
  vistaPerfiles_ = new VistaPerfiles;
  vistaApps_ = new VistaApps(dirLauncher_);
  pila_->addWidget(vistaLogin_);
  pila_->addWidget(vistaPerfiles_);
  pila_->addWidget(vistaApps_);
  setCentralWidget(pila_);

  connect(vistaLogin_, &VistaLogin::sesionLista, this, &VentanaLauncher::iniciarSesionOmbrasal);
  connect(vistaPerfiles_, &VistaPerfiles::perfilElegido, this, &VentanaLauncher::iniciarSesionStandalone);
  connect(vistaApps_, &VistaApps::cerrarSesionPedido, this, &VentanaLauncher::cerrarSesion);
  // Once, here: connecting on every start screen would answer each later ping several times.
  connect(auth_, &AuthOmbrasal::disponible, this, &VentanaLauncher::alDisponible);

  expiracion_ = new QTimer(this);
  // Only configured here: entrarConSesion starts it, so it does not tick on the start screens.
  expiracion_->setInterval(kIntervaloExpiracion);
  connect(expiracion_, &QTimer::timeout, this, &VentanaLauncher::chequearExpiracion);

  // Installed on the application, so input to any of its widgets, dialogs included, counts as
  // activity.
  qApp->installEventFilter(this);

  Actualizador::limpiarRestos(dirLauncher_);
  // Has to follow the connections above, or the ping's answer could find no one listening.
  decidirPantallaInicial();
  chequearActualizaciones();
}

// Removed while the window is still whole, so events sent during the teardown no longer pass
// through it.
VentanaLauncher::~VentanaLauncher() { qApp->removeEventFilter(this); }

void VentanaLauncher::decidirPantallaInicial() {
  if (Sesion* guardada = Sesion::cargar(this)) {
    entrarConSesion(guardada);
    return;
  }
  // The profiles are usable at once; the login replaces them only if the server turns out to be
  // reachable.
  vistaPerfiles_->refrescar();
  pila_->setCurrentWidget(vistaPerfiles_);
  auth_->verificarConexion();
}

void VentanaLauncher::alDisponible(bool hayConexion) {
  if (sesion_) return;  // a session started before the answer came
  if (hayConexion) {
    vistaLogin_->reiniciar();
    pila_->setCurrentWidget(vistaLogin_);
  } else {
    vistaPerfiles_->refrescar();
    pila_->setCurrentWidget(vistaPerfiles_);
  }
}

void VentanaLauncher::entrarConSesion(Sesion* sesion) {
  sesion_ = sesion;
  vistaApps_->mostrarSesion(sesion);
  pila_->setCurrentWidget(vistaApps_);
  expiracion_->start();
}

void VentanaLauncher::iniciarSesionOmbrasal(const QString& token, const QList<Integrante>& integrantes,
                                            int duracionEstimadaMin) {
  // Guards the first() calls below. One member, "Ana", names the group "Ana"; with more it becomes
  // "Grupo de Ana".
  if (integrantes.isEmpty()) return;
  const QString grupo =
      integrantes.size() > 1 ? tr("Grupo de %1").arg(integrantes.first().nombre) : integrantes.first().nombre;
  Sesion* sesion = Sesion::iniciar(ModoSesion::Ombrasal, token, grupo, integrantes, duracionEstimadaMin, this);
  // On failure the current page stays, so the user can try again from there.
  if (!sesion) {
    QMessageBox::warning(this, tr("Velmora"), tr("No se pudo crear el archivo de sesión."));
    return;
  }
  entrarConSesion(sesion);
}

void VentanaLauncher::iniciarSesionStandalone(const Perfil& perfil) {
  // A local profile is a session of one member, with no token and a duration of 0, the value the
  // login also sends when no duration was chosen.
  const Integrante integrante{perfil.id, perfil.nombre, perfil.color};
  Sesion* sesion = Sesion::iniciar(ModoSesion::Standalone, QString(), perfil.nombre, {integrante}, 0, this);
  if (!sesion) {
    QMessageBox::warning(this, tr("Velmora"), tr("No se pudo crear el archivo de sesión."));
    return;
  }
  entrarConSesion(sesion);
}

void VentanaLauncher::cerrarSesion() {
  expiracion_->stop();
  // Without a session this only goes back to the start screen.
  if (sesion_) {
    Sesion::cerrar();
    soltarSesion();
  }
  decidirPantallaInicial();
}

void VentanaLauncher::chequearExpiracion() {
  if (!sesion_ || sesion_->esValida()) return;
  expiracion_->stop();
  // Let go before the message: its box runs an event loop of its own, and input arriving there
  // must find sesion_ null.
  soltarSesion();
  QMessageBox::information(this, tr("Velmora"), tr("La sesión terminó. Volvé a iniciar sesión."), QMessageBox::Ok);
  decidirPantallaInicial();
}

void VentanaLauncher::soltarSesion() {
  // The view lets go at once: until the deferred deletion runs, a refresh must not reach it.
  vistaApps_->mostrarSesion(nullptr);
  // Callers check that sesion_ is not null before coming here.
  sesion_->deleteLater();
  sesion_ = nullptr;
}

QString VentanaLauncher::leerConfig(const QString& clave) const {
  const LecturaJson lectura = leerJson(dirLauncher_ + QStringLiteral("/config.json"));
  // A missing key or a value that is not a string gives an empty string. The file is read again on
  // each call.
  return lectura.documento.object().value(clave).toString();
}

bool VentanaLauncher::eventFilter(QObject* objeto, QEvent* evento) {
  switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::Wheel:
      if (sesion_) sesion_->registrarActividad();
      break;
    default:
      break;
  }
  // The event is only observed, never consumed here. Qt may offer one input to several receivers
  // in turn, so a single key press can register activity more than once.
  return QMainWindow::eventFilter(objeto, evento);
}

}  // namespace velmora
