/*
 * Pins down two ordered tables of applications and the two lookups that search them, by id and by
 * file extension. The tables are compared whole, so adding, removing or reordering an entry means
 * changing the expected lists here.
 */
#include <gtest/gtest.h>

#include "nucleo/apps_registro.h"

using namespace velmora;

TEST(AppsRegistro, TablasEnOrden) {
  QStringList ids;
  for (const AppInfo& app : appsVelmora()) ids.append(app.id);
  EXPECT_EQ(ids, (QStringList{"brimo", "garuna", "hexalvina"}));
  // The list is reused, so it must be emptied before the second table is gathered.
  ids.clear();
  for (const AppInfo& app : appsPelvanta()) {
    ids.append(app.id);
    EXPECT_EQ(app.carpeta, app.nombre);
    EXPECT_EQ(app.exe, app.id);
    EXPECT_TRUE(app.extensiones.isEmpty() && app.extensionesTemporales.isEmpty());
  }
  EXPECT_EQ(ids, (QStringList{"ruvelas", "gindra", "calpendo", "wembrio", "nodrel"}));
  const AppInfo& garuna = appsVelmora()[1];
  EXPECT_EQ(garuna.nombre, "Garuna");
  EXPECT_EQ(garuna.color, "#1A6BAF");
  EXPECT_EQ(garuna.colorClaro, "#D6E7F5");
  EXPECT_EQ(garuna.carpeta, "Garuna");
  EXPECT_EQ(garuna.exe, "garuna");  // no ".exe" here
  EXPECT_EQ(appsPelvanta()[2].color, "#E53935");
}

TEST(AppsRegistro, BusquedasPorIdYExtension) {
  struct Caso {
    const AppInfo* encontrado;
    const char* esperado;  // nullptr: none
  };
  // Ids match with exact case, so "Brimo" finds nothing, while extensions ignore case, so "BrM"
  // and "HXT" are found. An extension is passed without its dot, and one application may answer to
  // several: hxt and hxv both give hexalvina.
  const Caso casos[] = {
      {appPorId("brimo"), "brimo"},
      {appPorId("Brimo"), nullptr},
      {appPorId("launcher"), nullptr},
      {appPorId(""), nullptr},
      {appPorId("nodrel"), "nodrel"},
      {appPorExtension("brm"), "brimo"},
      {appPorExtension("BrM"), "brimo"},
      {appPorExtension(".brm"), nullptr},
      {appPorExtension("grt"), "garuna"},
      {appPorExtension("HXT"), "hexalvina"},
      {appPorExtension("hxv"), "hexalvina"},
      {appPorExtension("brp"), nullptr},
      {appPorExtension(""), nullptr},
  };
  for (const Caso& c : casos) {
    if (c.esperado) {
      ASSERT_NE(c.encontrado, nullptr) << c.esperado;
      EXPECT_EQ(c.encontrado->id, c.esperado);
    } else {
      EXPECT_EQ(c.encontrado, nullptr);
    }
  }
  EXPECT_EQ(appPorId("nodrel"), &appsPelvanta().last());  // points into the table
}
