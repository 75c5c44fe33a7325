#include "interfaz/actualizador.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "nucleo/apps_registro.h"
#include "nucleo/json_archivo.h"

namespace velmora {

namespace {

constexpr int kEsperaTransferencia = 30000;
constexpr qint64 kTrozo = 256 * 1024;
const QString kLanzador = QStringLiteral("launcher");
const QString kCerrojo = QStringLiteral(".actualizacion.lock");
const QString kViejo = QStringLiteral(".viejo");
const QString kPrefijoNuevo = QStringLiteral(".velmora-nuevo-");
// An installation's temporary folder, and the lock in it that its launcher holds while it works.
const QString kPrefijoTemporal = QStringLiteral("velmora-actualizacion-");
const QString kEnUso = QStringLiteral(".en-uso.lock");

QByteArray local(const QString& ruta) { return QFile::encodeName(ruta); }

// Top-level names in the launcher's folder that a launcher package must leave alone: its
// configuration, the record of versions, and every program's folder.
bool ajenoAlLanzador(const QString& relativa) {
  const QString primera = relativa.section(QLatin1Char('/'), 0, 0);
  const bool archivoSuelto = !relativa.contains(QLatin1Char('/'));
  if (archivoSuelto) {
    for (const QString& nombre : {QStringLiteral("config.json"), QStringLiteral("versiones.json"), kCerrojo}) {
      if (primera.compare(nombre, Qt::CaseInsensitive) == 0) return true;
    }
  }
  for (const QList<AppInfo>* tabla : {&appsVelmora(), &appsPelvanta()}) {
    for (const AppInfo& app : *tabla) {
      if (primera.compare(app.carpeta, Qt::CaseInsensitive) == 0) return true;
    }
  }
  return false;
}

// The executable of a component, relative to its folder.
QString ejecutableDe(const QString& componente) {
  if (componente == kLanzador) return kLanzador;
  const AppInfo* app = appPorId(componente);
  return app ? app->exe : QString();
}

// No part of the way from the component's folder to the target may be a link (it could lead
// out of the folder), and only the last part may be a file.
bool caminoSeguro(const QString& base, const QString& relativa) {
  const QStringList partes = relativa.split(QLatin1Char('/'));
  QString ruta = base;
  for (int n = 0; n < partes.size(); ++n) {
    ruta += QLatin1Char('/') + partes.at(n);
    const QFileInfo info(ruta);
    if (info.isSymLink()) return false;
    if (!info.exists()) return true;
    const bool ultima = n == partes.size() - 1;
    if (ultima ? !info.isFile() : !info.isDir()) return false;
  }
  return true;
}

// Makes `carpeta` with its missing parents, and notes in `creadas` each one made, parents first.
bool crearCarpetas(const QString& carpeta, QStringList& creadas) {
  QStringList faltan;
  for (QString ruta = carpeta; !QFileInfo::exists(ruta) && !QFileInfo(ruta).isSymLink();) {
    faltan.prepend(ruta);
    const QString padre = QFileInfo(ruta).path();
    if (padre == ruta) break;
    ruta = padre;
  }
  for (const QString& ruta : faltan) {
    if (::mkdir(local(ruta).constData(), 0755) != 0) return false;
    creadas.append(ruta);
  }
  return QFileInfo(carpeta).isDir();
}

// The mode a new file gets. An explicit Unix mode with the owner's execute bit comes out of the
// package as 0755 and stays; otherwise (no mode at all, as Windows tools write, or a plain 0644)
// a file that replaces another keeps the old one's mode, so an update never makes a program
// unstartable, and a new file is 0644. Never setuid, never writable by others.
mode_t modoFinal(const QString& desempaquetado, const QString& destino) {
  struct stat info;
  if (::stat(local(desempaquetado).constData(), &info) == 0 && (info.st_mode & S_IXUSR)) return 0755;
  if (::lstat(local(destino).constData(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 0755;
  return 0644;
}

// Copies `origen` to a new file of a unique name in `carpeta`, with mode `modo`; returns its path,
// or empty.
QString copiarAlLado(const QString& origen, const QString& carpeta, mode_t modo) {
  QFile entrada(origen);
  if (!entrada.open(QIODevice::ReadOnly)) return {};
  QTemporaryFile salida(carpeta + QLatin1Char('/') + kPrefijoNuevo + QStringLiteral("XXXXXX"));
  salida.setAutoRemove(true);
  if (!salida.open()) return {};
  std::vector<char> trozo(kTrozo);
  for (;;) {
    const qint64 leidos = entrada.read(trozo.data(), static_cast<qint64>(trozo.size()));
    if (leidos < 0) return {};
    if (leidos == 0) break;
    if (salida.write(trozo.data(), leidos) != leidos) return {};
  }
  if (!salida.flush() || ::fsync(salida.handle()) != 0) return {};
  if (::fchmod(salida.handle(), modo) != 0) return {};
  salida.close();
  if (salida.error() != QFileDevice::NoError) return {};
  salida.setAutoRemove(false);
  return salida.fileName();
}

}  // namespace

struct Actualizador::Descarga {
  Actualizacion actualizacion;
  std::unique_ptr<QTemporaryDir> temporal;
  std::unique_ptr<QLockFile> enUso;  // let go before the folder goes
  QFile archivo;
  qint64 recibidos = 0;
  QString motivo;           // why the download was cut
  bool noGuardada = false;  // the disk refused a write
};

Actualizador::Actualizador(const QString& dirLauncher, const QUrl& manifiesto, const QUrl& descargas, QObject* parent)
    : QObject(parent),
      dirLauncher_(dirLauncher),
      manifiesto_(manifiesto),
      descargas_(descargas),
      red_(new QNetworkAccessManager(this)) {
  qRegisterMetaType<Actualizacion>();
  qRegisterMetaType<QList<Actualizacion>>();
  red_->setTransferTimeout(kEsperaTransferencia);
  red_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

Actualizador::~Actualizador() {
  // An installation under way finishes (or rolls back) before the folder it works on is left.
  if (hilo_) {
    hilo_->disconnect(this);
    hilo_->wait();
    delete hilo_;
  }
}

bool Actualizador::urlSegura(const QUrl& url) {
  return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

bool Actualizador::versionValida(const QString& version) {
  static const QRegularExpression forma(QStringLiteral("^[0-9A-Za-z._-]{1,32}$"));
  return forma.match(version).hasMatch() && !version.contains(QStringLiteral(".."));
}

QString Actualizador::nombreVisible(const QString& componente) {
  if (componente == kLanzador) return QStringLiteral("Velmora");
  if (componente == QStringLiteral("hexalvina")) return QStringLiteral("Hexalvina");
  if (componente.isEmpty()) return componente;
  return componente.left(1).toUpper() + componente.mid(1);
}

QMap<QString, QString> Actualizador::versionesLocales() const {
  QMap<QString, QString> versiones;
  const QJsonObject objeto = leerJson(dirLauncher_ + QStringLiteral("/versiones.json")).documento.object();
  for (auto it = objeto.begin(); it != objeto.end(); ++it) versiones.insert(it.key(), it.value().toString());
  return versiones;
}

void Actualizador::guardarVersionLocal(const QString& componente, const QString& version) {
  QJsonObject objeto;
  const QMap<QString, QString> versiones = versionesLocales();
  for (auto it = versiones.begin(); it != versiones.end(); ++it) objeto.insert(it.key(), it.value());
  objeto.insert(componente, version);
  escribirJson(dirLauncher_ + QStringLiteral("/versiones.json"), QJsonDocument(objeto));
}

QNetworkReply* Actualizador::pedir(const QUrl& url, int duracionMs) {
  QNetworkRequest peticion(url);
  peticion.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  QSslConfiguration ssl = peticion.sslConfiguration();
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  peticion.setSslConfiguration(ssl);
  QNetworkReply* respuesta = red_->get(peticion);
  respuesta->setReadBufferSize(kTrozo);
  QTimer::singleShot(duracionMs, respuesta, [respuesta] {
    respuesta->setProperty("velmora_motivo", QStringLiteral("la descarga tardó demasiado"));
    respuesta->abort();
  });
  return respuesta;
}

void Actualizador::verificar() {
  if (!urlSegura(manifiesto_) || !urlSegura(descargas_)) {
    emit sinActualizaciones();
    return;
  }
  auto cerrojo = std::make_unique<QLockFile>(dirLauncher_ + QLatin1Char('/') + kCerrojo);
  cerrojo->setStaleLockTime(0);  // held for the whole run: only a dead owner frees it
  if (!cerrojo->tryLock(0)) {
    emit sinActualizaciones();
    return;
  }
  cerrojo_ = std::move(cerrojo);
  QNetworkReply* respuesta = pedir(manifiesto_, limites.duracionManifiestoMs);
  auto cuerpo = std::make_shared<QByteArray>();
  auto excedido = std::make_shared<bool>(false);
  connect(respuesta, &QNetworkReply::readyRead, this, [this, respuesta, cuerpo, excedido] {
    if (*excedido) return;
    const QByteArray llegado = respuesta->readAll();
    if (cuerpo->size() + llegado.size() > limites.manifiesto) {
      *excedido = true;
      respuesta->abort();
      return;
    }
    cuerpo->append(llegado);
  });
  connect(respuesta, &QNetworkReply::finished, this, [this, respuesta, cuerpo, excedido] {
    respuesta->deleteLater();
    if (*excedido || respuesta->error() != QNetworkReply::NoError) {
      emit sinActualizaciones();
      return;
    }
    cuerpo->append(respuesta->readAll());
    if (cuerpo->size() > limites.manifiesto) {
      emit sinActualizaciones();
      return;
    }
    const QJsonObject manifiesto = QJsonDocument::fromJson(*cuerpo).object();
    QList<Actualizacion> pendientes;
    const QMap<QString, QString> locales = versionesLocales();
    for (auto it = locales.begin(); it != locales.end(); ++it) {
      const QString nueva = manifiesto.value(it.key()).toString();
      // Any difference counts, a lower version too; a version unfit for a path is no offer.
      if (!nueva.isEmpty() && nueva != it.value() && versionValida(nueva))
        pendientes.append({it.key(), it.value(), nueva});
    }
    if (pendientes.isEmpty()) {
      emit sinActualizaciones();
    } else {
      emit actualizacionesDisponibles(pendientes);
    }
  });
}

void Actualizador::aplicar(const QList<Actualizacion>& pendientes) {
  pendientes_ = pendientes;
  aplicarSiguiente();
}

QUrl Actualizador::urlPaquete(const Actualizacion& actualizacion) const {
  QUrl url = descargas_;
  QString ruta = descargas_.path(QUrl::FullyDecoded);
  if (!ruta.endsWith(QLatin1Char('/'))) ruta += QLatin1Char('/');
  ruta += actualizacion.componente + QLatin1Char('-') + actualizacion.nueva + QStringLiteral(".zip");
  url.setPath(ruta, QUrl::DecodedMode);
  return url;
}

QString Actualizador::carpetaComponente(const QString& componente) const {
  if (componente == kLanzador) return dirLauncher_;
  const AppInfo* app = appPorId(componente);
  if (!app || app->carpeta.isEmpty()) return {};
  return dirLauncher_ + QLatin1Char('/') + app->carpeta;
}

void Actualizador::fallarYSeguir(const QString& mensaje) {
  emit error(mensaje);
  aplicarSiguiente();
}

void Actualizador::aplicarSiguiente() {
  if (pendientes_.isEmpty()) {
    emit terminado();
    return;
  }
  const Actualizacion actualizacion = pendientes_.takeFirst();
  const QString id = actualizacion.componente;
  if (carpetaComponente(id).isEmpty()) {
    fallarYSeguir(tr("No se pudo reemplazar los archivos de %1.").arg(nombreVisible(id)));
    return;
  }
  if (!versionValida(actualizacion.nueva) || !urlSegura(descargas_)) {
    fallarYSeguir(
        tr("No se pudo descargar %1 %2: %3").arg(nombreVisible(id), actualizacion.nueva, tr("versión no válida")));
    return;
  }
  auto descarga = std::make_shared<Descarga>();
  descarga->actualizacion = actualizacion;
  descarga->temporal = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + kPrefijoTemporal +
                                                       QStringLiteral("XXXXXX"));
  descarga->enUso = std::make_unique<QLockFile>(descarga->temporal->path() + QLatin1Char('/') + kEnUso);
  descarga->enUso->setStaleLockTime(0);
  descarga->archivo.setFileName(descarga->temporal->path() + QLatin1Char('/') + id + QStringLiteral(".zip"));
  if (!descarga->temporal->isValid() || !descarga->enUso->tryLock(0) ||
      !descarga->archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    fallarYSeguir(tr("No se pudo guardar la descarga de %1.").arg(nombreVisible(id)));
    return;
  }
  QNetworkReply* respuesta = pedir(urlPaquete(actualizacion), limites.duracionPaqueteMs);
  // The body goes to disk as it comes: memory stays the same whatever the package's size.
  connect(respuesta, &QNetworkReply::readyRead, this, [this, respuesta, descarga] {
    if (!descarga->motivo.isEmpty() || descarga->noGuardada) return;
    const qint64 anunciado = respuesta->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    QByteArray trozo;
    while (!(trozo = respuesta->read(kTrozo)).isEmpty()) {
      descarga->recibidos += trozo.size();
      if (descarga->recibidos > limites.paquete) {
        descarga->motivo = tr("el paquete supera el tamaño permitido");
      } else if (anunciado > 0 && descarga->recibidos > anunciado) {
        descarga->motivo = tr("llegaron más datos que los anunciados");
      } else if (descarga->archivo.write(trozo) != trozo.size()) {
        descarga->noGuardada = true;
      }
      if (!descarga->motivo.isEmpty() || descarga->noGuardada) {
        respuesta->abort();
        return;
      }
    }
  });
  connect(respuesta, &QNetworkReply::finished, this, [this, respuesta, descarga] {
    respuesta->deleteLater();
    const Actualizacion& a = descarga->actualizacion;
    if (descarga->noGuardada) {
      fallarYSeguir(tr("No se pudo guardar la descarga de %1.").arg(nombreVisible(a.componente)));
      return;
    }
    QString motivo = descarga->motivo;
    if (motivo.isEmpty()) motivo = respuesta->property("velmora_motivo").toString();
    if (motivo.isEmpty() && respuesta->error() != QNetworkReply::NoError) motivo = respuesta->errorString();
    const QVariant anunciado = respuesta->header(QNetworkRequest::ContentLengthHeader);
    if (motivo.isEmpty() && anunciado.isValid() && anunciado.toLongLong() != descarga->recibidos) {
      motivo = tr("la descarga quedó incompleta");
    }
    if (!motivo.isEmpty()) {
      fallarYSeguir(tr("No se pudo descargar %1 %2: %3").arg(nombreVisible(a.componente), a.nueva, motivo));
      return;
    }
    // No fsync: the package is read back at once and thrown away; only the installed files must last.
    if (!descarga->archivo.flush()) descarga->noGuardada = true;
    descarga->archivo.close();
    if (descarga->noGuardada || descarga->archivo.error() != QFileDevice::NoError) {
      fallarYSeguir(tr("No se pudo guardar la descarga de %1.").arg(nombreVisible(a.componente)));
      return;
    }
    instalar(descarga);
  });
}

void Actualizador::instalar(const std::shared_ptr<Descarga>& descarga) {
  enum Resultado { Instalado, NoExtraido, NoReemplazado };
  auto resultado = std::make_shared<Resultado>(Instalado);
  const QString temporal = descarga->temporal->path();
  const QString paquete = descarga->archivo.fileName();
  const QString componente = descarga->actualizacion.componente;
  LimitesPaquete contenido = limites.contenido;
  // The files are copied once more beside their targets before the swap.
  contenido.tambienEn.append(carpetaComponente(componente));
  // Unpacking, checking and copying run off the GUI thread: the window stays usable.
  hilo_ = QThread::create([this, resultado, temporal, paquete, componente, contenido] {
    const QString carpeta = temporal + QStringLiteral("/contenido");
    if (!desempaquetar(paquete, carpeta, contenido)) {
      *resultado = NoExtraido;
    } else if (!reemplazarComponente(componente, carpeta)) {
      *resultado = NoReemplazado;
    }
    QDir(carpeta).removeRecursively();
    QFile::remove(paquete);
  });
  connect(hilo_, &QThread::finished, this, [this, resultado, descarga] {
    hilo_->deleteLater();
    hilo_ = nullptr;
    descarga->enUso.reset();
    descarga->temporal.reset();
    const Actualizacion& a = descarga->actualizacion;
    if (*resultado == NoExtraido) {
      emit error(tr("No se pudo extraer el paquete de %1.").arg(nombreVisible(a.componente)));
    } else if (*resultado == NoReemplazado) {
      emit error(tr("No se pudo reemplazar los archivos de %1.").arg(nombreVisible(a.componente)));
    } else {
      guardarVersionLocal(a.componente, a.nueva);
      emit componenteActualizado(a.componente, a.nueva);
    }
    aplicarSiguiente();
  });
  hilo_->start();
}

bool Actualizador::reemplazarComponente(const QString& componente, const QString& carpetaDesempaquetada) const {
  const QString destino = carpetaComponente(componente);
  if (destino.isEmpty()) return false;

  // Every file, dot files included; links are never followed or copied.
  QStringList relativas;
  QDirIterator it(carpetaDesempaquetada, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  const QDir raiz(carpetaDesempaquetada);
  while (it.hasNext()) relativas.append(raiz.relativeFilePath(it.next()));
  relativas.sort();

  for (const QString& relativa : relativas) {
    if (componente == kLanzador && ajenoAlLanzador(relativa)) return false;
    if (!caminoSeguro(destino, relativa)) return false;
  }

  struct Paso {
    QString destino;
    QString nuevo;
    mode_t modo = 0644;
    bool habiaViejo = false;
    bool colocado = false;
  };
  std::vector<Paso> pasos;
  pasos.reserve(static_cast<size_t>(relativas.size()));
  QStringList creadas;  // the folders this installation made, parents first
  auto deshacer = [&pasos, &creadas] {
    for (auto paso = pasos.rbegin(); paso != pasos.rend(); ++paso) {
      if (!paso->colocado) {
        if (!paso->nuevo.isEmpty()) QFile::remove(paso->nuevo);
        continue;
      }
      if (paso->habiaViejo) {
        ::rename(local(paso->destino + kViejo).constData(), local(paso->destino).constData());
      } else {
        QFile::remove(paso->destino);
      }
    }
    for (auto carpeta = creadas.crbegin(); carpeta != creadas.crend(); ++carpeta) ::rmdir(local(*carpeta).constData());
    return false;
  };

  // Each new file first goes beside its target, so a failure here leaves every old one in place.
  if (!crearCarpetas(destino, creadas)) return deshacer();
  const QString ejecutable = ejecutableDe(componente);
  for (const QString& relativa : relativas) {
    Paso paso;
    paso.destino = destino + QLatin1Char('/') + relativa;
    const QString carpeta = QFileInfo(paso.destino).path();
    if (!crearCarpetas(carpeta, creadas)) return deshacer();
    paso.modo = modoFinal(raiz.filePath(relativa), paso.destino);
    // A program whose executable could not be started any more is no update.
    if (relativa == ejecutable && !(paso.modo & S_IXUSR)) return deshacer();
    paso.nuevo = copiarAlLado(raiz.filePath(relativa), carpeta, paso.modo);
    if (paso.nuevo.isEmpty()) return deshacer();
    pasos.push_back(paso);
  }
  // Then the swap: the old file aside (a running program keeps its open file), the new one in.
  for (Paso& paso : pasos) {
    paso.habiaViejo = QFileInfo::exists(paso.destino);
    if (paso.habiaViejo && ::rename(local(paso.destino).constData(), local(paso.destino + kViejo).constData()) != 0) {
      paso.habiaViejo = false;
      return deshacer();
    }
    if (::rename(local(paso.nuevo).constData(), local(paso.destino).constData()) != 0) {
      if (paso.habiaViejo) ::rename(local(paso.destino + kViejo).constData(), local(paso.destino).constData());
      paso.habiaViejo = false;
      return deshacer();
    }
    paso.colocado = true;
  }
  // Nothing here holds the old files any longer; what cannot go now goes at the next start.
  for (const Paso& paso : pasos) {
    if (paso.habiaViejo) QFile::remove(paso.destino + kViejo);
  }
  return true;
}

void Actualizador::limpiarRestos(const QString& dirLauncher) {
  // While another launcher installs, its ".viejo" files are what a rollback needs.
  QLockFile cerrojo(dirLauncher + QLatin1Char('/') + kCerrojo);
  cerrojo.setStaleLockTime(0);
  if (!cerrojo.tryLock(0)) return;
  // Also the new files of an installation that was cut off before its swap.
  QDirIterator it(dirLauncher, {QStringLiteral("*.viejo"), kPrefijoNuevo + QLatin1Char('*')},
                  QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) QFile::remove(it.next());
  // And the temporary folders of installations that were killed: a folder whose lock no live
  // launcher holds (the lock is freed when its process dies, whatever pid comes next).
  QDirIterator temporales(QDir::tempPath(), {kPrefijoTemporal + QLatin1Char('*')},
                          QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  while (temporales.hasNext()) {
    const QString carpeta = temporales.next();
    const QFileInfo info(carpeta);
    // In a shared temporary folder, only what this user made is ours to remove.
    if (info.isSymLink() || info.ownerId() != ::getuid()) continue;
    QLockFile enUso(carpeta + QLatin1Char('/') + kEnUso);
    enUso.setStaleLockTime(0);
    if (enUso.tryLock(0)) QDir(carpeta).removeRecursively();
  }
}

}  // namespace velmora
