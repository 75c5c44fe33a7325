// Word import and export, templates, printing and PDF export.
#include <QCheckBox>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "exportacion/docx.h"
#include "importacion/docx.h"
#include "interfaz/ventana.h"
#include "interfaz/widget_documento.h"
#include "nucleo/serializador.h"
#include "shared/interfaz/dialogos_archivo.h"

namespace interfaz {

namespace {

const QString kTitulo = QStringLiteral("Brimo");
const QString kFiltroPlantilla = QStringLiteral("Plantilla Brimo (*.brp)");
constexpr float kEscalaExport = 2.7777777f;  // 200 dots per inch

double mmDePuntos(double puntos) { return puntos / 72.0 * 25.4; }

QPageSize tamanoEnMm(double anchoPt, double altoPt) {
  return QPageSize(QSizeF(mmDePuntos(anchoPt), mmDePuntos(altoPt)), QPageSize::Millimeter, QString(),
                   QPageSize::FuzzyMatch);
}

// A new image over the page's pixels each time: the PDF engine keys images by the image's cache
// key, and one image reused for every page could repeat page 1.
QImage imagenDePagina(const std::vector<uint32_t>& pixeles, int ancho, int alto) {
  return QImage(reinterpret_cast<const uchar*>(pixeles.data()), ancho, alto, ancho * 4, QImage::Format_RGB32);
}

struct PaginaExportada {
  std::vector<uint32_t> pixeles;
  int ancho = 0, alto = 0;
};

// Pages handed from the drawing thread to the PDF writer, at most two waiting.
class ColaDePaginas {
public:
  bool poner(const std::vector<uint32_t>& pixeles, int ancho, int alto) {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [&] { return cancelada_ || paginas_.size() < 2; });
    if (cancelada_) return false;
    paginas_.push_back({pixeles, ancho, alto});
    cv_.notify_all();
    return true;
  }
  void terminar(bool completo) {
    std::lock_guard<std::mutex> l(m_);
    terminada_ = true;
    completo_ = completo;
    cv_.notify_all();
  }
  bool tomar(PaginaExportada& p) {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [&] { return terminada_ || !paginas_.empty(); });
    if (paginas_.empty()) return false;
    p = std::move(paginas_.front());
    paginas_.pop_front();
    cv_.notify_all();
    return true;
  }
  void cancelar() {
    std::lock_guard<std::mutex> l(m_);
    cancelada_ = true;
    cv_.notify_all();
  }
  bool completo() {
    std::lock_guard<std::mutex> l(m_);
    return completo_ && !cancelada_;
  }

private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<PaginaExportada> paginas_;
  bool terminada_ = false, completo_ = false, cancelada_ = false;
};

}  // namespace

// ---- Word ----

void VentanaPrincipal::importarDocx() {
  // The import replaces the document: unsaved changes are asked about first, as for open.
  if (!confirmarDescarte()) return;
  QMessageBox::information(this, QStringLiteral("Importar documento Word"),
                           QStringLiteral("Al importar este documento se creará una copia en Brimo. El archivo "
                                          "original no se modificará. El documento puede verse diferente al original."));
  const QString ruta = QFileDialog::getOpenFileName(this, QStringLiteral("Importar documento Word"), QString(),
                                                    QStringLiteral("Documento de Word (*.docx)"));
  if (ruta.isEmpty()) return;
  std::string aviso;
  if (!cargarDocx(ruta, aviso)) {
    QMessageBox::warning(this, kTitulo, QStringLiteral("No se pudo leer el documento Word."));
    return;
  }
  if (!aviso.empty()) QMessageBox::information(this, QStringLiteral("Importación"), QString::fromStdString(aviso));
}

bool VentanaPrincipal::cargarDocx(const QString& ruta, std::string& aviso) {
  importacion::ResultadoDocx r;
  if (!importacion::importarDocx(ruta.toStdString(), r)) return false;
  documento.nuevo();
  documento.secciones[0].nodos = std::move(r.bloques);
  tomarCopiaAutosave();
  documento.marcarModificado();
  contenidoReemplazado();
  analizarDocumento();
  aviso = importacion::avisoOmitidos(r);
  return true;
}

void VentanaPrincipal::exportarDocx() {
  QMessageBox::information(this, QStringLiteral("Exportar a Word"),
                           QStringLiteral("El documento puede verse ligeramente diferente en Word debido a diferencias "
                                          "entre los programas. El archivo original de Brimo no se modificará."));
  const QString ruta = zorvani::pedirRutaGuardar(this, QStringLiteral("Exportar como Word"), QString(),
                                                 QStringLiteral("Documento de Word (*.docx)"), QStringLiteral("docx"),
                                                 true);
  if (ruta.isEmpty()) return;
  if (exportacion::exportarDocx(documento, ruta.toStdString()))
    QMessageBox::information(this, kTitulo, QStringLiteral("Documento exportado a Word."));
  else
    QMessageBox::warning(this, kTitulo, QStringLiteral("No se pudo exportar el documento."));
}

