/*
 * Builds the page of a running session and starts programs from it. The constructor makes the
 * tiles once, while mostrarSesion rebuilds the header and the tabs from the session it receives.
 * An activated row passes through conectarActivacion to abrirReciente, which settles the app,
 * hands the path to abrirApp and then records the file for the members. activando_ and
 * refrescoPendiente_ hold back refrescar while a row is being handled. sesion_ is a guarded
 * pointer, so it turns null if the session is destroyed and is tested before use.
 */
#include "interfaz/vista_apps.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "nucleo/proyectos_guardados.h"
#include "nucleo/reloj.h"

namespace velmora {

namespace {

// A row carries what is needed to open it in these roles. The placeholder of an empty list sets
// none of them, and its missing path is how conectarActivacion tells it apart.
constexpr int kRolRuta = Qt::UserRole;
constexpr int kRolApp = Qt::UserRole + 1;
constexpr int kRolTemporal = Qt::UserRole + 2;

// %1 is the app's strong colour and %2 its light one, in the order the constructor passes them.
const QString kEstiloMosaico = QStringLiteral(
    "QToolButton { background-color: #FFFFFF; color: %1; font-size: 14px; font-weight: bold;"
    " border: 1px solid #D8D8D8; border-radius: 12px; padding-top: 12px; padding-bottom: 10px; }"
    "QToolButton:hover { background-color: %2; border-color: %1; }"
    "QToolButton:pressed { background-color: #ECECEC; }"
    "QToolButton:disabled { background-color: #F2F2F2; color: #9A9A9A; border-color: #E2E2E2; }");

// Every row of a refresh asks for an icon; each image is decoded once per run.
QIcon iconoApp(const QString& id) {
  // An id without an image is stored too, as an empty icon, so the resource is looked up once per
  // id either way.
  static QHash<QString, QIcon> cache;
  auto encontrado = cache.constFind(id);
  if (encontrado != cache.constEnd()) return *encontrado;
  const QString ruta = QStringLiteral(":/apps/%1.png").arg(id);
  const QIcon icono = QFile::exists(ruta) ? QIcon(ruta) : QIcon();
  cache.insert(id, icono);
  return icono;
}

// A one-line label that never widens its window: whatever does not fit is elided where it is
// drawn, while the label keeps its whole text (and the caller puts it in the tool tip).
class EtiquetaRecortada : public QLabel {
public:
  // A zero minimum width lets the layout squeeze the label below the length of its text; the
  // height still comes from QLabel.
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
  // Replaces QLabel's own painting, so only the drawn copy is shortened. text() stays whole, and
  // mostrarSesion relies on that when it builds the tool tip from it.
  void paintEvent(QPaintEvent*) override {
    QPainter pintor(this);
    const QRect area = contentsRect();
    const QString visible = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&pintor, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), visible, foregroundRole());
  }
};

// Marks a row of a list as busy for as long as it is activated.
class Activando {
public:
  // Counts up here and down in the destructor, so the early returns of abrirReciente also release
  // the row. It is a count and not a flag because a nested activation must not release the outer
  // one. The counter is held by reference and must outlive this object.
  Activando(int& n) : n_(n) { ++n_; }
  ~Activando() { --n_; }

private:
  int& n_;
};

}  // namespace

