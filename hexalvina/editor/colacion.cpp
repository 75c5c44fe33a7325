/*
 * Builds sort keys for cells and orders them. claveDeOrden reduces a cell to a number, a text or
 * no key; text gets a collation key computed once, so later comparisons do not collate the strings
 * again. claveVaAntes then compares two keys by class first and by value within the class.
 */
#include "editor/colacion.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include "nucleo/tipos.h"

namespace editor {
namespace {

// One collator per thread, built on first use, so threads do not share it.
const QCollator& colador() {
  // Case-insensitive: ICU's secondary strength, letters first, then accents.
  static thread_local const QCollator c = [] {
    QCollator nuevo(QLocale(QLocale::Spanish, QLocale::Spain));
    nuevo.setCaseSensitivity(Qt::CaseInsensitive);
    nuevo.setNumericMode(false);
    return nuevo;
  }();
  return c;
}

}  // namespace

struct ClaveTexto::Datos {
  QCollatorSortKey clave;
  std::string bytes;
};

ClaveTexto::ClaveTexto(const std::string& utf8)
    : d(new Datos{colador().sortKey(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))), utf8}) {}
ClaveTexto::~ClaveTexto() = default;
ClaveTexto::ClaveTexto(ClaveTexto&&) noexcept = default;
ClaveTexto& ClaveTexto::operator=(ClaveTexto&&) noexcept = default;

int ClaveTexto::comparar(const ClaveTexto& otra) const {
  const int cmp = d->clave.compare(otra.d->clave);
  if (cmp != 0) return cmp;
  // Texts that differ only in case collate as equal; the bytes then decide, so "Ana" goes before
  // "ana" and only identical strings give 0.
  return d->bytes.compare(otra.d->bytes);
}

ClaveOrden claveDeOrden(const nucleo::Celda* celda) {
  ClaveOrden clave;
  if (!celda) return clave;
  nucleo::Valor valor;
  switch (celda->tipo) {
    case nucleo::TipoCelda::Numero: valor = nucleo::Valor::deNumero(celda->numero); break;
    case nucleo::TipoCelda::Texto: valor = nucleo::Valor::deTexto(celda->entrada); break;
    case nucleo::TipoCelda::Formula: valor = celda->valor; break;
    default: return clave;
  }
  if (valor.tipo == nucleo::TipoValor::Numero) {
    clave.clase = ClaveOrden::Clase::Numero;
    clave.numero = valor.numero;
  } else if (valor.tipo != nucleo::TipoValor::Vacio) {
    clave.clase = ClaveOrden::Clase::Texto;
    clave.texto = std::make_unique<ClaveTexto>(valor.tipo == nucleo::TipoValor::Texto
                                                   ? valor.texto
                                                   : nucleo::textoVisible(valor, nucleo::Formato{}));
  }
  return clave;
}

bool claveVaAntes(const ClaveOrden& a, const ClaveOrden& b, bool ascendente) {
  using Clase = ClaveOrden::Clase;
  // Cells without a key go last in both directions, and numbers stay ahead of text; only the order
  // within a class is reversed.
  if (a.clase == Clase::Ninguna) return false;
  if (b.clase == Clase::Ninguna) return true;
  if (a.clase != b.clase) return a.clase == Clase::Numero;
  const int cmp = a.clase == Clase::Numero ? (a.numero < b.numero ? -1 : a.numero > b.numero ? 1 : 0)
                                           : a.texto->comparar(*b.texto);
  // Equal keys give false in both directions, as a sort's comparator requires.
  return ascendente ? cmp < 0 : cmp > 0;
}

}  // namespace editor