// ---- Templates ----

QStringList VentanaPrincipal::fuentesFaltantes(const nucleo::Documento& plantilla) {
  renderizador::LocalizadorFuentes localizador;
  localizador.carpetas = {(QCoreApplication::applicationDirPath() + QStringLiteral("/assets/fuentes")).toStdString()};
  QStringList faltan;
  std::vector<std::string> vistas;
  for (const nucleo::Seccion& s : plantilla.secciones)
    for (const nucleo::Nodo& n : s.nodos) {
      const auto* p = std::get_if<nucleo::Parrafo>(&n);
      if (!p) continue;
      for (const nucleo::Fragmento& f : p->fragmentos) {
        if (f.formato.fuente == "Liberation Serif" ||
            std::find(vistas.begin(), vistas.end(), f.formato.fuente) != vistas.end())
          continue;
        vistas.push_back(f.formato.fuente);
        // What the renderer can draw, not what the widget toolkit lists: the locator answers.
        if (localizador.buscar(f.formato.fuente, std::string()).empty())
          faltan << QString::fromStdString(f.formato.fuente);
      }
    }
  return faltan;
}

void VentanaPrincipal::nuevoDesdePlantilla() {
  if (!confirmarDescarte()) return;
  const QString ruta =
      QFileDialog::getOpenFileName(this, QStringLiteral("Nuevo desde plantilla"), QString(), kFiltroPlantilla);
  if (ruta.isEmpty()) return;
  nucleo::Documento plantilla;
  if (plantilla.abrir(ruta.toStdString()) != nucleo::kArchivoBien) {
    QMessageBox::warning(this, kTitulo, QStringLiteral("No se pudo abrir la plantilla."));
    return;
  }
  const QStringList faltan = fuentesFaltantes(plantilla);
  if (!faltan.isEmpty()) {
    QMessageBox caja(QMessageBox::Question, QStringLiteral("Plantilla"),
                     QStringLiteral("Esta plantilla usa fuentes que no están disponibles en esta computadora (") +
                         faltan.join(QStringLiteral(", ")) +
                         QStringLiteral("). El documento se abrirá con la fuente predeterminada de Brimo.\n\n"
                                        "¿Abrir de todas formas?"),
                     QMessageBox::Yes | QMessageBox::No, this);
    caja.setTextFormat(Qt::PlainText);  // family names come from the file
    if (caja.exec() != QMessageBox::Yes) return;
  }
  documento.nuevo();
  documento.secciones = plantilla.secciones;
  documento.registrarCambio();
  tomarCopiaAutosave();
  contenidoReemplazado();
  analizarDocumento();
}

void VentanaPrincipal::guardarComoPlantilla() {
  QDialog opciones(this);
  opciones.setWindowTitle(QStringLiteral("Guardar como plantilla"));
  auto* columna = new QVBoxLayout(&opciones);
  columna->addWidget(new QLabel(QStringLiteral("Elegí qué incluir en la plantilla:"), &opciones));
  auto* hoja = new QCheckBox(QStringLiteral("Configuración de hoja (tamaño, márgenes)"), &opciones);
  auto* encabezado = new QCheckBox(QStringLiteral("Encabezado y pie de página"), &opciones);
  auto* contenido = new QCheckBox(QStringLiteral("Contenido del documento"), &opciones);
  for (QCheckBox* c : {hoja, encabezado, contenido}) {
    c->setChecked(true);
    columna->addWidget(c);
  }
  auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &opciones);
  botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Guardar..."));
  connect(botones, &QDialogButtonBox::accepted, &opciones, &QDialog::accept);
  connect(botones, &QDialogButtonBox::rejected, &opciones, &QDialog::reject);
  columna->addWidget(botones);
  if (opciones.exec() != QDialog::Accepted) return;

  const QString ruta = zorvani::pedirRutaGuardar(this, QStringLiteral("Guardar plantilla"), QString(),
                                                 kFiltroPlantilla, QStringLiteral("brp"), true);
  if (ruta.isEmpty()) return;
  nucleo::Documento copia;
  copia.secciones = documento.secciones;
  const nucleo::Seccion porDefecto;
  for (nucleo::Seccion& s : copia.secciones) {
    if (!hoja->isChecked()) {
      s.reservado1 = s.reservado2 = 0;
      s.ancho = porDefecto.ancho, s.alto = porDefecto.alto;
      s.margenSuperior = porDefecto.margenSuperior, s.margenInferior = porDefecto.margenInferior;
      s.margenIzquierdo = porDefecto.margenIzquierdo, s.margenDerecho = porDefecto.margenDerecho;
    }
    if (!encabezado->isChecked()) {
      s.conEncabezadoPie = s.numeroPagina = false;
      s.encabezado = s.pie = nucleo::Parrafo{};
    }
    if (!contenido->isChecked()) {
      s.nodos.clear();
      s.nodos.emplace_back(nucleo::parrafoConFragmento());
    }
  }
  if (nucleo::Serializador::guardar(copia, ruta.toStdString()) != nucleo::kArchivoBien)
    QMessageBox::warning(this, kTitulo, QStringLiteral("No se pudo guardar la plantilla."));
  else
    QMessageBox::information(this, kTitulo, QStringLiteral("Plantilla guardada."));
}

