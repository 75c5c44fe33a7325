// The page view's context menus: corrections for a proofing mark, and the image or shape menu.
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>

#include "editor/editor.h"
#include "interfaz/widget_documento.h"
#include "nucleo/documento.h"
#include "renderizador/renderizador.h"

namespace interfaz {

// Returns the index of the first mark that covers the text under the pixel, or -1. The end is
// exclusive: a mark from 5 to 9 is hit at offsets 5 to 8. Marks are sought only in zone 0.
int32_t WidgetDocumento::marcaEnPixel(const QPoint& p) const {
  if (marcas.empty()) return -1;
  int s = 0, b = 0, o = 0, f = -1, c = -1, z = 0;
  if (!renderizador.posicionDesdePixel(documento, p.x(), p.y(), s, b, o, f, c, z) || z != 0) return -1;
  for (size_t i = 0; i < marcas.size(); ++i) {
    const corrector::Marca& m = marcas[i];
    if (m.seccion == s && m.bloque == b && m.fila == f && m.columna == c && m.inicio <= o && o < m.fin)
      return int32_t(i);
  }
  return -1;
}

// Returns false and changes nothing unless the checks all pass. The offsets count bytes in the
// paragraph's joined text, not characters.
bool WidgetDocumento::aplicarSugerencia(const corrector::Marca& marca, const std::string& sugerencia) {
  const editor::PosicionTexto inicio{marca.seccion, marca.bloque, marca.inicio, marca.fila, marca.columna, 0};
  // Marks are up to a second old: typing since then may have moved or changed the word.
  const nucleo::Parrafo* p = editor.parrafoDe(inicio);
  // Negative offsets have to be refused before the casts to size_t below, where they would turn
  // into huge values.
  if (!p || marca.inicio < 0 || marca.fin <= marca.inicio) return false;
  std::string texto;
  // A word can be split over fragments, for example when half of it is bold, so the comparison
  // needs the joined text.
  for (const nucleo::Fragmento& f : p->fragmentos) texto += f.texto;
  if (size_t(marca.fin) > texto.size() ||
      texto.compare(size_t(marca.inicio), size_t(marca.fin - marca.inicio), marca.palabra) != 0)
    return false;
  // Caret at the start, then extended to the end, selects exactly the marked word, and the
  // insertion then takes its place.
  editor.colocarCursor(inicio, false);
  editor::PosicionTexto fin = inicio;
  fin.offset = marca.fin;
  editor.colocarCursor(fin, true);
  editor.insertarTexto(sugerencia);
  despuesDeEditar(true);
  emit correccionAplicada();
  return true;
}

// A proofing mark wins over an element under the same pixel. In the second case opening the menu
// also selects the element, so calling this changes the editor's state even if no entry is chosen.
QMenu* WidgetDocumento::menuContextual(const QPoint& punto) {
  const int32_t indice = marcaEnPixel(punto);
  if (indice >= 0 && corrector) {
    // A copy, because `marcas` can be replaced while the menu is open and the actions below still
    // need this mark.
    const corrector::Marca marca = marcas[size_t(indice)];
    auto* menu = new QMenu(this);
    // The menu deletes itself on closing; otherwise each right click would leave one more child on
    // the view until the view is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Type 0 offers replacements and the personal dictionary. Other types only show their message,
    // as a disabled entry that serves as a heading.
    if (marca.tipo == 0) {
      for (const std::string& s : marca.sugerencias)
        menu->addAction(QString::fromStdString(s), this, [this, marca, s] { aplicarSugerencia(marca, s); });
      if (!marca.sugerencias.empty()) menu->addSeparator();
      menu->addAction(QStringLiteral("Agregar al diccionario personal"), this, [this, marca] {
        corrector->agregarAlPersonal(marca.palabra);
        emit correccionAplicada();
      });
    } else {
      menu->addAction(QString::fromStdString(marca.mensaje))->setEnabled(false);
      menu->addSeparator();
    }
    menu->addAction(QStringLiteral("Ignorar esta vez"), this, [this, marca] {
      corrector->ignorar(marca.palabra);
      emit correccionAplicada();
    });
    return menu;
  }
  int s = 0, n = 0, esForma = 0;
  if (!renderizador.elementoEnPixel(documento, punto.x(), punto.y(), s, n, esForma)) return nullptr;
  // The actions below work on the editor's selected element and take no target, so the selection
  // has to come first.
  editor.seleccionarElemento(s, n);
  despuesDeEditar(false);
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QMenu* ajuste = menu->addMenu(QStringLiteral("Ajuste de texto"));
  // The position in this list is cast to nucleo::ModoAjuste, so the order must match that
  // enumeration's values 0 to 3.
  const char* const kAjustes[] = {"En línea", "Ajuste a la izquierda", "Ajuste a la derecha", "Ajuste a ambos lados"};
  for (int i = 0; i < 4; ++i)
    ajuste->addAction(QString::fromUtf8(kAjustes[i]), this, [this, i] {
      editor.aplicarModoAjusteElemento(nucleo::ModoAjuste(i));
      despuesDeEditar(true);
    });
  menu->addAction(QStringLiteral("Insertar cuadro de texto"), this, [this] {
    editor.insertarCuadroTexto();
    despuesDeEditar(true);
  });
  menu->addSeparator();
  auto eliminar = [this] {
    editor.eliminarElemento();
    despuesDeEditar(true);
  };
  if (!esForma) {
    menu->addAction(QStringLiteral("Eliminar imagen"), this, eliminar);
    return menu;
  }
  // Shared by both colour entries, which each hold a copy because this local is gone by the time
  // an action runs.
  auto color = [this](const QString& titulo, QColor inicial, bool relleno) {
    const QColor c = QColorDialog::getColor(inicial, this, titulo);
    // A cancelled dialog returns an invalid colour, and the shape is left alone.
    if (!c.isValid()) return;
    // Packs the colour as opaque ARGB: red 255, green 128, blue 0 becomes 0xFFFF8000.
    const uint32_t argb = 0xFF000000u | (uint32_t(c.red()) << 16) | (uint32_t(c.green()) << 8) | uint32_t(c.blue());
    if (relleno) editor.aplicarRellenoForma(argb);
    else editor.aplicarBordeForma(argb);
    despuesDeEditar(true);
  };
  menu->addAction(QStringLiteral("Color de relleno..."), this,
                  [color] { color(QStringLiteral("Color de relleno"), Qt::white, true); });
  menu->addAction(QStringLiteral("Color de borde..."), this,
                  [color] { color(QStringLiteral("Color de borde"), Qt::black, false); });
  menu->addAction(QStringLiteral("Rotación..."), this, [this] {
    // Looked up when the entry is chosen, not when the menu is built, so the dialog starts from
    // the current angle, or 0 with no shape.
    const nucleo::NodoForma* f = editor.formaSeleccionada();
    bool ok = false;
    const double grados = QInputDialog::getDouble(this, QStringLiteral("Rotación"), QStringLiteral("Grados (0–360):"),
                                                  f ? f->rotacion : 0.0, 0.0, 360.0, 0, &ok, Qt::WindowFlags(), 1.0);
    if (!ok) return;
    editor.aplicarRotacionForma(editor.elemento.seccion, editor.elemento.nodo, float(grados));
    despuesDeEditar(true);
  });
  menu->addSeparator();
  menu->addAction(QStringLiteral("Eliminar forma"), this, eliminar);
  return menu;
}

void WidgetDocumento::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = menuContextual(e->pos());
  if (!menu) return QWidget::contextMenuEvent(e);
  // exec returns after the menu closes, and the menu may then be due for deletion, so `menu` must
  // not be used after this call.
  menu->exec(e->globalPos());
}

}  // namespace interfaz
