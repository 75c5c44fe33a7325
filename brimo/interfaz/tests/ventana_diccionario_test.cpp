/*
 * Checks the dictionary window against a small database built anew for each test. The fixture
 * opens that database and redirects https links to a recorder object, so pages that would open in
 * a browser end up in a list. The tests search by key press or by direct call, then read the
 * result text, the state of the online button and the recorded addresses.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <filesystem>

#include "diccionario/diccionario.h"
#include "diccionario/generador.h"
#include "interfaz/ventana_diccionario.h"

namespace {

// QDesktopServices calls the slot by its name, "abrir", so the class needs Q_OBJECT and the slot
// must keep that name. Being declared in a .cpp file, it also needs the .moc include at the end.
class Navegador : public QObject {
  Q_OBJECT
public:
  QList<QUrl> abiertas;
public slots:
  void abrir(const QUrl& url) { abiertas << url; }
};

class VentanaDiccionarioTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string ruta = (std::filesystem::temp_directory_path() / "mini.db").string();
    std::string error;
    // A fatal failure here skips the test body, so no test runs on a missing database.
    ASSERT_TRUE(diccionario::construirBase(VELMORA_TESAURO_CHICO, ruta, error)) << error;
    ASSERT_TRUE(dic.abrir(ruta));
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &navegador, "abrir");
  }
  // The handler points at a member of this fixture, so it has to be removed before the fixture is
  // destroyed.
  void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

  diccionario::Diccionario dic;
  Navegador navegador;
};

TEST_F(VentanaDiccionarioTest, TextosYBotonesIniciales) {
  interfaz::VentanaDiccionario v(&dic, nullptr);
  EXPECT_EQ(v.windowTitle(), "Diccionario");
  EXPECT_EQ(v.size(), QSize(420, 380));
  EXPECT_EQ(v.campo()->placeholderText(), "Escribí una palabra");
  EXPECT_EQ(v.botonRae()->text(), "Ver en RAE");
  EXPECT_FALSE(v.botonRae()->isEnabled());
  EXPECT_TRUE(v.resultado()->toPlainText().isEmpty());
}

TEST_F(VentanaDiccionarioTest, BuscaConReturnYAbreLaPaginaEnLinea) {
  interfaz::VentanaDiccionario v(&dic, nullptr);
  // The spaces around the word must be gone both from the stored search and from the address.
  v.campo()->setText(QStringLiteral("  casa  "));
  QTest::keyClick(v.campo(), Qt::Key_Return);
  EXPECT_EQ(v.ultimaBusqueda(), "casa");
  EXPECT_TRUE(v.botonRae()->isEnabled());
  // The thesaurus gives only synonyms: shown once, as synonyms, not as numbered definitions.
  EXPECT_FALSE(v.resultado()->toPlainText().contains("1. hogar"));
  EXPECT_TRUE(v.resultado()->toPlainText().contains("Sinónimos: hogar, vivienda, familia"));
  EXPECT_EQ(v.resultado()->toPlainText().count("vivienda"), 1);
  QTest::mouseClick(v.botonRae(), Qt::LeftButton);
  ASSERT_EQ(navegador.abiertas.size(), 1);
  EXPECT_EQ(navegador.abiertas[0].toEncoded(), "https://dle.rae.es/casa");

  // Letters outside ASCII go into the address as percent-encoded UTF-8: ñ becomes %C3%B1.
  v.buscarPalabra(QStringLiteral("ñandú"));
  v.verEnRae();
  ASSERT_EQ(navegador.abiertas.size(), 2);
  EXPECT_EQ(navegador.abiertas[1].toEncoded(), "https://dle.rae.es/%C3%B1and%C3%BA");
  // A word cannot reach another site or path.
  v.buscarPalabra(QStringLiteral("x/../@evil.example?#"));
  v.verEnRae();
  EXPECT_EQ(navegador.abiertas[2].host(), "dle.rae.es");
  // Left as they are, "/" would split the path, "?" would open a query and "#" a fragment;
  // encoded, the whole word stays one path segment.
  EXPECT_EQ(navegador.abiertas[2].toEncoded(), "https://dle.rae.es/x%2F..%2F%40evil.example%3F%23");
}

TEST_F(VentanaDiccionarioTest, CampoVacioLimpiaYDesactiva) {
  interfaz::VentanaDiccionario v(&dic, nullptr);
  v.buscarPalabra(QStringLiteral("casa"));
  // Only spaces counts as empty: the earlier result is wiped and the online button is disabled
  // again.
  v.buscarPalabra(QStringLiteral("   "));
  EXPECT_TRUE(v.resultado()->toPlainText().isEmpty());
  EXPECT_FALSE(v.botonRae()->isEnabled());
}

TEST_F(VentanaDiccionarioTest, EscapaLaDefinicionYOfrecePrefijos) {
  interfaz::VentanaDiccionario v(&dic, nullptr);
  // This entry's synonyms contain "<" and "&". The result is shown as HTML, so unescaped they
  // could be read as markup and vanish from the plain text.
  v.buscarPalabra(QStringLiteral("menor"));
  EXPECT_TRUE(v.resultado()->toPlainText().contains("Sinónimos: <, & más"));  // escaped, shown once
  v.buscarPalabra(QStringLiteral("cas"));
  // The suggestions are separated by no-break spaces, turned into plain ones here so that the text
  // can be compared.
  const QString texto = v.resultado()->toPlainText().replace(QChar(0xA0), QChar(u' '));
  EXPECT_TRUE(texto.startsWith("No encontramos esta palabra en el diccionario."));
  EXPECT_TRUE(texto.contains("¿Quizás quisiste decir?"));
  EXPECT_TRUE(texto.contains(QStringLiteral("casa  casar  casco")));
  v.buscarPalabra(QStringLiteral("zzz"));
  // No word starts with "zzz", so the message stands alone, with no second paragraph of
  // suggestions.
  EXPECT_EQ(v.resultado()->toHtml().count("<p"), 1);
}

TEST_F(VentanaDiccionarioTest, SinDiccionarioAvisaYSigueOfreciendoLaPaginaEnLinea) {
  // Never opened. The window must say so from the start, accept a search all the same and enable
  // the online button; a null dictionary gives the same message.
  diccionario::Diccionario cerrado;
  interfaz::VentanaDiccionario v(&cerrado, nullptr);
  EXPECT_EQ(v.resultado()->toPlainText(), "El diccionario no está disponible.");
  v.buscarPalabra(QStringLiteral("casa"));
  EXPECT_EQ(v.resultado()->toPlainText(), "El diccionario no está disponible.");
  EXPECT_TRUE(v.botonRae()->isEnabled());
  interfaz::VentanaDiccionario nula(nullptr, nullptr);
  EXPECT_EQ(nula.resultado()->toPlainText(), "El diccionario no está disponible.");
}

TEST_F(VentanaDiccionarioTest, CerrarSoloOculta) {
  QWidget principal;
  auto* v = new interfaz::VentanaDiccionario(&dic, &principal);
  EXPECT_TRUE(v->isWindow());
  v->show();
  // findChildren lists children in order of creation, so this relies on the close button being the
  // last one created.
  v->findChildren<QPushButton*>().last()->click();
  EXPECT_FALSE(v->isVisible());
  // Still a child of the main widget after closing, so it can be shown again; the parent deletes
  // it at the end of the test.
  EXPECT_EQ(principal.findChildren<interfaz::VentanaDiccionario*>().size(), 1);
}

}  // namespace

#include "ventana_diccionario_test.moc"
