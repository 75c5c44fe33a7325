/*
 * Checks how a Documento keeps its sections, path, modified flag, autosave file and observers in
 * step, using real files under TMPDIR. The tests edit the model directly, then save, autosave,
 * open or recover, and compare the state left behind. A successful save or open sets the path,
 * clears the flag and moves the autosave to a name derived from that path, while a failed one
 * leaves path and flag alone. Recovery instead leaves the document modified, because its content
 * is not yet in the user's file. File names are fixed, so each test keeps to its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "nucleo/autosave.h"
#include "nucleo/documento.h"

namespace {

// TMPDIR must be set: getenv gives null otherwise, and a std::string cannot be built from null.
std::string tmp(const std::string& nombre) { return std::string(std::getenv("TMPDIR")) + "/" + nombre; }

// Tests that the file opens for reading, so one without read permission counts as missing.
bool existe(const std::string& ruta) { return std::ifstream(ruta).good(); }

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next call opens it.
void escribirTexto(const std::string& ruta, const std::string& t) { std::ofstream(ruta, std::ios::binary) << t; }

}  // namespace

TEST(Documento, UnDocumentoNuevoEsUnaHojaA4ConUnParrafoVacio) {
  nucleo::Documento d;
  // Stops the test here if the count is wrong, since the next line indexes the first section.
  ASSERT_EQ(d.secciones.size(), 1u);
  const nucleo::Seccion& s = d.secciones[0];
  EXPECT_FLOAT_EQ(s.ancho, 595.28f);
  EXPECT_FLOAT_EQ(s.alto, 841.89f);
  EXPECT_FLOAT_EQ(s.margenSuperior, 56.69f);
  EXPECT_FLOAT_EQ(s.margenInferior, 56.69f);
  EXPECT_FLOAT_EQ(s.margenIzquierdo, 70.87f);
  EXPECT_FLOAT_EQ(s.margenDerecho, 70.87f);
  ASSERT_EQ(s.nodos.size(), 1u);
  const auto& p = std::get<nucleo::Parrafo>(s.nodos[0]);
  ASSERT_EQ(p.fragmentos.size(), 1u);
  EXPECT_EQ(p.fragmentos[0].texto, "");
  EXPECT_EQ(p.fragmentos[0].formato.fuente, "Liberation Serif");
  EXPECT_EQ(p.fragmentos[0].formato.tamano, 12.0f);
  EXPECT_EQ(p.fragmentos[0].formato.color, 0xFF000000u);
  EXPECT_TRUE(d.ruta.empty());
  EXPECT_FALSE(d.modificado);
  EXPECT_TRUE(d.estaVacio());
  EXPECT_EQ(d.rutaAutosave, nucleo::Autosave::generarRuta(""));
  EXPECT_NE(d.rutaAutosave.find("brimo_sin_titulo.brt"), std::string::npos);
}

TEST(Documento, EstaVacioMiraSoloElCuerpo) {
  struct Caso {
    const char* nombre;
    void (*cambiar)(nucleo::Documento&);
    bool vacio;
  };
  // Each change is a lambda without captures, which converts to the plain function pointer in
  // Caso. A second paragraph counts as content even without text, whereas a lone paragraph with no
  // fragments, or text in the header, still leaves the document empty.
  const Caso casos[] = {
      {"un caracter", [](nucleo::Documento& d) { std::get<0>(d.secciones[0].nodos[0]).fragmentos[0].texto = "a"; }, false},
      {"segundo bloque", [](nucleo::Documento& d) { d.secciones[0].nodos.emplace_back(); }, false},
      {"segunda seccion", [](nucleo::Documento& d) { d.secciones.push_back(d.secciones[0]); }, false},
      {"imagen", [](nucleo::Documento& d) { d.secciones[0].nodos[0] = nucleo::NodoImagen{}; }, false},
      {"forma", [](nucleo::Documento& d) { d.secciones[0].nodos[0] = nucleo::NodoForma{}; }, false},
      {"tabla", [](nucleo::Documento& d) { d.secciones[0].nodos[0] = nucleo::NodoTabla{}; }, false},
      {"sin fragmentos", [](nucleo::Documento& d) { std::get<0>(d.secciones[0].nodos[0]).fragmentos.clear(); }, true},
      {"encabezado con texto",
       [](nucleo::Documento& d) { d.secciones[0].encabezado.fragmentos.push_back({"x", {}}); }, true},
  };
  for (const Caso& c : casos) {
    nucleo::Documento d;
    c.cambiar(d);
    EXPECT_EQ(d.estaVacio(), c.vacio) << c.nombre;
  }
}

TEST(Documento, GuardarSinRutaDevuelve6YNoEscribe) {
  nucleo::Documento d;
  d.marcarModificado();
  EXPECT_EQ(d.guardar(), nucleo::kArchivoSinRuta);
  EXPECT_TRUE(d.modificado);
  // Documents without a path share one autosave name, so a file left there by another test would
  // fail this check.
  EXPECT_FALSE(existe(d.rutaAutosave));
}

TEST(Documento, ElPrimerGuardadoBorraElAutosaveSinTituloYApuntaAlNuevo) {
  nucleo::Documento d;
  d.marcarModificado();
  ASSERT_EQ(d.guardarAutomatico(), 0);
  // Kept because saving under a path replaces rutaAutosave.
  const std::string viejo = d.rutaAutosave;
  ASSERT_TRUE(existe(viejo));
  EXPECT_TRUE(d.hayRecuperacionPendiente());
  EXPECT_TRUE(d.modificado);  // autosave keeps the flag

  const std::string ruta = tmp("carta.brm");
  ASSERT_EQ(d.guardar(ruta), 0);
  EXPECT_FALSE(existe(viejo));
  EXPECT_EQ(d.ruta, ruta);
  EXPECT_FALSE(d.modificado);
  EXPECT_NE(d.rutaAutosave.find("brimo_carta~"), std::string::npos);
  EXPECT_FALSE(d.hayRecuperacionPendiente());
}

TEST(Documento, AbrirAlgoQueNoEsUnDocumentoLoDejaTodoComoEstaba) {
  nucleo::Documento d;
  std::get<0>(d.secciones[0].nodos[0]).fragmentos[0].texto = "hola";
  d.marcarModificado();
  const auto antes = d.secciones;
  const std::string ruta = tmp("texto.brm");
  // The text starts with "esto" instead of the signature bytes, so loading stops there with
  // kArchivoFirma.
  escribirTexto(ruta, "esto es texto plano");
  int llamadas = 0;
  // Registered after marcarModificado, which notifies too, so the count covers only the two failed
  // opens.
  d.registrarObservador([&] { ++llamadas; });
  EXPECT_EQ(d.abrir(ruta), nucleo::kArchivoFirma);
  EXPECT_EQ(d.abrir(tmp("no_existe.brm")), nucleo::kArchivoNoAbre);
  EXPECT_EQ(d.secciones, antes);
  EXPECT_TRUE(d.ruta.empty());
  EXPECT_TRUE(d.modificado);
  EXPECT_EQ(llamadas, 0);
}

TEST(Documento, AbrirUnDocumentoGuardadoLoTraeSinModificar) {
  nucleo::Documento d;
  std::get<0>(d.secciones[0].nodos[0]).fragmentos[0].texto = "guardado";
  const std::string ruta = tmp("a.brm");
  ASSERT_EQ(d.guardar(ruta), 0);
  nucleo::Documento otro;
  otro.marcarModificado();
  int llamadas = 0;
  otro.registrarObservador([&] { ++llamadas; });
  ASSERT_EQ(otro.abrir(ruta), 0);
  // Equality also shows that the normalisation done on load leaves a new document's sizes and
  // margins as they were.
  EXPECT_EQ(otro.secciones, d.secciones);
  EXPECT_EQ(otro.ruta, ruta);
  EXPECT_FALSE(otro.modificado);
  EXPECT_EQ(otro.rutaAutosave, nucleo::Autosave::generarRuta(ruta));
  EXPECT_EQ(llamadas, 1);
}

TEST(Documento, RecuperarDejaElDocumentoModificadoYConSuRuta) {
  nucleo::Documento d;
  const std::string ruta = tmp("informe.brm");
  ASSERT_EQ(d.guardar(ruta), 0);
  // Changed after the save and without marcarModificado: the text exists only in memory until the
  // autosave writes it.
  std::get<0>(d.secciones[0].nodos[0]).fragmentos[0].texto = "sin guardar";
  ASSERT_EQ(d.guardarAutomatico(), 0);

  nucleo::Documento otro;
  ASSERT_EQ(otro.abrir(ruta), 0);
  // The autosave name comes from the path, so a second document opened on the same file finds what
  // the first one left.
  EXPECT_TRUE(otro.hayRecuperacionPendiente());
  ASSERT_EQ(otro.recuperarAutomatico(), 0);
  EXPECT_TRUE(otro.modificado);
  EXPECT_EQ(otro.ruta, ruta);
  EXPECT_EQ(std::get<0>(otro.secciones[0].nodos[0]).fragmentos[0].texto, "sin guardar");
  otro.descartarAutomatico();
  EXPECT_FALSE(otro.hayRecuperacionPendiente());
  EXPECT_EQ(otro.recuperarAutomatico(), nucleo::kArchivoNoAbre);
}

TEST(Documento, LosObservadoresSeLlamanEnOrdenYGuardarNoLlamaANinguno) {
  nucleo::Documento d;
  std::vector<int> orden;
  d.registrarObservador([&] { orden.push_back(1); });
  d.registrarObservador([&] { orden.push_back(2); });
  d.registrarObservador(nullptr);  // an empty callable is never kept
  d.marcarModificado();
  EXPECT_EQ(orden, (std::vector<int>{1, 2}));
  orden.clear();
  ASSERT_EQ(d.guardar(tmp("o.brm")), 0);
  ASSERT_EQ(d.guardarAutomatico(), 0);
  d.descartarAutomatico();
  d.construirRutaAutosave();
  EXPECT_TRUE(orden.empty());
  d.nuevo();
  d.notificarObservadores();
  // One round from nuevo and one from notificarObservadores, each calling 1 and then 2.
  EXPECT_EQ(orden, (std::vector<int>{1, 2, 1, 2}));
  EXPECT_TRUE(d.ruta.empty());
}

TEST(Documento, UnGuardadoFallidoNoCambiaRutaNiBandera) {
  nucleo::Documento d;
  const std::string ruta = tmp("bueno.brm");
  ASSERT_EQ(d.guardar(ruta), 0);
  d.marcarModificado();
  // The folder does not exist, so no file can be created there.
  EXPECT_EQ(d.guardar(tmp("no/existe/x.brm")), nucleo::kArchivoEscritura);
  EXPECT_EQ(d.ruta, ruta);
  EXPECT_TRUE(d.modificado);
}
