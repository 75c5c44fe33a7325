#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

#include "interfaz/paquete_zip.h"

class QLockFile;
class QNetworkAccessManager;
class QNetworkReply;
class QThread;

namespace velmora {

struct Actualizacion {
  QString componente;
  QString actual;
  QString nueva;
};

// Keeps the installed components at the versions the update server publishes: a manifest
// compared with "versiones.json", then one package per component, installed wholly or not at all.
class Actualizador : public QObject {
  Q_OBJECT

public:
  struct Limites {
    qint64 manifiesto = 1 << 20;
    qint64 paquete = qint64(1) << 30;
    int duracionManifiestoMs = 60 * 1000;
    int duracionPaqueteMs = 30 * 60 * 1000;  // a trickle ends here, whatever the time-out saw
    LimitesPaquete contenido;
  };

  Actualizador(const QString& dirLauncher, const QUrl& manifiesto, const QUrl& descargas, QObject* parent = nullptr);
  ~Actualizador() override;

  void verificar();
  void aplicar(const QList<Actualizacion>& pendientes);
  static void limpiarRestos(const QString& dirLauncher);
  QMap<QString, QString> versionesLocales() const;
  void guardarVersionLocal(const QString& componente, const QString& version);
  void aplicarSiguiente();
  // Safe to call off the GUI thread: it reads only the launcher's folder.
  bool reemplazarComponente(const QString& componente, const QString& carpetaDesempaquetada) const;

  // The package of an update below the download base.
  QUrl urlPaquete(const Actualizacion& actualizacion) const;
  // The folder of a component, or empty when the id is not one of ours.
  QString carpetaComponente(const QString& componente) const;
  // A version fit for a URL path and a prompt: [0-9A-Za-z._-]{1,32}, without "..".
  static bool versionValida(const QString& version);
  // https only, with a host: nothing is ever installed from a plain or unverified server.
  static bool urlSegura(const QUrl& url);
  // The name shown in the prompt.
  static QString nombreVisible(const QString& componente);

  Limites limites;

signals:
  void actualizacionesDisponibles(const QList<velmora::Actualizacion>& pendientes);
  void sinActualizaciones();
  void componenteActualizado(const QString& componente, const QString& version);
  void error(const QString& mensaje);
  void terminado();

private:
  struct Descarga;
  QNetworkReply* pedir(const QUrl& url, int duracionMs);
  void alTerminarDescarga(const std::shared_ptr<Descarga>& descarga);
  void instalar(const std::shared_ptr<Descarga>& descarga);
  void fallarYSeguir(const QString& mensaje);

  QString dirLauncher_;
  QUrl manifiesto_;
  QUrl descargas_;
  QNetworkAccessManager* red_;
  QList<Actualizacion> pendientes_;
  // Two launchers started together must not install over each other.
  std::unique_ptr<QLockFile> cerrojo_;
  QThread* hilo_ = nullptr;
};

}  // namespace velmora

Q_DECLARE_METATYPE(velmora::Actualizacion)
