/*
 * Checks how local profiles are created and listed in perfiles.json inside the data folder of
 * Sesion. crear() appends an entry with a fresh id and a palette colour, and listar() reads the
 * file back without changing it. A file that cannot be read as a profile list is moved aside by
 * the next crear(), which reports its new path.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include "nucleo/perfiles_locales.h"
#include "nucleo/sesion.h"
#include "soporte/ayuda.h"

using namespace velmora;

TEST(PerfilesLocales, ColoresSeguidosDeLaPaletaEIdsUnicos) {
  EXPECT_EQ(PerfilesLocales::rutaArchivo(), Sesion::dirDatos() + "/perfiles.json");
  EXPECT_TRUE(PerfilesLocales::listar().isEmpty());
  const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  QStringList ids;
  for (int n = 0; n < 9; ++n) {
    const Perfil perfil = PerfilesLocales::crear("  Ana\t");
    EXPECT_EQ(perfil.nombre, "Ana");
    // Eight colours are handed out in turn, so the ninth profile (n = 8, 8 % 8 = 0) gets the first
    // one again.
    EXPECT_EQ(perfil.color, kColores[n % 8]) << n;
    EXPECT_TRUE(uuid.match(perfil.id).hasMatch()) << perfil.id.toStdString();
    EXPECT_FALSE(ids.contains(perfil.id));
    ids.append(perfil.id);
  }
  EXPECT_EQ(kColores.first(), "#1A6BAF");
  EXPECT_EQ(kColores[1], "#6B3FA0");
  EXPECT_EQ(kColores.last(), "#5D4037");
  const QList<Perfil> lista = PerfilesLocales::listar();
  ASSERT_EQ(lista.size(), 9);
  for (int n = 0; n < 9; ++n) {
    EXPECT_EQ(lista[n].id, ids[n]);
    EXPECT_EQ(lista[n].nombre, "Ana");
  }
  EXPECT_TRUE(prueba::leer(PerfilesLocales::rutaArchivo()).contains("\n    "));
}

TEST(PerfilesLocales, ElColorSigueALaCantidadDeEntradasNoALosColoresUsados) {
  // Entries that are not proper profiles still count: 42 becomes an empty profile and the numeric
  // id 7 an empty text. With three entries present the next colour is kColores[3], "#2E8B57".
  prueba::escribir(PerfilesLocales::rutaArchivo(),
                   R"([{"id":"a","nombre":"Uno","color":"#000000"}, 42, {"id":7,"nombre":"Tres"}])");
  const QList<Perfil> antes = PerfilesLocales::listar();
  ASSERT_EQ(antes.size(), 3);
  EXPECT_EQ(antes[0].color, "#000000");
  EXPECT_TRUE(antes[1].id.isEmpty() && antes[1].nombre.isEmpty() && antes[1].color.isEmpty());
  EXPECT_TRUE(antes[2].id.isEmpty());
  EXPECT_EQ(antes[2].nombre, "Tres");
  // Starts non-empty to show that crear() clears it when nothing had to be moved.
  QString apartado = "x";
  EXPECT_EQ(PerfilesLocales::crear("Cuatro", &apartado).color, "#2E8B57");
  EXPECT_TRUE(apartado.isEmpty());
  EXPECT_EQ(PerfilesLocales::listar().size(), 4);
}

TEST(PerfilesLocales, UnArchivoIlegibleSeApartaSinPerderse) {
  struct Caso {
    const char* nombre;
    QByteArray contenido;
  };
  // A JSON object is valid but not a list, and the 5 MiB array is refused for its size: if parsed,
  // its one string would have been listed as an empty profile.
  const Caso casos[] = {
      {"objeto", R"({"id":"a"})"},
      {"truncado", R"([{"id":"a","nombre":"Ana","col)"},
      {"basura", "\x00\xff\xfe"},
      {"enorme", "[\"" + QByteArray(5 * 1024 * 1024, 'a') + "\"]"},
  };
  for (const Caso& c : casos) {
    const QString ruta = PerfilesLocales::rutaArchivo();
    // Frees the name used by the previous case, so that the file set aside does not get a numbered
    // suffix.
    QFile::remove(ruta + ".danado");
    prueba::escribir(ruta, c.contenido);
    EXPECT_TRUE(PerfilesLocales::listar().isEmpty()) << c.nombre;
    EXPECT_EQ(prueba::leer(ruta), c.contenido) << c.nombre;  // listing never writes

    QString apartado;
    const Perfil perfil = PerfilesLocales::crear("Nuevo", &apartado);
    EXPECT_EQ(apartado, ruta + ".danado") << c.nombre;
    EXPECT_EQ(prueba::leer(apartado), c.contenido) << c.nombre;
    const QList<Perfil> lista = PerfilesLocales::listar();
    ASSERT_EQ(lista.size(), 1) << c.nombre;
    EXPECT_EQ(lista[0].id, perfil.id);
    EXPECT_EQ(perfil.color, kColores[0]);
  }
  // A second damaged file does not replace the first one kept aside.
  prueba::escribir(PerfilesLocales::rutaArchivo(), "roto");
  QString apartado;
  PerfilesLocales::crear("Otro", &apartado);
  EXPECT_EQ(apartado, PerfilesLocales::rutaArchivo() + ".danado.1");
  EXPECT_EQ(prueba::leer(PerfilesLocales::rutaArchivo() + ".danado").left(1), "[");
}

TEST(PerfilesLocales, UnEnlacePlantadoNoSeSobrescribe) {
  const QString ajeno = prueba::carpetaTemporal() + "/ajeno.json";
  prueba::escribir(ajeno, "[]");
  // The link leads to a valid empty list, so it is the link and not the content that keeps the
  // profile from being written.
  QFile::link(ajeno, PerfilesLocales::rutaArchivo());
  const Perfil perfil = PerfilesLocales::crear("Ana");
  EXPECT_EQ(perfil.nombre, "Ana");  // still serves the session
  EXPECT_EQ(prueba::leer(ajeno), "[]");
}
