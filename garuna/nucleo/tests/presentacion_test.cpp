/*
 * Checks the presentation model in memory, with no files involved: default values, editing of
 * slides and channels, timing, layer order, ids, fallbacks for out-of-range enumerations,
 * interpolation curves and shared byte buffers. Each test builds its own objects. The one thing
 * that outlives a test is the process locale, which the channel naming test changes.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "nucleo/presentacion.h"
#include "ejemplos.h"

using namespace nucleo;

TEST(Presentacion, UnaNuevaTieneUnaDiapositivaYDosCanales) {
  const Presentacion p;
  ASSERT_EQ(p.diapositivas.size(), 1u);
  EXPECT_EQ(p.diapositivas[0].duracion, 5);
  EXPECT_EQ(p.diapositivas[0].fondo, 0xFFFFFFFFu);
  EXPECT_EQ(p.diapositivas[0].transicion, (Transicion{0, 1}));
  ASSERT_EQ(p.canales.size(), 2u);
  EXPECT_EQ(p.canales[0].nombre, "Música");
  EXPECT_EQ(p.canales[1].nombre, "Voz");
  EXPECT_EQ(p.canales[0].volumen, 1.0);
  EXPECT_EQ(p.canales[1].volumen, 1.0);
  EXPECT_DOUBLE_EQ(p.duracionTransicion, 0.7);
  EXPECT_EQ(p.siguienteId, 1u);
  EXPECT_EQ(p.aspecto, 0);
  EXPECT_TRUE(p.ruta.empty());
  EXPECT_FALSE(p.modificado);

  const Elemento e;
  EXPECT_EQ(e.opacidad, 1.0);
  // A default element already carries text content, so `texto()` can be used without assigning
  // `contenido` first.
  ASSERT_NE(e.texto(), nullptr);
  EXPECT_EQ(e.texto()->rol, RolTexto::Parrafo);
  EXPECT_EQ(Fragmento().fuente, "Arial");
  EXPECT_EQ(ContenidoForma().relleno, 0xFF4A90D9u);
}

TEST(Presentacion, AgregarCanalNumeraLasPistasSeguidas) {
  // The channel number is formatted by us, not by the process locale.
  setlocale(LC_ALL, "es_AR.UTF-8");
  Presentacion p;
  // The two default channels count, so the first one added is number 3. The returned reference is
  // used only within its own statement, before the next call grows the list.
  EXPECT_EQ(p.agregarCanal().nombre, "Pista 3");
  EXPECT_TRUE(p.modificado);
  EXPECT_EQ(p.agregarCanal().nombre, "Pista 4");
  EXPECT_EQ(p.canales.back().volumen, 1.0);
  EXPECT_TRUE(p.canales.back().clips.empty());
}

TEST(Presentacion, InsertarMasAllaDelFinalAgregaAlFinal) {
  Presentacion p;
  p.agregarDiapositiva().duracion = 6;
  p.agregarDiapositiva().duracion = 7;
  Diapositiva& nueva = p.insertarDiapositiva(99);
  EXPECT_EQ(p.diapositivas.size(), 4u);
  EXPECT_EQ(&nueva, &p.diapositivas.back());
  EXPECT_EQ(nueva.duracion, 5);
  // Before this call the durations are 5, 6, 7, 5. Inserting at 0 shifts them to 9, 5, 6, 7, 5,
  // which is why index 2 holds 6 afterwards.
  p.insertarDiapositiva(0).duracion = 9;
  EXPECT_EQ(p.diapositivas[0].duracion, 9);
  EXPECT_EQ(p.diapositivas[2].duracion, 6);
}

TEST(Presentacion, EliminarLaUnicaDiapositivaNoCambiaNada) {
  Presentacion p;
  // A presentation keeps at least one slide, so this request is ignored. The same goes for index 2
  // when there are two slides; in both cases `modificado` must stay false, because only a real
  // removal counts as a change.
  p.eliminarDiapositiva(0);
  EXPECT_EQ(p.diapositivas.size(), 1u);
  EXPECT_FALSE(p.modificado);
  p.agregarDiapositiva();
  p.modificado = false;
  p.eliminarDiapositiva(2);
  EXPECT_FALSE(p.modificado);
  p.eliminarDiapositiva(1);
  EXPECT_EQ(p.diapositivas.size(), 1u);
  EXPECT_TRUE(p.modificado);
}

TEST(Presentacion, DuracionTotalEInicioCuentanLasTransiciones) {
  Presentacion p;
  p.agregarDiapositiva();
  p.agregarDiapositiva();
  p.diapositivas[0].transicion.tipo = 1;
  p.diapositivas[1].transicion.tipo = 0;
  p.diapositivas[2].transicion.tipo = 2;
  // Three slides of 5 s plus one 0.7 s transition, the one on slide 0. Slide 1 has kind 0, which
  // takes no time, and the transition of the last slide is left out of the total.
  EXPECT_NEAR(p.duracionTotal(), 15.7, 1e-9);
  const struct {
    uint64_t indice;
    double inicio;
  } casos[] = {{0, 0}, {1, 5.7}, {2, 10.7}, {3, 16.4}, {1000, 16.4}};
  for (const auto& c : casos) EXPECT_NEAR(p.inicioDiapositiva(c.indice), c.inicio, 1e-9) << c.indice;

  Presentacion vacia;
  vacia.diapositivas.clear();
  EXPECT_EQ(vacia.duracionTotal(), 0);
  EXPECT_EQ(vacia.inicioDiapositiva(5), 0);
}

TEST(Diapositiva, DuracionMinimaCubreAnimacionesYPistas) {
  Diapositiva d;
  EXPECT_EQ(d.duracionMinima(), 1);
  Elemento e;
  e.entrada = {true, 1, 0, 4, 0.2, 0.5};
  d.elementos.push_back(e);
  // The result is in whole seconds, rounded up, and at least 1: the entrance ends at 0.2 + 0.5 =
  // 0.7 and gives 1. The exit below ends at 4.1 + 0.5 = 4.6 and gives 5, and the track's last
  // point at 7.0 then gives 7.
  EXPECT_EQ(d.duracionMinima(), 1);
  d.elementos[0].salida = {true, 1, 0, 4, 4.1, 0.5};
  EXPECT_EQ(d.duracionMinima(), 5);
  CadenaPuntos pista;
  pista.puntos = {{1, 0}, {7.0, 3}};
  d.elementos[0].pistas.push_back(pista);
  d.elementos[0].pistas.push_back(CadenaPuntos());  // a track without points counts for nothing
  EXPECT_EQ(d.duracionMinima(), 7);
  // Inactive animations do not count.
  d.elementos[0].salida.activa = false;
  // If the inactive exit were counted, its end at 100.5 would push the minimum to 101.
  d.elementos[0].salida.inicio = 100;
  EXPECT_EQ(d.duracionMinima(), 7);
}

TEST(Diapositiva, DuracionMinimaAguantaValoresAbsurdos) {
  Diapositiva d;
  Elemento e;
  e.entrada = {true, 1, 0, 4, std::nan(""), 0.5};
  e.salida = {true, 1, 0, 4, 1e300, 1e300};
  d.elementos.push_back(e);
  // The exit ends at 2e300, far beyond int32_t. The result has to be clamped before the
  // conversion, since converting an out-of-range double to an integer is undefined behaviour. With
  // the exit off, only the NaN start is left, and it must not raise the minimum above 1.
  EXPECT_EQ(d.duracionMinima(), std::numeric_limits<int32_t>::max());
  d.elementos[0].salida.activa = false;
  EXPECT_EQ(d.duracionMinima(), 1);
}

TEST(Diapositiva, ElementosOrdenadosPorCapaConservanElOrdenDeLaLista) {
  Diapositiva d;
  const int32_t capas[] = {2, 0, 2, 1};
  for (uint64_t i = 0; i < 4; ++i) {
    Elemento e;
    e.id = i + 1;  // A, B, C, D
    e.capa = capas[i];
    d.elementos.push_back(e);
  }
  d.elementos.push_back(Elemento());
  d.elementos.back().id = 5;
  d.elementos.back().capa = -3;
  std::vector<uint64_t> orden;
  for (const Elemento* e : d.elementosOrdenados()) orden.push_back(e->id);
  // Ids 1 to 5 have layers 2, 0, 2, 1 and -3. Ascending order gives 5, 2, 4, and then 1 before 3:
  // both are on layer 2, so the sort has to be stable.
  EXPECT_EQ(orden, (std::vector<uint64_t>{5, 2, 4, 1, 3}));
}

TEST(Diapositiva, BuscarPorIdDevuelveElPrimeroONulo) {
  Diapositiva d;
  d.elementos.resize(3);
  d.elementos[0].id = 4;
  d.elementos[1].id = 7;
  d.elementos[2].id = 7;
  d.grupos.push_back({9, "Grupo 1"});
  EXPECT_EQ(d.buscarElemento(0), nullptr);
  // Two elements share id 7 and the first in the list wins. Elements and groups are searched
  // separately, so id 4, which belongs to an element, is not found as a group.
  EXPECT_EQ(d.buscarElemento(7), &d.elementos[1]);
  const Diapositiva& c = d;
  EXPECT_EQ(c.buscarElemento(4), &d.elementos[0]);
  EXPECT_EQ(c.buscarGrupo(9), &d.grupos[0]);
  EXPECT_EQ(d.buscarGrupo(4), nullptr);
}

TEST(Presentacion, IdsExistentesYNuevos) {
  Presentacion p = prueba::presentacionCompleta();
  EXPECT_TRUE(p.existeId(10));  // a group
  EXPECT_TRUE(p.existeId(13));  // an element on the second slide
  EXPECT_FALSE(p.existeId(0));
  EXPECT_FALSE(p.existeId(14));
  EXPECT_EQ(p.idMaximo(), 13u);
  // A stale counter never hands out an id in use.
  p.siguienteId = 11;
  // The counter says 11 but the highest id is 13, so the new id is 14 and the counter moves to 15.
  // Groups and elements draw on one id space.
  EXPECT_EQ(p.tomarId(), 14u);
  EXPECT_EQ(p.siguienteId, 15u);
}

// Out-of-range values remain stored in the fields; the accessor functions turn them into a default
// when they are read. Code that indexes or draws by these values has to go through the accessors.
TEST(Enumeraciones, LosValoresFueraDeRangoDanElDefecto) {
  EXPECT_EQ(dimensiones(1).ancho, 1024);
  EXPECT_EQ(dimensiones(2).alto, 1280);
  EXPECT_EQ(dimensiones(7).ancho, 1280);
  EXPECT_EQ(dimensiones(255).alto, 720);

  ContenidoTexto t;
  t.rol = RolTexto(200);
  t.alineacion = 9;
  EXPECT_EQ(rol(t), RolTexto::Parrafo);
  EXPECT_EQ(alineacion(t), 0);
  EXPECT_STREQ(nombreRol(t.rol), "Párrafo");
  EXPECT_STREQ(nombreRol(RolTexto::Titulo3), "Título 3");
  EXPECT_STREQ(nombreAlineacion(255), "Izquierda");
  EXPECT_STREQ(nombreAlineacion(3), "Justificado");

  ContenidoForma f;
  f.tipo = TipoForma(7);
  f.grosor = 3;
  EXPECT_EQ(tipoForma(f), TipoForma::Rectangulo);
  EXPECT_EQ(grosor(f), 1);
  EXPECT_STREQ(nombreTipoForma(f.tipo), "Rectángulo");
  EXPECT_STREQ(nombreTipoForma(TipoForma::Flecha), "Flecha");
  EXPECT_EQ(grosorPixeles(0), 1.5);
  EXPECT_EQ(grosorPixeles(2), 6.0);
  EXPECT_EQ(grosorPixeles(77), 3.0);
  EXPECT_STREQ(nombreGrosor(3), "Normal");

  const Transicion tr{3, 4};
  EXPECT_EQ(tipoTransicion(tr), 0);
  EXPECT_EQ(direccionTransicion(tr), 1);
  EXPECT_STREQ(nombreTransicion(250), "Corte");
  EXPECT_STREQ(nombreDireccion(4), "Derecha");
  EXPECT_STREQ(nombreDireccion(3), "Abajo");

  const AnimacionEntradaSalida a{true, 5, 4, 9, 0, 1};
  EXPECT_EQ(tipoAnimacion(a), 1);
  EXPECT_EQ(direccionAnimacion(a), 0);
  EXPECT_EQ(anclaAnimacion(a), 4);
  EXPECT_STREQ(nombreAnimacion(4), "Rebote");
  EXPECT_STREQ(nombreAnimacion(5), "Fundido");
  EXPECT_STREQ(nombreDireccionEntrada(2), "Desde arriba");
  EXPECT_STREQ(nombreDireccionSalida(200), "Hacia la izquierda");

  const struct {
    uint8_t ancla;
    double fx, fy;
  } anclas[] = {{0, 0, 0}, {2, 1, 0}, {4, 0.5, 0.5}, {7, 0.5, 1}, {8, 1, 1}, {9, 0.5, 0.5}, {255, 0.5, 0.5}};
  for (const auto& c : anclas) {
    // Starting at -1, which no anchor yields, shows that both outputs are written.
    double fx = -1, fy = -1;
    fraccionAncla(c.ancla, fx, fy);
    EXPECT_EQ(fx, c.fx) << int(c.ancla);
    EXPECT_EQ(fy, c.fy) << int(c.ancla);
  }

  CadenaPuntos pista;
  pista.propiedad = 5;
  EXPECT_FALSE(pistaValida(pista));
  EXPECT_EQ(propiedadPista(pista), 0);
  PuntoAnimacion punto;
  punto.interpolacion = TipoInterpolacion(4);
  EXPECT_EQ(interpolacion(punto), TipoInterpolacion::Lineal);
}

TEST(Enumeraciones, CurvasDeInterpolacion) {
  const struct {
    TipoInterpolacion tipo;
    double u, esperado;
  } casos[] = {
      {TipoInterpolacion::Lineal, 0.25, 0.25},        {TipoInterpolacion::CubicaEntrada, 0.5, 0.125},
      {TipoInterpolacion::CubicaSalida, 0.5, 0.875},  {TipoInterpolacion::Suave, 0.25, 0.15625},
      {TipoInterpolacion::Suave, 2.0, 1.0},           {TipoInterpolacion::CubicaEntrada, -1.0, 0.0},
      {TipoInterpolacion(9), 0.4, 0.4},               {TipoInterpolacion::Lineal, std::nan(""), 0.0},
  };
  for (const auto& c : casos)
    EXPECT_DOUBLE_EQ(aplicarInterpolacion(c.tipo, c.u), c.esperado) << int(c.tipo) << " " << c.u;
}

TEST(BytesCompartidos, LasCopiasDeUnElementoCompartenLaImagen) {
  Elemento e;
  ContenidoImagen im;
  im.datos = std::vector<uint8_t>(20u << 20, 0x5A);
  const uint8_t* original = im.datos.data();
  e.contenido = std::move(im);
  // What an undo history does: a before and an after copy per opacity edit.
  std::vector<Elemento> historial;
  // Thirty copies of a 20 MiB picture would take 600 MiB if each held its own bytes.
  for (int i = 0; i < 15; ++i) {
    Elemento antes = e;
    e.opacidad = 1.0 - i * 0.05;
    historial.push_back(antes);
    historial.push_back(e);
  }
  for (const Elemento& copia : historial) {
    ASSERT_TRUE(copia.imagen()->datos.comparteCon(e.imagen()->datos));
    EXPECT_EQ(copia.imagen()->datos.data(), original);
  }
  // Replacing the bytes of one copy leaves the others alone.
  historial[0].imagen()->datos.asignar({1, 2, 3});
  EXPECT_EQ(historial[0].imagen()->datos.size(), 3u);
  EXPECT_EQ(e.imagen()->datos.size(), 20u << 20);
  EXPECT_EQ(e.imagen()->datos[12345], 0x5A);
  // Both were recorded at i = 0 with opacity 1.0, so the replaced bytes are the only difference
  // between them.
  EXPECT_NE(historial[0], historial[1]);
}

TEST(BytesCompartidos, IgualdadPorContenido) {
  const BytesCompartidos a(std::vector<uint8_t>{1, 2, 3});
  const BytesCompartidos b(std::vector<uint8_t>{1, 2, 3});
  const BytesCompartidos c(std::vector<uint8_t>{1, 2, 4});
  EXPECT_EQ(a, b);
  // Equality compares contents, while `comparteCon` asks whether the buffer is the same one. An
  // empty object and one built from an empty vector are equal.
  EXPECT_FALSE(a.comparteCon(b));
  EXPECT_NE(a, c);
  EXPECT_EQ(BytesCompartidos(), BytesCompartidos(std::vector<uint8_t>{}));
  EXPECT_EQ(a.copia(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(cabeEnArchivo(kLimiteArchivo));
  // The limit itself is still accepted; the first refused size is one byte more.
  EXPECT_FALSE(cabeEnArchivo(size_t(kLimiteArchivo) + 1));
}