// ---- Printing and PDF ----

void VentanaPrincipal::imprimir() {
  QPrinter impresora(QPrinter::HighResolution);
  impresora.setFullPage(true);
  if (!documento.secciones.empty())
    impresora.setPageSize(tamanoEnMm(documento.secciones[0].ancho, documento.secciones[0].alto));
  QPrintDialog dialogo(&impresora, this);
  dialogo.setWindowTitle(QStringLiteral("Imprimir"));
  if (dialogo.exec() != QDialog::Accepted) return;
  QPainter pintor;
  int dibujadas = 0;
  bool fallo = false;
  renderizador.exportarPaginas(documento, kEscalaExport,
                               [&](int, const std::vector<uint32_t>& pixeles, int ancho, int alto) {
                                 if (dibujadas == 0 && !pintor.begin(&impresora)) {
                                   fallo = true;
                                   return false;
                                 }
                                 if (dibujadas > 0) impresora.newPage();
                                 const QRect v = pintor.viewport();
                                 pintor.drawImage(v, imagenDePagina(pixeles, ancho, alto));
                                 ++dibujadas;
                                 return true;
                               });
  if (dibujadas > 0) pintor.end();
  vista->update();
  if (fallo) QMessageBox::warning(this, kTitulo, QStringLiteral("No se pudo iniciar la impresión."));
  else if (dibujadas == 0) QMessageBox::warning(this, kTitulo, QStringLiteral("No se pudo imprimir el documento."));
}

bool VentanaPrincipal::exportarPDF() {
  const QString ruta = zorvani::pedirRutaGuardar(this, QStringLiteral("Exportar como PDF"), QString(),
                                                 QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"), true);
  if (ruta.isEmpty()) return false;
  return exportarPDFEn(ruta);
}

int VentanaPrincipal::escribirPDF(const QString& ruta) {
  // Written beside the target and renamed over it only when every page is in.
  QSaveFile archivo(ruta);
  if (!archivo.open(QIODevice::WriteOnly)) return 0;
  int dibujadas = 0;
  bool bien = true;
  {
    QPdfWriter escritor(&archivo);
    escritor.setResolution(200);
    escritor.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter pintor;
    // Encoding a page into the PDF costs about as much as drawing it: the renderer draws the
    // next page on its own thread meanwhile. The GUI thread waits here and runs no event, so
    // nothing else touches the renderer until the thread is joined.
    ColaDePaginas cola;
    std::thread dibujante([&] {
      const bool completo = renderizador.exportarPaginas(
          documento, kEscalaExport,
          [&](int, const std::vector<uint32_t>& pixeles, int ancho, int alto) { return cola.poner(pixeles, ancho, alto); });
      cola.terminar(completo);
    });
    PaginaExportada p;
    while (cola.tomar(p)) {
      escritor.setPageSize(tamanoEnMm(double(float(p.ancho) / kEscalaExport), double(float(p.alto) / kEscalaExport)));
      const bool lista = dibujadas == 0 ? pintor.begin(&escritor) : escritor.newPage();
      if (!lista) {
        bien = false;
        cola.cancelar();
        break;
      }
      pintor.drawImage(QRect(0, 0, escritor.width(), escritor.height()), imagenDePagina(p.pixeles, p.ancho, p.alto));
      ++dibujadas;
    }
    dibujante.join();
    bien = bien && cola.completo();
    if (pintor.isActive()) bien = pintor.end() && bien;
  }
  if (!bien || dibujadas == 0 || !archivo.commit()) {
    archivo.cancelWriting();
    return 0;
  }
  return dibujadas;
}

bool VentanaPrincipal::exportarPDFEn(const QString& ruta) {
  const int paginas = escribirPDF(ruta);
  vista->update();
  if (paginas == 0) {
    QMessageBox::warning(this, kTitulo, QStringLiteral("No se pudo exportar el PDF."));
    return false;
  }
  // The pages really written, not the count the layout announced.
  QMessageBox::information(
      this, kTitulo,
      QStringLiteral("PDF exportado (%1 página%2).").arg(paginas).arg(paginas == 1 ? QString() : QStringLiteral("s")));
  return true;
}

}  // namespace interfaz
