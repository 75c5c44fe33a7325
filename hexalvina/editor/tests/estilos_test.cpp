/*
 * Checks the editor's style commands, including their cost on a huge selection, and then the cell
 * context menu. The style tests select cells, apply a command and read the stored format back. The
 * menu tests read labels and enabled flags computed from the selection, and then run entries by
 * their id and look at the sheet and the undo stack.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "prueba_editor.h"

TEST(Estilos, LaNegritaSigueALaCeldaActiva) {
  for (bool activaEnA2 : {false, true}) {
    Banco b;
    b.hoja().celdaMut(0, 0).formato.negrita = true;
    b.hoja().celdaMut(1, 0);
    // The second reference given to elegir becomes the active cell. A1 is bold and A2 is not, so
    // with A2 active the toggle turns both on, and with A1 active it turns both off.
    if (activaEnA2) b.elegir("A1", "A2");
    else b.elegir("A2", "A1");
    b.ed.alternarNegrita();
    EXPECT_EQ(b.celda("A1")->formato.negrita, activaEnA2);
    EXPECT_EQ(b.celda("A2")->formato.negrita, activaEnA2);
  }
  Banco b;
  b.ed.seleccionar(7, 7);
  b.ed.alternarCursiva();
  ASSERT_NE(b.hoja().celda(7, 7), nullptr) << "an empty cell is stored with its style";
  EXPECT_TRUE(b.hoja().celda(7, 7)->formato.cursiva);
  b.ed.alternarSubrayado();
  EXPECT_TRUE(b.hoja().celda(7, 7)->formato.subrayado);
}

TEST(Estilos, FormatosYDecimales) {
  Banco b;
  b.ed.seleccionar(0, 0);
  // A cell without a number format becomes Numero and counts from two decimals, hence 3 after one
  // step up. Further steps are held between 0 and 10.
  b.ed.cambiarDecimales(+1);
  EXPECT_EQ(b.celda("A1")->formato.formatoNumero, nucleo::FormatoNumero::Numero);
  EXPECT_EQ(b.celda("A1")->formato.decimales, 3);
  for (int i = 0; i < 10; ++i) b.ed.cambiarDecimales(+1);
  EXPECT_EQ(b.celda("A1")->formato.decimales, 10);
  for (int i = 0; i < 12; ++i) b.ed.cambiarDecimales(-1);
  EXPECT_EQ(b.celda("A1")->formato.decimales, 0);
  b.ed.aplicarFormato(nucleo::FormatoNumero::Moneda);
  EXPECT_TRUE(b.celda("A1")->formato.miles);
  // Moneda switches the thousands separator on, and changing to Porcentaje does not switch it off
  // again.
  b.ed.aplicarFormato(nucleo::FormatoNumero::Porcentaje);
  EXPECT_TRUE(b.celda("A1")->formato.miles);
  b.ed.aplicarAlineacion(nucleo::AlineacionH::Derecha);
  b.ed.aplicarColorTexto(0xFF00FF00);
  b.ed.aplicarColorFondo(0xFF0000FF);
  EXPECT_EQ(b.celda("A1")->formato.alineacion, nucleo::AlineacionH::Derecha);
  EXPECT_EQ(b.celda("A1")->formato.colorFondo, 0xFF0000FFu);
  // The test makes 28 style calls on this cell, but the stack stops at its limit of 15.
  EXPECT_EQ(b.ed.pilaDeshacer.size(), 15u);
}

TEST(Estilos, NegritaEnTodaLaHojaNoAgotaLaMemoria) {
  Banco b;
  for (int f = 0; f < 300; ++f) b.poner("A" + std::to_string(f + 1), std::to_string(f));
  b.hoja().celdaMut(65535, 701).formato.cursiva = true;  // used area: the whole grid
  b.elegir("A1", "ZZ65536");
  // The selection spans 65536 x 702 = 46,006,272 positions. With a used area that large only
  // stored cells may take the style, so the count must stay at 301: 300 numbers and the corner
  // cell.
  for (int i = 0; i < 16; ++i) b.ed.alternarNegrita();
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  // ru_maxrss is the peak of the whole process, in KiB on Linux, so memory used by tests run
  // earlier in the same process counts too. The limit is 512 MiB.
  EXPECT_LT(uso.ru_maxrss, 512 * 1024) << "KiB";
  EXPECT_EQ(b.hoja().celdas.size(), 301u);
  EXPECT_FALSE(b.celda("A7")->formato.negrita) << "sixteen toggles";
  b.ed.alternarNegrita();
  EXPECT_TRUE(b.celda("A300")->formato.negrita);
  EXPECT_TRUE(b.hoja().celda(65535, 701)->formato.negrita);
  EXPECT_EQ(b.ed.pilaDeshacer.size(), 15u);

  // With the used area small, every position of it gets the style.
  Banco c;
  // C3 makes the used area A1:C3, so 3 x 3 = 9 cells end up stored, eight of them new.
  c.poner("C3", "x");
  c.elegir("A1", "ZZ65536");
  c.ed.alternarNegrita();
  EXPECT_EQ(c.hoja().celdas.size(), 9u);
  EXPECT_TRUE(c.celda("A1")->formato.negrita);
}

TEST(MenuContextual, EtiquetasYHabilitados) {
  Banco b;
  // Three rows by two columns, which is where the numbers in the labels come from. The checks
  // below rely on the order of the entries: 4 merges, 5 splits, 12 and 13 sort.
  b.elegir("B2", "C4");
  auto menu = b.ed.menuContextualCeldas();
  ASSERT_EQ(menu.size(), 14u);
  const std::vector<std::string> etiquetas = {
      "Cortar", "Copiar", "Pegar", "Borrar contenido", "Fusionar celdas", "Separar celdas",
      "Insertar 3 filas arriba", "Insertar 3 filas abajo", "Insertar 2 columnas a la izquierda",
      "Insertar 2 columnas a la derecha", "Eliminar 3 filas", "Eliminar 2 columnas", "Ordenar ascendente",
      "Ordenar descendente"};
  const std::vector<bool> separadores = {false, false, false, true, true, false, true,
                                         false, false, false, true, false, true, false};
  for (size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(menu[i].etiqueta, etiquetas[i]);
    EXPECT_EQ(menu[i].separador, separadores[i]) << menu[i].id;
  }
  EXPECT_TRUE(menu[4].habilitado);
  EXPECT_FALSE(menu[5].habilitado);
  EXPECT_TRUE(menu[12].habilitado && menu[13].habilitado);

  // With a single cell the labels turn singular and drop the number, and merging and sorting are
  // disabled.
  b.ed.seleccionar(0, 0);
  menu = b.ed.menuContextualCeldas();
  EXPECT_EQ(menu[9].etiqueta, "Insertar columna a la derecha");
  EXPECT_EQ(menu[10].etiqueta, "Eliminar fila");
  EXPECT_FALSE(menu[4].habilitado || menu[12].habilitado || menu[13].habilitado);

  b.hoja().fusionar(0, 0, 1, 1);
  // The selection is exactly one existing merge, so it can be split but not merged again.
  b.elegir("A1", "B2");
  menu = b.ed.menuContextualCeldas();
  EXPECT_TRUE(menu[5].habilitado);
  EXPECT_FALSE(menu[4].habilitado);
}

TEST(MenuContextual, EjecutarAccion) {
  Banco b;
  b.poner("A9", "abajo");
  b.elegir("A5", "A7");
  EXPECT_TRUE(b.ed.ejecutarAccionMenu("insertar_fila_abajo"));
  EXPECT_EQ(b.entrada("A12"), "abajo") << "3 rows before row 8";
  // The clipboard ids are refused just like an unknown one, so whoever shows the menu has to
  // handle cut, copy and paste itself. None of them leaves a snapshot.
  for (const char* id : {"cortar", "copiar", "pegar", "otra"}) EXPECT_FALSE(b.ed.ejecutarAccionMenu(id)) << id;
  EXPECT_EQ(b.ed.pilaDeshacer.size(), 1u);
  b.ed.seleccionar(0, 0);
  EXPECT_TRUE(b.ed.ejecutarAccionMenu("separar")) << "listed ids return true even when nothing happens";
  EXPECT_EQ(b.ed.pilaDeshacer.size(), 1u);
  b.elegir("A1", "B1");
  EXPECT_TRUE(b.ed.ejecutarAccionMenu("fusionar"));
  EXPECT_TRUE(b.ed.ejecutarAccionMenu("separar"));
  EXPECT_TRUE(b.hoja().fusiones.empty());
  b.elegir("C1", "D1");
  EXPECT_TRUE(b.ed.ejecutarAccionMenu("eliminar_cols"));
  EXPECT_TRUE(b.ed.ejecutarAccionMenu("insertar_col_izq"));
  EXPECT_EQ(b.entrada("A12"), "abajo");
}
