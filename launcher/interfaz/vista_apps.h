#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "nucleo/apps_registro.h"
#include "nucleo/recientes.h"
#include "nucleo/sesion.h"

class QLabel;
class QListWidget;
class QTabWidget;
class QToolButton;

namespace velmora {

// The page of a running session: one tile per suite program, the members' recent files and the
// saved works of each installed program.
class VistaApps : public QWidget {
  Q_OBJECT

public:
  explicit VistaApps(const QString& dirLauncher, QWidget* parent = nullptr);

  void mostrarSesion(Sesion* sesion);
  QListWidget* crearListaRecientes(const QStringList& ids);
  QListWidget* crearListaProyectos(const AppInfo& app);
  void abrirApp(const QString& appId, const QString& ruta);
  void abrirReciente(const ArchivoReciente& archivo);
  static void agregarVacio(QListWidget* lista, const QString& texto);

  // The program's executable, when it is an executable file there now; empty otherwise.
  QString ejecutable(const AppInfo& app) const;

  Sesion* sesion() const { return sesion_; }
  QLabel* cabecera() const { return cabecera_; }
  QTabWidget* pestanas() const { return pestanas_; }
  const QList<QToolButton*>& mosaicos() const { return mosaicos_; }

signals:
  void cerrarSesionPedido();

private:
  void conectarActivacion(QListWidget* lista, bool conTemporal);
  void refrescar();

  QString dirLauncher_;
  QPointer<Sesion> sesion_;
  QLabel* cabecera_;
  QTabWidget* pestanas_;
  QList<QToolButton*> mosaicos_;
  // While a row's activation runs (and any message box it opens), the lists must stay: refreshes
  // asked for meanwhile wait until it has returned.
  int activando_ = 0;
  bool refrescoPendiente_ = false;
};

}  // namespace velmora
