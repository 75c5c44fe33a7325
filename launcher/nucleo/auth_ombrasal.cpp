#include "nucleo/auth_ombrasal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>
#include <QNetworkRequest>
#include <QTimer>

#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#include <QSslSocket>
#endif

namespace velmora {

namespace {

constexpr int kEsperaPing = 3000;
constexpr int kEsperaLogin = 8000;
// A login answer is a few hundred bytes; a server that sends more is not answering us.
constexpr qint64 kMaxRespuesta = 64 * 1024;
constexpr char kExcedida[] = "velmora_excedida";

QNetworkRequest peticion(const QUrl& url) {
  QNetworkRequest req(url);
  // A redirect may re-send the body: only within the same scheme, host and port.
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
#if QT_CONFIG(ssl)
  if (url.scheme() == QStringLiteral("https")) {
    QSslConfiguration ssl = req.sslConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    req.setSslConfiguration(ssl);
  }
#endif
  return req;
}

// The transfer time-out only ends a reply that goes silent; one that trickles a byte now and then
// is ended here, at twice its time-out, so that its one signal always comes.
void limitarDuracion(QNetworkReply* respuesta, int espera) {
  QTimer::singleShot(2 * espera, respuesta, [respuesta] { respuesta->abort(); });
}

}  // namespace

AuthOmbrasal::AuthOmbrasal(const QUrl& base, QObject* parent)
    : QObject(parent), base_(base), red_(new QNetworkAccessManager(this)) {
  red_->setTransferTimeout(kEsperaLogin);
  red_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

QUrl AuthOmbrasal::urlDe(const QString& ruta) const {
  QUrl url = base_;
  url.setPath(base_.path(QUrl::FullyDecoded) + ruta);
  return url;
}

bool AuthOmbrasal::urlPermitida(const QUrl& url) {
  // The password never travels in the clear, not even to this machine: tests use HTTPS too.
  return url.isValid() && !url.host().isEmpty() &&
         url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
}

void AuthOmbrasal::verificarConexion() {
  // Nothing is sent where a login could not go either.
  if (base_.isEmpty() || !urlPermitida(base_)) {
    emit disponible(false);
    return;
  }
  QNetworkRequest req = peticion(urlDe(QStringLiteral("/api/ping")));
  req.setTransferTimeout(kEsperaPing);
  QNetworkReply* respuesta = red_->get(req);
  limitarDuracion(respuesta, kEsperaPing);
  // The body is not looked at: drop it as it comes instead of buffering it.
  connect(respuesta, &QNetworkReply::readyRead, this, [respuesta] { respuesta->skip(respuesta->bytesAvailable()); });
  connect(respuesta, &QNetworkReply::finished, this, [this, respuesta] {
    respuesta->deleteLater();
    emit disponible(respuesta->error() == QNetworkReply::NoError);
  });
}

void AuthOmbrasal::login(const QString& usuario, const QString& clave) {
  if (!urlPermitida(base_)) {
    // Refused before anything leaves: the password never travels in the clear. Queued, so the
    // caller sees the same order of events as for a failed connection.
    QTimer::singleShot(0, this, [this] { emit loginFallido(tr("No se pudo conectar con Ombrasal.")); });
    return;
  }
  QNetworkRequest req = peticion(urlDe(QStringLiteral("/api/sesiones")));
  req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  // The body is the only place the password goes; nothing here keeps it past the request.
  QNetworkReply* respuesta = red_->post(
      req, QJsonDocument(QJsonObject{{QStringLiteral("usuario"), usuario}, {QStringLiteral("clave"), clave}})
               .toJson(QJsonDocument::Compact));
  limitarDuracion(respuesta, kEsperaLogin);
  // Qt stops reading from the socket once its buffer holds the cap, and the body is taken as it
  // arrives: a huge reply costs about the cap, not the 100 MB Qt buffered before the progress
  // signal could cut it.
  respuesta->setReadBufferSize(kMaxRespuesta + 1);
  auto cuerpo = std::make_shared<QByteArray>();
  const auto tomar = [respuesta, cuerpo] {
    // An aborted reply (time-out, cut) is closed: there is nothing more to take.
    if (respuesta->property(kExcedida).toBool() || !respuesta->isOpen()) return;
    cuerpo->append(respuesta->read(kMaxRespuesta + 1 - cuerpo->size()));
    if (cuerpo->size() > kMaxRespuesta || respuesta->bytesAvailable() > 0) {
      respuesta->setProperty(kExcedida, true);
      cuerpo->clear();
      respuesta->abort();
    }
  };
  connect(respuesta, &QNetworkReply::readyRead, this, tomar);
  // A reply that announces more than the cap is cut before its body is read at all.
  connect(respuesta, &QNetworkReply::metaDataChanged, this, [respuesta, cuerpo] {
    bool conocido = false;
    const qint64 largo = respuesta->header(QNetworkRequest::ContentLengthHeader).toLongLong(&conocido);
    if (!conocido || largo <= kMaxRespuesta || respuesta->property(kExcedida).toBool()) return;
    respuesta->setProperty(kExcedida, true);
    cuerpo->clear();
    respuesta->abort();
  });
  connect(respuesta, &QNetworkReply::finished, this, [this, respuesta, cuerpo, tomar] {
    respuesta->deleteLater();
    tomar();
    const int estado = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply cut for its size is still judged by its status: a large error page stays an error.
    if (respuesta->property(kExcedida).toBool() && estado < 400) {
      emit loginFallido(tr("Respuesta inválida del servidor."));
      return;
    }
    if (respuesta->error() != QNetworkReply::NoError) {
      emit loginFallido(estado == 401 ? tr("Usuario o contraseña incorrectos.")
                                      : tr("No se pudo conectar con Ombrasal."));
      return;
    }
    const QJsonObject objeto = QJsonDocument::fromJson(*cuerpo).object();
    const QString token = objeto.value(QStringLiteral("token")).toString();
    // The member is who the server says answered this very request; without an id it is no one.
    const QString id = objeto.value(QStringLiteral("id")).toString();
    if (token.isEmpty() || id.isEmpty()) {
      emit loginFallido(tr("Respuesta inválida del servidor."));
      return;
    }
    emit loginExitoso(token, id, objeto.value(QStringLiteral("nombre")).toString());
  });
}

}  // namespace velmora
