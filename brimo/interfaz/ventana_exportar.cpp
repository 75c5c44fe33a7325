// Word import and export, templates, printing and PDF export.
#include <QCheckBox>
#include <condition_variable>
#include <algorithm>
#include <chrono>
#include <map>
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
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "exportacion/docx.h"
#include "exportacion/pdf.h"
#include "importacion/docx.h"
#include "interfaz/ventana.h"
#include "interfaz/widget_documento.h"
#include "nucleo/serializador.h"
#include "shared/interfaz/dialogos_archivo.h"

namespace interfaz {

namespace {

// Carries the window's document to and from Word files, templates, the printer and PDF. Word
// import and template loading read into a separate object first and replace the open document only
// once that has worked, ending with the autosave copy, contenidoReemplazado and analizarDocumento.
// Word export hands the document to an exporter, while a template is a filtered copy of its
// sections. Printing and PDF both draw pages to pixels at one scale: printing does so in sequence
// on the window's renderer, PDF on several worker threads whose compressed pages are put back in
// order by the calling thread.
const QString kTitulo = QStringLiteral("Brimo");
const QString kFiltroPlantilla = QStringLiteral("Plantilla Brimo (*.brp)");
// Pixels per point: a page 595 points wide is drawn about 1653 pixels wide. escribirPDF divides by
// the same constant to get points back from an image size, so drawing and division must share it.
constexpr float kEscalaExport = 2.7777777f;  // 200 dots per inch

// A point is 1/72 inch and an inch is 25.4 mm, so 595.28 points give 210 mm, the width of A4.
double mmDePuntos(double puntos) { return puntos / 72.0 * 25.4; }

// The fuzzy match turns a size within a few points of a standard one into that standard, so small
// rounding differences do not produce a custom paper size.
QPageSize tamanoEnMm(double anchoPt, double altoPt) {
  return QPageSize(QSizeF(mmDePuntos(anchoPt), mmDePuntos(altoPt)), QPageSize::Millimeter, QString(),
                   QPageSize::FuzzyMatch);
}

// A new image over the page's pixels each time: the PDF engine keys images by the image's cache
// key, and one image reused for every page could repeat page 1.
QImage imagenDePagina(const std::vector<uint32_t>& pixeles, int ancho, int alto) {
  // The QImage wraps the vector's memory without copying it, so the pixels must outlive the image;
  // imprimir draws it inside the callback that lends them. Rows follow each other at four bytes a
  // pixel, and RGB32 ignores the top byte.
  return QImage(reinterpret_cast<const uchar*>(pixeles.data()), ancho, alto, ancho * 4, QImage::Format_RGB32);
}

// Renderers drawing pages at once: each paginates once and draws every n-th page.
int hilosDeExportacion() { return std::clamp(int(std::thread::hardware_concurrency()), 1, 8); }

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
  // An empty path means the file dialog was cancelled, and the open document stays as it is.
  if (ruta.isEmpty()) return;
  std::string aviso;
  // cargarDocx touches the open document only after a successful read, so this failure loses
  // nothing.
  if (!cargarDocx(ruta, aviso)) {
    QMessageBox::warning(this, kTitulo, QStringLiteral("No se pudo leer el documento Word."));
    return;
  }
  if (!aviso.empty()) QMessageBox::information(this, QStringLiteral("Importación"), QString::fromStdString(aviso));
}

// Reads into a local result first, so a false return leaves the open document and aviso unchanged.
// It does not ask about unsaved changes: a caller has to do that beforehand, as importarDocx does.
bool VentanaPrincipal::cargarDocx(const QString& ruta, std::string& aviso) {
  importacion::ResultadoDocx r;
  if (!importacion::importarDocx(ruta.toStdString(), r)) return false;
  documento.nuevo();
  // The imported blocks all land in the first section, which nuevo() has to provide. They are
  // moved, so r.bloques no longer holds them afterwards.
  documento.secciones[0].nodos = std::move(r.bloques);
  tomarCopiaAutosave();
  // The imported content has not been saved as a Brimo document yet, so it counts as a pending
  // change.
  documento.marcarModificado();
  contenidoReemplazado();
  analizarDocumento();
  aviso = importacion::avisoOmitidos(r);
  return true;
}

namespace {

// Shared by the two ways into a Word export, the menu entry and "Guardar como".
void avisoExportarWord(QWidget* padre) {
  QMessageBox::information(padre, QStringLiteral("Exportar a Word"),
                           QStringLiteral("El documento puede verse ligeramente diferente en Word debido a diferencias "
                                          "entre los programas. El archivo original de Brimo no se modificará."));
}

}  // namespace

void VentanaPrincipal::exportarDocx() {
  avisoExportarWord(this);
  const QString ruta = zorvani::pedirRutaGuardar(this, QStringLiteral("Exportar como Word"), QString(),
                                                 QStringLiteral("Documento de Word (*.docx)"), QStringLiteral("docx"),
                                                 true);
  if (ruta.isEmpty()) return;
  escribirDocx(ruta);
}

// The result tells the caller whether the file was written; the user has already been told by
// escribirDocx.
bool VentanaPrincipal::exportarDocxEn(const QString& ruta) {
  // Reached from "Guardar como" with the name already chosen: the notice comes after it.
  avisoExportarWord(this);
  return escribirDocx(ruta);
}

// Both export routes end here, and both outcomes are reported here, so callers need no message of
// their own. The path reaches the exporter as UTF-8, which is what toStdString yields.
bool VentanaPrincipal::escribirDocx(const QString& ruta) {
  if (!exportacion::exportarDocx(documento, ruta.toStdString())) {
    QMessageBox::warning(this, kTitulo, QStringLiteral("No se pudo exportar el documento."));
    return false;
  }
  QMessageBox::information(this, kTitulo, QStringLiteral("Documento exportado a Word."));
  return true;
}

// ---- Templates ----

QStringList VentanaPrincipal::fuentesFaltantes(const nucleo::Documento& plantilla) {
  renderizador::LocalizadorFuentes localizador;
  // The folder is taken from the executable's location, not the working directory, so the answer
  // does not depend on where the program was started.
  localizador.carpetas = {(QCoreApplication::applicationDirPath() + QStringLiteral("/assets/fuentes")).toStdString()};
  QStringList faltan;
  // Families already handled, so each is looked up and reported at most once: fragments in A, A
  // and B cause two lookups.
  std::vector<std::string> vistas;
  for (const nucleo::Seccion& s : plantilla.secciones)
    for (const nucleo::Nodo& n : s.nodos) {
      // get_if gives null for a node of another kind, so fonts are gathered from the paragraphs
      // placed directly in a section.
      const auto* p = std::get_if<nucleo::Parrafo>(&n);
      if (!p) continue;
      for (const nucleo::Fragmento& f : p->fragmentos) {
        // This family is taken as present without asking the locator.
        if (f.formato.fuente == "Liberation Serif" ||
            std::find(vistas.begin(), vistas.end(), f.formato.fuente) != vistas.end())
          continue;
        // Noted before the lookup, so a family that is found is not searched for again either.
        vistas.push_back(f.formato.fuente);
        // What the renderer can draw, not what the widget toolkit lists: the locator answers.
        if (localizador.buscar(f.formato.fuente, std::string()).empty())
          faltan << QString::fromStdString(f.formato.fuente);
      }
    }
  return faltan;
}

// The template is opened into a Documento of its own. Cancelling, a failed open or a refusal over
// fonts therefore all return with the current document intact.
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
    // Anything other than Yes stops here, which covers closing the box as well.
    if (caja.exec() != QMessageBox::Yes) return;
  }
  documento.nuevo();
  // Only the sections come over; the rest of what the template object holds is dropped when it
  // goes out of scope.
  documento.secciones = plantilla.secciones;
  documento.registrarCambio();
  tomarCopiaAutosave();
  contenidoReemplazado();
  analizarDocumento();
}