// The header and the tab widget start without a parent; adding them to the layouts below gives
// them to this view, which then deletes them.
VistaApps::VistaApps(const QString& dirLauncher, QWidget* parent)
    : QWidget(parent), dirLauncher_(dirLauncher), cabecera_(new EtiquetaRecortada), pestanas_(new QTabWidget) {
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(32, 24, 32, 24);

  auto* filaCabecera = new QHBoxLayout;
  cabecera_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
  cabecera_->setTextFormat(Qt::PlainText);  // names come from the server or a profile
  // A long group takes what room there is and no more; "Cerrar sesión" always shows.
  cabecera_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  filaCabecera->addWidget(cabecera_, 1);
  auto* cerrar = new QPushButton(tr("Cerrar sesión"));
  connect(cerrar, &QPushButton::clicked, this, &VistaApps::cerrarSesionPedido);
  filaCabecera->addWidget(cerrar);
  capa->addLayout(filaCabecera);

  auto* filaMosaicos = new QHBoxLayout;
  filaMosaicos->setSpacing(18);
  for (const AppInfo& app : appsVelmora()) {
    auto* mosaico = new QToolButton;
    mosaico->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mosaico->setIcon(iconoApp(app.id));
    mosaico->setIconSize(QSize(64, 64));
    mosaico->setText(app.nombre);
    mosaico->setFixedSize(150, 132);
    mosaico->setCursor(Qt::PointingHandCursor);
    mosaico->setStyleSheet(kEstiloMosaico.arg(app.color, app.colorClaro));
    // The tiles are tested once, while the page is built; mostrarSesion tests again for the tabs.
    const bool instalada = !ejecutable(app).isEmpty();
    mosaico->setEnabled(instalada);
    mosaico->setToolTip(instalada ? tr("Abrir %1").arg(app.nombre)
                                  : tr("%1 no está instalada en esta computadora.").arg(app.nombre));
    const QString id = app.id;
    // The empty path makes abrirApp start the program with no arguments.
    connect(mosaico, &QToolButton::clicked, this, [this, id] { abrirApp(id, QString()); });
    filaMosaicos->addWidget(mosaico);
    mosaicos_.append(mosaico);
  }
  filaMosaicos->addStretch();
  capa->addSpacing(8);
  capa->addLayout(filaMosaicos);
  capa->addSpacing(16);

  pestanas_->setDocumentMode(true);
  pestanas_->setStyleSheet(QStringLiteral(
      "QTabBar::tab { font-size: 13px; padding: 7px 14px; }QTabBar::tab:selected { font-weight: bold; }"));
  capa->addWidget(pestanas_, 1);

  // Coming back from an editor is when the lists are likely to have changed. Without a session
  // there is nothing to list yet.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState estado) {
    if (estado == Qt::ApplicationActive && sesion_) refrescar();
  });
}

QString VistaApps::ejecutable(const AppInfo& app) const {
  // With "/opt/v" as launcher folder, Brimo gives "/opt/v/Brimo/brimo". The isFile test matters
  // because a folder can carry the execute permission as well.
  const QFileInfo info(dirLauncher_ + QLatin1Char('/') + app.carpeta + QLatin1Char('/') + app.exe);
  return info.isFile() && info.isExecutable() ? info.filePath() : QString();
}

void VistaApps::refrescar() {
  // Requests made during an activation fold into one flag, which conectarActivacion turns into a
  // single refresh afterwards.
  if (activando_ > 0) {
    refrescoPendiente_ = true;
    return;
  }
  if (sesion_) mostrarSesion(sesion_);
}

void VistaApps::mostrarSesion(Sesion* sesion) {
  // Stored even when null: refrescar then does nothing, and the widgets keep their last content.
  // This method does not look at activando_, since abrirReciente calls it from inside an
  // activation.
  sesion_ = sesion;
  if (!sesion) return;
  QStringList nombres;
  QStringList ids;
  for (const Integrante& integrante : sesion->integrantes) {
    nombres.append(integrante.nombre);
    ids.append(integrante.id);
  }
  // Members A and B give "Sesión grupal: A, B", and A alone gives "Sesión de A". value(0) yields
  // an empty name for an empty list instead of reading out of range.
  cabecera_->setText(nombres.size() > 1 ? tr("Sesión grupal: %1").arg(nombres.join(QStringLiteral(", ")))
                                        : tr("Sesión de %1").arg(nombres.value(0)));
  // The whole list, also when the header is cut short; escaped, and so wrapped as rich text.
  cabecera_->setToolTip(QStringLiteral("<p>%1</p>").arg(cabecera_->text().toHtmlEscaped()));

  const int anterior = pestanas_->currentIndex();
  // The old pages go later: this may run from a row of one of them, still inside its signal.
  QList<QWidget*> viejas;
  // Gathered before clear(), which takes the pages out of the tab widget without deleting them;
  // otherwise they would pile up with each refresh.
  for (int n = 0; n < pestanas_->count(); ++n) viejas.append(pestanas_->widget(n));
  // Painting is off until the new tabs are in place, so the half-built state does not flicker.
  pestanas_->setUpdatesEnabled(false);
  pestanas_->clear();
  for (QWidget* vieja : viejas) {
    vieja->hide();
    vieja->deleteLater();
  }
  pestanas_->addTab(crearListaRecientes(ids), tr("Recientes"));
  for (const AppInfo& app : appsVelmora()) {
    if (ejecutable(app).isEmpty()) continue;
    pestanas_->addTab(crearListaProyectos(app), iconoApp(app.id), app.nombre);
  }
  // Keeps the user on the same tab position. The first call finds -1 and selects "Recientes", as
  // does a position past the end: index 3 with three tabs left becomes 0.
  pestanas_->setCurrentIndex(anterior >= 0 && anterior < pestanas_->count() ? anterior : 0);
  pestanas_->setUpdatesEnabled(true);
}

