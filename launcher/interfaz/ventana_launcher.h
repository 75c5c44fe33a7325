/*
 * Declares the window that owns the three pages, the server client and the expiry timer, and that
 * holds the current session. The public methods are the steps between pages, open to direct calls
 * as well as to signals, and the accessors expose the parts so that a caller can inspect them.
 */
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

// Pointers and references need no full types, so these declarations spare includers the views'
// headers.
class QStackedWidget;
class QTimer;

namespace velmora {

class Actualizador;
class AuthOmbrasal;
class Sesion;
class VistaApps;
class VistaLogin;
class VistaPerfiles;
struct Actualizacion;
struct Integrante;
struct Perfil;

// The launcher's one window: login, local profiles or the apps view of a running session.
class VentanaLauncher : public QMainWindow {
  Q_OBJECT

public:
  explicit VentanaLauncher(QWidget* parent = nullptr);
  // A launcher folder of the caller's choosing (tests, benchmarks) instead of the executable's.
  explicit VentanaLauncher(const QString& dirLauncher, QWidget* parent = nullptr);
  ~VentanaLauncher() override;

  void decidirPantallaInicial();
  void entrarConSesion(Sesion* sesion);
  void iniciarSesionOmbrasal(const QString& token, const QList<Integrante>& integrantes, int duracionEstimadaMin);
  void iniciarSesionStandalone(const Perfil& perfil);
  void cerrarSesion();
  // Does nothing while the session is valid, so it may be called at any time, not just by the
  // timer.
  void chequearExpiracion();
  void chequearActualizaciones();
  QString leerConfig(const QString& clave) const;

  bool eventFilter(QObject* objeto, QEvent* evento) override;

  const QString& dirLauncher() const { return dirLauncher_; }
  // Null on the start screens; do not keep the pointer, as the session is deleted after it ends.
  Sesion* sesion() const { return sesion_; }
  QStackedWidget* pila() const { return pila_; }
  VistaLogin* vistaLogin() const { return vistaLogin_; }
  VistaPerfiles* vistaPerfiles() const { return vistaPerfiles_; }
  VistaApps* vistaApps() const { return vistaApps_; }
  QTimer* temporizadorExpiracion() const { return expiracion_; }
  AuthOmbrasal* cliente() const { return auth_; }
  Actualizador* actualizador() const { return actualizador_; }

  // The update prompt; "Actualizar ahora" installs the same list.
  void ofrecerActualizaciones(const QList<Actualizacion>& pendientes);

private:
  void alDisponible(bool hayConexion);
  // Requires a running session.
  void soltarSesion();

  QString dirLauncher_;
  // Set by entrarConSesion and cleared by soltarSesion.
  Sesion* sesion_ = nullptr;
  AuthOmbrasal* auth_ = nullptr;
  Actualizador* actualizador_ = nullptr;
  QStackedWidget* pila_ = nullptr;
  VistaLogin* vistaLogin_ = nullptr;
  VistaPerfiles* vistaPerfiles_ = nullptr;
  VistaApps* vistaApps_ = nullptr;
  QTimer* expiracion_ = nullptr;
};

}  // namespace velmora
