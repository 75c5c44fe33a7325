// Proofing in the window: loading the checker and the dictionary, analysing, the marks.
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

#include "interfaz/ventana.h"
#include "interfaz/ventana_diccionario.h"
#include "interfaz/widget_documento.h"
#include "shared/interfaz/datos_programa.h"

namespace interfaz {

void VentanaPrincipal::cargarDiccionario() {
  // An empty path means the file was not found. The dictionary then stays unopened, and its window
  // checks listo before it searches.
  const QString ruta = zorvani::buscarDatoPrograma(QStringLiteral("assets/diccionario/diccionario.db"));
  if (!ruta.isEmpty()) diccionario.abrir(ruta.toStdString());
}

void VentanaPrincipal::cargarCorrector() {
  auto buscar = [](const char* nombre) {
    return zorvani::buscarDatoPrograma(QStringLiteral("assets/diccionarios/") + QLatin1String(nombre));
  };
  QString aff = buscar("es_419.aff"), dic = buscar("es_419.dic");
  // The two files only work as a pair: if es_419.aff is there but its .dic is not, both are taken
  // from es_ES, never one from each.
  if (aff.isEmpty() || dic.isEmpty()) aff = buscar("es_ES.aff"), dic = buscar("es_ES.dic");
  if (!aff.isEmpty() && !dic.isEmpty()) corrector.cargar(aff.toStdString(), dic.toStdString());
  // Suggestions for unknown words take tens of milliseconds each: they come from their own
  // thread, and the marks are refreshed when they are in.
  corrector.sugerirEnSegundoPlano([this] {
    // The callback comes from the suggestion thread, where widgets must not be touched. The queued
    // call runs the analysis in the window's own thread.
    QMetaObject::invokeMethod(this, [this] { analizarDocumento(); }, Qt::QueuedConnection);
  });
  QString carpeta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (carpeta.isEmpty()) carpeta = QDir::homePath();
  // The system names the folder but does not create it, and the personal dictionary needs it to
  // exist.
  QDir().mkpath(carpeta);
  corrector.cargarPersonal((carpeta + QStringLiteral("/diccionario_personal.txt")).toStdString());
  // Said once the window is up, never in the way of the start.
  if (corrector.personalRecortado()) {
    QTimer::singleShot(0, this, [this] {
      QMessageBox::information(this, QStringLiteral("Brimo"),
                               QStringLiteral("El diccionario personal es demasiado grande: solo se cargó su "
                                              "primera parte."));
    });
  }
}

// Brings marcas up to date with the text and hands them to publicarMarcas for display. It runs
// after a change of mode and when suggestions arrive.
void VentanaPrincipal::analizarDocumento() {
  if (corrector.listo()) {
    // The page view's copy of the marks gets the same few changes instead of a copy of them all.
    revision.actualizar(corrector, documento, !modoBorrador, marcas, vista ? &vista->marcas : nullptr);
    // The old index may point at another mark now, so the next jump starts from an end of the
    // list.
    indiceMarca = -1;
  } else {
    marcas.clear();
    // The reviewer works with changes to an earlier result; with the marks emptied, that result no
    // longer matches and has to go too.
    revision.olvidar();
  }
  publicarMarcas();
}

void VentanaPrincipal::publicarMarcas() {
  struct Estilo {
    uint32_t edicion, borrador;
    bool ondulada;
  };
  // Indexed by the mark's type: 0 for errors, 1 for repeated words, 2 for connectors. Only errors
  // get a different colour in draft mode, and only they are wavy.
  static const Estilo kEstilos[] = {{0xFFCC3333u, 0xFFE8B0B0u, true},
                                    {0xFF1E96DCu, 0xFF1E96DCu, false},
                                    {0xFF8E3FD1u, 0xFF8E3FD1u, false}};
  std::vector<renderizador::MarcaSubrayado> registros;
  registros.reserve(marcas.size());
  int cuenta[3] = {0, 0, 0};
  for (const corrector::Marca& m : marcas) {
    // A type outside 0 to 2 takes the nearest row instead of reading past the table, so a 7 is
    // drawn and counted as a 2.
    const Estilo& e = kEstilos[std::clamp(m.tipo, 0, 2)];
    registros.push_back({m.seccion, m.bloque, m.fila, m.columna, m.inicio, m.fin,
                         modoBorrador ? e.borrador : e.edicion, e.ondulada});
    ++cuenta[std::clamp(m.tipo, 0, 2)];
  }
  renderizador.marcas = std::move(registros);
  if (vista) {
    // The view's copy was normally updated in analizarDocumento already. The full copy is for a
    // view whose count differs, or for when there is no checker and that update did not run.
    if (vista->marcas.size() != marcas.size() || !corrector.listo()) vista->marcas = marcas;
    vista->update();
  }
  if (!etiquetaMarcas) return;
  if (btnMarcaAnterior) btnMarcaAnterior->setVisible(!modoBorrador);
  if (btnMarcaSiguiente) btnMarcaSiguiente->setVisible(!modoBorrador);
  if (modoBorrador) {
    etiquetaMarcas->setText(QStringLiteral("%1 palabras con posibles errores").arg(cuenta[0]));
    return;
  }
  QStringList partes;
  // Kinds with no marks are left out: counts of 1, 0 and 3 read "1 error · 3 conectores".
  if (cuenta[0]) partes << (cuenta[0] == 1 ? QStringLiteral("1 error") : QStringLiteral("%1 errores").arg(cuenta[0]));
  if (cuenta[1])
    partes << (cuenta[1] == 1 ? QStringLiteral("1 repetida") : QStringLiteral("%1 repetidas").arg(cuenta[1]));
  if (cuenta[2])
    partes << (cuenta[2] == 1 ? QStringLiteral("1 conector") : QStringLiteral("%1 conectores").arg(cuenta[2]));
  etiquetaMarcas->setText(partes.isEmpty() ? QStringLiteral("Sin marcas") : partes.join(QStringLiteral(" · ")));
}

void VentanaPrincipal::irAMarca(int paso) {
  if (marcas.empty() || modoBorrador) return;
  const int n = int(marcas.size());
  // With no current mark, forward starts at the first and backward at the last. Otherwise it
  // wraps: of 5 marks, stepping back from 0 gives (-1 % 5 + 5) % 5 = 4. The added n is needed
  // because % keeps the minus sign in C++.
  const int indice = indiceMarca < 0 ? (paso < 1 ? n - 1 : 0) : ((indiceMarca + paso) % n + n) % n;
  indiceMarca = indice;
  const corrector::Marca& m = marcas[size_t(indice)];
  editor.colocarCursor({m.seccion, m.bloque, m.inicio, m.fila, m.columna, 0}, false);
  vista->sincronizarCursor();
  renderizador.asegurarCursorVisible(documento);
  vista->update();
  if (etiquetaMarcas)
    etiquetaMarcas->setText(
        QStringLiteral("%1 de %2 — %3").arg(indice + 1).arg(n).arg(QString::fromStdString(m.palabra)));
}

void VentanaPrincipal::abrirDiccionario() {
  // Created on first use and then kept, so the last search is still there when the window is shown
  // again.
  if (!ventanaDiccionario) ventanaDiccionario = new VentanaDiccionario(&diccionario, this);
  ventanaDiccionario->show();
  ventanaDiccionario->raise();
  ventanaDiccionario->activateWindow();
  const std::string seleccion = editor.textoSeleccionado();
  // The limit counts UTF-8 bytes, so an accented letter uses up two of them. Longer or multi-line
  // selections only put the focus in the search field.
  if (!seleccion.empty() && seleccion.find('\n') == std::string::npos && seleccion.size() < 60)
    ventanaDiccionario->buscarPalabra(QString::fromStdString(seleccion));
  else
    ventanaDiccionario->enfocarBusqueda();
}

}  // namespace interfaz