void VistaApps::agregarVacio(QListWidget* lista, const QString& texto) {
  auto* fila = new QListWidgetItem(texto, lista);
  // Without flags the row can be neither selected nor activated.
  fila->setFlags(Qt::NoItemFlags);
}

QListWidget* VistaApps::crearListaRecientes(const QStringList& ids) {
  QList<ArchivoReciente> tomados;
  QSet<QString> rutas;
  for (const QString& id : ids) {
    const QList<ArchivoReciente> lista = Recientes::listar(id);
    for (const ArchivoReciente& archivo : lista) {
      // A file shared by several members gets a single row.
      if (rutas.contains(archivo.ruta)) continue;
      rutas.insert(archivo.ruta);
      tomados.append(archivo);
    }
  }
  // Newest first; entries with equal times keep the order in which they were gathered.
  std::stable_sort(tomados.begin(), tomados.end(),
                   [](const ArchivoReciente& a, const ArchivoReciente& b) { return a.ultimoUso > b.ultimoUso; });

  auto* lista = new QListWidget;
  for (const ArchivoReciente& archivo : tomados) {
    // Only the last extension is dropped: "informe.final.brm" shows as "informe.final". The tool
    // tip has the full path.
    auto* fila = new QListWidgetItem(QFileInfo(archivo.ruta).completeBaseName(), lista);
    const AppInfo* app = appPorId(archivo.app);
    // An entry with an empty or unknown app still gets its row, only without icon or tint. The
    // light background marks temporary files.
    if (app) fila->setIcon(iconoApp(app->id));
    if (app && archivo.temporal) fila->setBackground(QColor::fromString(app->colorClaro));
    fila->setToolTip(archivo.ruta);
    fila->setData(kRolRuta, archivo.ruta);
    fila->setData(kRolApp, archivo.app);
    fila->setData(kRolTemporal, archivo.temporal);
  }
  if (tomados.isEmpty()) {
    agregarVacio(lista, tr("Todavía no hay nada reciente. Lo que abras o guardes va a aparecer acá."));
  }
  conectarActivacion(lista, true);
  return lista;
}

