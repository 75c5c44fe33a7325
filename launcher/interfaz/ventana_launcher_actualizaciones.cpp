// The window's side of the updater: the start-up check, the prompt and the status-bar messages.
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

#include "interfaz/actualizador.h"
#include "interfaz/ventana_launcher.h"
#include "nucleo/sesion.h"

namespace velmora {

namespace {
constexpr int kMsActualizado = 8000;
constexpr int kMsError = 10000;
}  // namespace

void VentanaLauncher::chequearActualizaciones() {
  if (Sesion::equipoDeOmbrasal()) return;  // school-managed: updates come from elsewhere
  const QUrl manifiesto(leerConfig(QStringLiteral("manifiesto_url")), QUrl::TolerantMode);
  const QUrl descargas(leerConfig(QStringLiteral("descargas_base")), QUrl::TolerantMode);
  actualizador_ = new Actualizador(dirLauncher_, manifiesto, descargas, this);
  // Queued: the prompt waits for its answer, never inside the network reply that brought the offer.
  connect(actualizador_, &Actualizador::actualizacionesDisponibles, this, &VentanaLauncher::ofrecerActualizaciones,
          Qt::QueuedConnection);
  connect(actualizador_, &Actualizador::componenteActualizado, this,
          [this](const QString& componente, const QString& version) {
            // Named as the prompt names it.
            statusBar()->showMessage(tr("%1 actualizado a %2").arg(Actualizador::nombreVisible(componente), version),
                                     kMsActualizado);
          });
  connect(actualizador_, &Actualizador::error, this,
          [this](const QString& mensaje) { statusBar()->showMessage(mensaje, kMsError); });
  actualizador_->verificar();
}

void VentanaLauncher::ofrecerActualizaciones(const QList<Actualizacion>& pendientes) {
  QStringList lineas;
  for (const Actualizacion& a : pendientes) {
    lineas.append(tr("%1: de la %2 a la %3").arg(Actualizador::nombreVisible(a.componente), a.actual, a.nueva));
  }
  QMessageBox caja(
      QMessageBox::Information, tr("Hay una versión nueva de Velmora"),
      tr("Hay versiones nuevas para bajar:\n\n%1\n\nSe bajan solo las partes que cambiaron. Si ahora no es "
         "buen momento, te lo volvemos a ofrecer la próxima vez que abras Velmora.")
          .arg(lineas.join(QLatin1Char('\n'))),
      QMessageBox::NoButton, this);
  caja.setTextFormat(Qt::PlainText);  // versions come from the server
  QPushButton* ahora = caja.addButton(tr("Actualizar ahora"), QMessageBox::AcceptRole);
  QPushButton* luego = caja.addButton(tr("Más tarde"), QMessageBox::RejectRole);
  caja.setDefaultButton(ahora);
  caja.setEscapeButton(luego);
  caja.exec();
  if (caja.clickedButton() == ahora && actualizador_) actualizador_->aplicar(pendientes);
}

}  // namespace velmora