// The dialog lives on the stack and owns its child widgets, so the check boxes can still be read
// after exec() returns, down to the end of the method.
void VentanaPrincipal::guardarComoPlantilla() {
  QDialog opciones(this);
  opciones.setWindowTitle(QStringLiteral("Guardar como plantilla"));
  auto* columna = new QVBoxLayout(&opciones);
  columna->addWidget(new QLabel(QStringLiteral("Elegí qué incluir en la plantilla:"), &opciones));
  auto* hoja = new QCheckBox(QStringLiteral("Configuración de hoja (tamaño, márgenes)"), &opciones);
  auto* encabezado = new QCheckBox(QStringLiteral("Encabezado y pie de página"), &opciones);
  auto* contenido = new QCheckBox(QStringLiteral("Contenido del documento"), &opciones);
  for (QCheckBox* c : {hoja, encabezado, contenido}) {
    // With all three left on, the sections are stored just as they are.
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
  // The options below are applied to this copy, so leaving something out of the template does not
  // remove it from the open document.
  nucleo::Documento copia;
  copia.secciones = documento.secciones;
  // A freshly built section supplies the default page size and margins.
  const nucleo::Seccion porDefecto;
  for (nucleo::Seccion& s : copia.secciones) {
    if (!hoja->isChecked()) {
      s.reservado1 = s.reservado2 = 0;
      s.ancho = porDefecto.ancho, s.alto = porDefecto.alto;
      s.margenSuperior = porDefecto.margenSuperior, s.margenInferior = porDefecto.margenInferior;
      s.margenIzquierdo = porDefecto.margenIzquierdo, s.margenDerecho = porDefecto.margenDerecho;
    }
    // Both the flags and the paragraphs are reset: clearing the flags alone would leave the header
    // and footer text in the saved file.
    if (!encabezado->isChecked()) {
      s.conEncabezadoPie = s.numeroPagina = false;
      s.encabezado = s.pie = nucleo::Parrafo{};
    }
    // Each section keeps one paragraph, so a template without content still has somewhere to type.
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
  // Page coordinates start at the paper's edge instead of the printer's margin, because each drawn
  // image already stands for a whole sheet.
  impresora.setFullPage(true);
  // The first section's size is set for the whole job, before the dialog opens so that it appears
  // there as the starting choice.
  if (!documento.secciones.empty())
    impresora.setPageSize(tamanoEnMm(documento.secciones[0].ancho, documento.secciones[0].alto));
  QPrintDialog dialogo(&impresora, this);
  dialogo.setWindowTitle(QStringLiteral("Imprimir"));
  if (dialogo.exec() != QDialog::Accepted) return;
  QPainter pintor;
  int dibujadas = 0;
  bool fallo = false;
  // The callback receives one drawn page at a time and returns false to stop. Pages after the
  // first call newPage before drawing, so three pages make two calls and no blank sheet trails
  // behind.
  renderizador.exportarPaginas(documento, kEscalaExport,
                               [&](int, const std::vector<uint32_t>& pixeles, int ancho, int alto) {
                                 // The painter starts with the first page delivered, so a renderer
                                 // that yields none starts no print job.
                                 if (dibujadas == 0 && !pintor.begin(&impresora)) {
                                   fallo = true;
                                   return false;
                                 }
                                 if (dibujadas > 0) impresora.newPage();
                                 const QRect v = pintor.viewport();
                                 // The target rectangle is the whole viewport in device pixels, so
                                 // the image is stretched to the printer's resolution.
                                 pintor.drawImage(v, imagenDePagina(pixeles, ancho, alto));
                                 ++dibujadas;
                                 return true;
                               });
  // A count above zero also proves that begin() succeeded; after a failed begin it is still 0 and
  // there is nothing to end.
  if (dibujadas > 0) pintor.end();
  vista->update();
  if (fallo) QMessageBox::warning(this, kTitulo, QStringLiteral("No se pudo iniciar la impresión."));
  else if (dibujadas == 0) QMessageBox::warning(this, kTitulo, QStringLiteral("No se pudo imprimir el documento."));
}

// False covers both a cancelled file dialog and an export that failed or was cancelled.
bool VentanaPrincipal::exportarPDF() {
  const QString ruta = zorvani::pedirRutaGuardar(this, QStringLiteral("Exportar como PDF"), QString(),
                                                 QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"), true);
  if (ruta.isEmpty()) return false;
  return exportarPDFEn(ruta);
}

// Returns the number of pages written, 0 on failure and -1 when avance asked to stop. avance may
// be empty; it is called on the calling thread without the mutex held, with the pages done and the
// expected total.
int VentanaPrincipal::escribirPDF(const QString& ruta, const std::function<bool(int, int)>& avance) {
  // Written beside the target and renamed over it only when every page is in.
  exportacion::EscritorPdf escritor(ruta.toStdString());
  if (!escritor.abrir()) return 0;
  int total = 0, actual = 0;
  // The total serves only the progress display; the workers' pages decide when the export ends.
  renderizador.infoPaginas(documento, total, actual);
  // Renderers of their own on worker threads draw and compress the pages; this thread writes them
  // in order and stays free for the window. The document is only read meanwhile: the caller
  // keeps the window from editing it (a window-modal progress dialog).
  const int hilos = hilosDeExportacion();
  // This mutex guards listas, siguiente, terminados, parar and fallo. One condition variable
  // serves both directions: workers wait for room, the writer for pages.
  std::mutex m;
  std::condition_variable cv;
  // Compressed pages waiting their turn, keyed by page number because the workers finish out of
  // order.
  std::map<int, exportacion::PaginaPdf> listas;
  int siguiente = 0, terminados = 0;
  bool parar = false, fallo = false;
  // Limits how many finished pages pile up in memory. With 4 workers it is 10: while page 0 is
  // unwritten, pages 0 to 9 may go ahead and page 10 waits.
  const int adelanto = 2 * hilos + 2;  // pages a worker may run ahead of the writer
  std::vector<std::thread> trabajadores;
  // The index h is captured by value because the loop changes it while threads are starting; the
  // other locals are captured by reference, so the threads must be joined before this method
  // returns.
  for (int h = 0; h < hilos; ++h)
    trabajadores.emplace_back([&, h] {
      renderizador::Renderizador propio;
      propio.setLocalizador(localizadorFuentes);
      // A worker that cannot set up its font makes the whole export fail, since its share of the
      // pages would be missing.
      bool bien = !rutaFuente.empty() && propio.inicializar(rutaFuente);
      if (bien)
        bien = propio.exportarPaginas(
            documento, kEscalaExport,
            [&](int pagina, const std::vector<uint32_t>& pixeles, int ancho, int alto) {
              {
                std::unique_lock<std::mutex> l(m);
                // The page the writer needs next passes this test whatever the lead, so the writer
                // is not left waiting for a worker held back here.
                cv.wait(l, [&] { return parar || pagina < siguiente + adelanto; });
                if (parar) return false;
              }
              // Compression runs without the mutex, which is what lets the workers do it at the
              // same time.
              exportacion::PaginaPdf p = exportacion::comprimirPagina(pixeles.data(), ancho, alto);
              // The page size is recovered from the image: 1654 by 2339 pixels give 595.4 by 842.0
              // points, close enough to A4 to become 595 by 842.
              const QSize puntos =
                  tamanoEnMm(double(float(ancho) / kEscalaExport), double(float(alto) / kEscalaExport)).sizePoints();
              p.anchoPt = puntos.width();
              p.altoPt = puntos.height();
              std::lock_guard<std::mutex> l(m);
              if (!p.valida()) fallo = true;
              listas.emplace(pagina, std::move(p));
              cv.notify_all();
              return !parar && !fallo;
            },
            h, hilos);
      // The count rises under the mutex after the worker's last page is stored, so a writer that
      // sees them all finished also sees all their pages.
      std::lock_guard<std::mutex> l(m);
      if (!bien) fallo = true;
      ++terminados;
      cv.notify_all();
    });
  bool cancelado = false;
  {
    std::unique_lock<std::mutex> l(m);
    for (;;) {
      // The 30 ms limit brings control back even when no page is ready, so avance keeps running
      // and a cancel is noticed.
      cv.wait_for(l, std::chrono::milliseconds(30),
                  [&] { return fallo || terminados == hilos || listas.count(siguiente) > 0; });
      // Writes the unbroken run that is ready: with siguiente at 3 and pages 3, 4 and 6 stored, it
      // writes 3 and 4 and leaves 6.
      while (!fallo && listas.count(siguiente) > 0) {
        auto it = listas.find(siguiente);
        const exportacion::PaginaPdf p = std::move(it->second);
        listas.erase(it);
        // Advanced and announced before the write, so a worker waiting for room can go on while
        // this page goes to the file.
        ++siguiente;
        cv.notify_all();
        l.unlock();
        escritor.agregar(p);
        l.lock();
      }
      if (fallo || (terminados == hilos && listas.count(siguiente) == 0)) break;
      if (avance) {
        // Copied while locked, because avance runs unlocked: it may process window events, and
        // holding the mutex meanwhile would stall the workers.
        const int hechas = siguiente;
        l.unlock();
        // The larger value keeps the total from falling below the pages done: 10 written against 9
        // announced reports 10 of 10.
        const bool seguir = avance(hechas, std::max(total, hechas));
        l.lock();
        if (!seguir) {
          cancelado = true;
          break;
        }
      }
    }
    // Wakes the workers waiting for room so that they return; without it the join below could
    // block forever.
    parar = true;
    cv.notify_all();
  }
  for (std::thread& t : trabajadores) t.join();
  // Tested before fallo, since a worker stopped early may have set that too. Returning without
  // terminar() leaves the target file alone.
  if (cancelado) return -1;
  if (fallo || !escritor.terminar()) return 0;
  return escritor.paginas();
}

// Returns true only after a finished file. A cancel ends silently, while a failure shows a
// warning.
bool VentanaPrincipal::exportarPDFEn(const QString& ruta) {
  // The maximum of 1 only holds until the first progress call sets the real total.
  QProgressDialog progreso(QStringLiteral("Exportando PDF…"), QStringLiteral("Cancelar"), 0, 1, this);
  progreso.setWindowTitle(kTitulo);
  progreso.setWindowModality(Qt::WindowModal);  // nothing edits the document the export reads
  progreso.setMinimumDuration(400);             // a short export shows no dialog
  const int paginas = escribirPDF(ruta, [&progreso](int hechas, int total) {
    // The maximum goes first so that the value fits the range. Processing events then lets a click
    // on Cancelar arrive before wasCanceled is read.
    progreso.setMaximum(total);
    progreso.setValue(hechas);
    QCoreApplication::processEvents();
    return !progreso.wasCanceled();
  });
  progreso.reset();
  vista->update();
  if (paginas < 0) return false;  // cancelled: the target was not touched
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