QListWidget* VistaApps::crearListaProyectos(const AppInfo& app) {
  auto* lista = new QListWidget;
  const QList<ProyectoGuardado> obras = proyectosGuardados(app.id);
  const QIcon icono = iconoApp(app.id);
  for (const ProyectoGuardado& obra : obras) {
    // Both values go in with one arg call, so a work whose name contains "%2" is shown as it is
    // and not filled with the date.
    auto* fila = new QListWidgetItem(
        QStringLiteral("%1    \u2014    %2").arg(obra.nombre, obra.fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm"))),
        lista);
    fila->setIcon(icono);
    fila->setToolTip(obra.ruta);
    fila->setData(kRolRuta, obra.ruta);
    fila->setData(kRolApp, app.id);
  }
  if (obras.isEmpty()) agregarVacio(lista, tr("Todavía no hay trabajos de %1.").arg(app.nombre));
  conectarActivacion(lista, false);
  return lista;
}

// Shared by both kinds of list. conTemporal is false for saved works, whose rows carry no
// temporary flag.
void VistaApps::conectarActivacion(QListWidget* lista, bool conTemporal) {
  connect(lista, &QListWidget::itemActivated, this, [this, conTemporal](QListWidgetItem* fila) {
    const QString ruta = fila->data(kRolRuta).toString();
    if (ruta.isEmpty()) return;
    // Copies everything out of the row first: abrirReciente rebuilds the tabs, so the row must not
    // be needed after that call.
    const ArchivoReciente archivo{ruta, fila->data(kRolApp).toString(), ahoraLocal(),
                                  conTemporal && fila->data(kRolTemporal).toBool()};
    {
      // The inner block ends the guard's life before activando_ is tested below; without it the
      // count would never be 0 there and the pending refresh would not run.
      Activando activando(activando_);
      abrirReciente(archivo);
    }
    if (activando_ == 0 && refrescoPendiente_) {
      refrescoPendiente_ = false;
      // Runs from the event loop, once the list has finished emitting its signal, and is dropped
      // if this view is gone by then.
      QTimer::singleShot(0, this, &VistaApps::refrescar);
    }
  });
}

void VistaApps::abrirApp(const QString& appId, const QString& ruta) {
  // Looks in both families, so a recent file can start a program that has no tile. An unknown id
  // is ignored without a message.
  const AppInfo* app = appPorId(appId);
  if (!app) return;
  const QString programa = dirLauncher_ + QLatin1Char('/') + app->carpeta + QLatin1Char('/') + app->exe;
  QStringList argumentos;
  // Absolute, so a stored path such as "--demo" reaches the program as a file, never an option.
  if (!ruta.isEmpty()) argumentos.append(QFileInfo(ruta).absoluteFilePath());
  // Detached, so the program goes on after the launcher closes. The result only tells whether it
  // started, and activity is reported to the session just in that case.
  if (QProcess::startDetached(programa, argumentos, QString())) {
    if (sesion_) sesion_->registrarActividad();
    return;
  }
  QMessageBox::warning(this, tr("Velmora"), tr("No se pudo abrir %1.").arg(app->nombre));
}

void VistaApps::abrirReciente(const ArchivoReciente& archivo) {
  QString appId = archivo.app;
  if (appId.isEmpty()) {
    const QString nombre = QFileInfo(archivo.ruta).fileName();
    // The last dot decides: "plano.v2.BRT" yields "BRT", which appPorExtension matches to Brimo in
    // any letter case. A name without a dot leaves appId empty and ends in the warning below.
    const int punto = nombre.lastIndexOf(QLatin1Char('.'));
    if (punto >= 0) {
      if (const AppInfo* app = appPorExtension(nombre.mid(punto + 1))) appId = app->id;
    }
  }
  if (appId.isEmpty()) {
    QMessageBox::warning(this, tr("Velmora"), tr("No se reconoce con qué app abrir este archivo."));
    return;
  }
  // A list may name a file that was moved or deleted since: the editor would open an empty
  // document without a word. Nothing is started or registered for it.
  if (!QFileInfo::exists(archivo.ruta)) {
    QMessageBox aviso(QMessageBox::Warning, tr("Velmora"),
                      tr("El archivo «%1» ya no está donde estaba: puede que lo hayan movido o borrado.")
                          .arg(QFileInfo(archivo.ruta).fileName()),
                      QMessageBox::Ok, this);
    aviso.setTextFormat(Qt::PlainText);  // a file name is no markup
    aviso.exec();
    return;
  }
  abrirApp(appId, archivo.ruta);
  // The session may have ended while a message box was open.
  if (!sesion_) return;
  // Stores the app just worked out, so an entry that came without one needs no lookup by extension
  // next time, and a fresh time that moves it up the list.
  const ArchivoReciente registro{archivo.ruta, appId, ahoraLocal(), archivo.temporal};
  for (const Integrante& integrante : sesion_->integrantes) Recientes::registrar(integrante.id, registro);
  mostrarSesion(sesion_);
}

}  // namespace velmora
