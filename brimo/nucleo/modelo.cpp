/*
 * Implements the shared pixel buffer, the comparisons of the document tree and the builders of
 * default paragraphs and tables. Comparisons nest from a section through its nodes down to the
 * format of a run, so a field added to a type must be added to its operator too, or different
 * documents compare equal. Pixel values share a buffer until editar() detaches them.
 */
#include "nucleo/modelo.h"

#include <algorithm>
#include <cstring>

namespace nucleo {

namespace {
// Gives vector() something to refer to when there is no buffer. Being one static object, it also
// makes begin() and end() a matching pair for an empty picture.
const std::vector<uint8_t>& vectorVacio() {
  static const std::vector<uint8_t> vacio;
  return vacio;
}
}  // namespace

// Empty input leaves datos_ null, but editar() can leave a buffer of size zero. Emptiness is
// therefore told by size(), not by the pointer.
Pixeles::Pixeles(std::vector<uint8_t> bytes) {
  if (!bytes.empty()) datos_ = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

Pixeles& Pixeles::operator=(std::vector<uint8_t> bytes) {
  *this = Pixeles(std::move(bytes));
  return *this;
}

const std::vector<uint8_t>& Pixeles::vector() const { return datos_ ? *datos_ : vectorVacio(); }

// Three cases: no buffer gets a new empty one, a shared buffer is copied, and a buffer with one
// owner is written in place. Do not keep the reference across a copy of this value: the copy
// shares the buffer, and later writes would show in both.
std::vector<uint8_t>& Pixeles::editar() {
  if (!datos_) {
    datos_ = std::make_shared<const std::vector<uint8_t>>();
  } else if (datos_.use_count() > 1) {
    datos_ = std::make_shared<const std::vector<uint8_t>>(*datos_);
  }
  // The buffer is ours alone here, so writing through it is no surprise to any other value.
  return const_cast<std::vector<uint8_t>&>(*datos_);
}

// The range is copied before the old buffer is released, so it may point into this value's own
// pixels. Other holders of the old buffer keep their bytes.
void Pixeles::assign(const uint8_t* desde, const uint8_t* hasta) {
  *this = Pixeles(std::vector<uint8_t>(desde, hasta));
}

// Copies that share a buffer are equal by pointer, without reading the pixels. The test for empty
// also keeps null pointers away from memcmp.
bool operator==(const Pixeles& a, const Pixeles& b) {
  if (a.size() != b.size()) return false;
  if (a.data() == b.data() || a.empty()) return true;
  return std::memcmp(a.data(), b.data(), a.size()) == 0;
}

// Floats are compared exactly here and in the operators below, so a NaN would make a value differ
// from its own copy. normalizarSeccion replaces non-finite values.
bool operator==(const Formato& a, const Formato& b) {
  return a.fuente == b.fuente && a.tamano == b.tamano && a.negrita == b.negrita && a.cursiva == b.cursiva &&
         a.subrayado == b.subrayado && a.tachado == b.tachado && a.posicion == b.posicion && a.color == b.color &&
         a.resaltado == b.resaltado;
}

bool operator==(const Fragmento& a, const Fragmento& b) { return a.texto == b.texto && a.formato == b.formato; }

bool operator==(const Parrafo& a, const Parrafo& b) {
  return a.fragmentos == b.fragmentos && a.alineacion == b.alineacion && a.espacioAntes == b.espacioAntes &&
         a.espacioDespues == b.espacioDespues && a.interlineado == b.interlineado &&
         a.sangriaPrimera == b.sangriaPrimera && a.sangriaIzquierda == b.sangriaIzquierda &&
         a.sangriaDerecha == b.sangriaDerecha;
}

bool operator==(const CuadroTexto& a, const CuadroTexto& b) {
  return a.activo == b.activo && a.parrafo == b.parrafo && a.x == b.x && a.y == b.y && a.ancho == b.ancho &&
         a.alto == b.alto;
}

bool operator==(const NodoImagen& a, const NodoImagen& b) {
  return a.pixeles == b.pixeles && a.anchoPx == b.anchoPx && a.altoPx == b.altoPx && a.ancho == b.ancho &&
         a.alto == b.alto && a.modoAjuste == b.modoAjuste && a.cuadro == b.cuadro;
}

bool operator==(const NodoForma& a, const NodoForma& b) {
  return a.tipo == b.tipo && a.ancho == b.ancho && a.alto == b.alto && a.relleno == b.relleno &&
         a.borde == b.borde && a.grosorBorde == b.grosorBorde && a.sinBorde == b.sinBorde &&
         a.rotacion == b.rotacion && a.modoAjuste == b.modoAjuste && a.cuadro == b.cuadro;
}

bool operator==(const CeldaTabla& a, const CeldaTabla& b) {
  return a.parrafo == b.parrafo && a.fondo == b.fondo && a.alineacionV == b.alineacionV &&
         a.filasAbarcadas == b.filasAbarcadas && a.columnasAbarcadas == b.columnasAbarcadas &&
         a.cubierta == b.cubierta;
}

bool operator==(const NodoTabla& a, const NodoTabla& b) {
  return a.filas == b.filas && a.columnas == b.columnas && a.altoMinimo == b.altoMinimo && a.anchos == b.anchos &&
         a.altos == b.altos && a.celdas == b.celdas;
}

// Nodes compare as variants: two of different kinds are unequal before their contents are looked
// at.
bool operator==(const Seccion& a, const Seccion& b) {
  return a.reservado1 == b.reservado1 && a.reservado2 == b.reservado2 && a.ancho == b.ancho && a.alto == b.alto &&
         a.margenSuperior == b.margenSuperior && a.margenInferior == b.margenInferior &&
         a.margenIzquierdo == b.margenIzquierdo && a.margenDerecho == b.margenDerecho && a.nodos == b.nodos &&
         a.conEncabezadoPie == b.conEncabezadoPie && a.numeroPagina == b.numeroPagina &&
         a.encabezado == b.encabezado && a.pie == b.pie;
}

Parrafo parrafoConFragmento() {
  Parrafo p;
  p.fragmentos.emplace_back();
  return p;
}

NodoTabla tablaNueva(int32_t filas, int32_t columnas, float anchoTotal) {
  NodoTabla t;
  // Both counts are at least 1 from here on, so the division below never has a zero divisor: 0
  // rows become 1, and 600 become 500.
  t.filas = std::clamp(filas, 1, kMaxFilasTabla);
  t.columnas = std::clamp(columnas, 1, kMaxColumnasTabla);
  // Divides by the clamped count, so the widths still add up to anchoTotal: 450 points over 3
  // columns give 150 each.
  t.anchos.assign(size_t(t.columnas), anchoTotal / float(t.columnas));
  t.altos.assign(size_t(t.filas), 0.0f);
  CeldaTabla celda;
  celda.parrafo = parrafoConFragmento();
  t.celdas.assign(size_t(t.filas), std::vector<CeldaTabla>(size_t(t.columnas), celda));
  return t;
}

}  // namespace nucleo
