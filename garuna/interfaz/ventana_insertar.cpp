/*
 * Creates texts, shapes and images, hands them to the editor and then has the window react to the
 * changed document. Each insertion stops local playback first and takes the slide size from the
 * presentation's aspect. The demo goes through these same insertions.
 */
#include "formas/formas.h"
#include "imagenes/imagenes.h"
#include "interfaz/garuna_widget.h"
#include "interfaz/panel_diapositivas.h"
#include "interfaz/ventana.h"

namespace interfaz {
namespace {

struct TextoNuevo {
  const char* texto;
  float puntos;
};
const TextoNuevo kTextos[] = {
    {"Título", 44}, {"Título", 36}, {"Título", 28}, {"Título", 24}, {"Escribí tu texto acá", 18}};

}  // namespace

void VentanaPrincipal::insertarTexto(nucleo::RolTexto rol) {
  detenerPlayLocal();
  const nucleo::Dimensiones dims = nucleo::dimensiones(presentacion.aspecto);
  // r indexes kTextos below, so an out-of-range role has to become Parrafo before the lookup.
  const uint8_t r = nucleo::enumAcotado(uint8_t(rol), nucleo::kRoles, uint8_t(nucleo::RolTexto::Parrafo));
  nucleo::Fragmento fragmento;
  fragmento.texto = kTextos[r].texto;
  fragmento.tamano = kTextos[r].puntos;
  nucleo::ContenidoTexto contenido;
  contenido.rol = nucleo::RolTexto(r);
  contenido.fragmentos = {fragmento};
  nucleo::Elemento e;
  e.contenido = contenido;
  e.ancho = 0.6 * dims.ancho;
  e.x = (dims.ancho - e.ancho) / 2;
  // Points become pixels at 96 per inch, then 1.6 leaves room for the line: 18 points give 38.4.
  // On a 720-high slide a paragraph then starts at y = 340.8, a title at 57.6.
  e.alto = double(fragmento.tamano) * 4 / 3 * 1.6;
  e.y = nucleo::RolTexto(r) == nucleo::RolTexto::Parrafo ? (dims.alto - e.alto) / 2 : 0.08 * dims.alto;
  editor.insertarElemento(e);
  alCambiarDocumento();
}

void VentanaPrincipal::insertarForma(nucleo::TipoForma tipo) {
  detenerPlayLocal();
  formas::insertar(editor, tipo, nucleo::dimensiones(presentacion.aspecto));
  alCambiarDocumento();
}

void VentanaPrincipal::insertarImagen() {
  detenerPlayLocal();
  // A false result skips the document refresh.
  if (imagenes::insertar(this, editor, nucleo::dimensiones(presentacion.aspecto))) alCambiarDocumento();
}

void VentanaPrincipal::cargarDemo() {
  insertarTexto(nucleo::RolTexto::Titulo1);
  insertarTexto(nucleo::RolTexto::Parrafo);
  insertarForma(nucleo::TipoForma::Estrella);
  editor.deseleccionar();
  alCambiarSeleccion();
  panelDiapositivas->refrescar();
}

}  // namespace interfaz
