/*
 * Tests the undo history apart from the editor. Commands are handed to registrar, which applies
 * them and keeps them, and deshacer and rehacer then walk an index back and forth over the kept
 * list. A small marking command makes the order visible as letters in the text, while real editing
 * commands check composites, clamped ranges and empty sections.
 */
#include <gtest/gtest.h>

#include "ayuda.h"

namespace {

// Appends its number to the first run, so the order of application shows in the text.
class Marca : public editor::ComandoEdicion {
public:
  explicit Marca(char c) : c_(c) {}
  void ejecutar(nucleo::Documento& d) override { prueba::parrafoDe(d, 0).fragmentos[0].texto += c_; }
  // Removes whatever letter is last, so the text comes out right only if commands are undone in
  // the reverse of their order.
  void deshacer(nucleo::Documento& d) override { prueba::parrafoDe(d, 0).fragmentos[0].texto.pop_back(); }

private:
  char c_;
};

std::string texto(nucleo::Documento& d) { return prueba::parrafoDe(d, 0).fragmentos[0].texto; }

}  // namespace

// An index of -1 means that nothing is applied. Undo and redo on an empty history must be harmless
// and leave the document's bytes alone.
TEST(Historial, UnoNuevoNoDeshaceNiRehace) {
  nucleo::Documento d;
  editor::Historial h;
  EXPECT_FALSE(h.puedeDeshacer());
  EXPECT_FALSE(h.puedeRehacer());
  h.deshacer(d);
  h.rehacer(d);
  EXPECT_EQ(h.indice, -1);
  EXPECT_EQ(prueba::bytes(d), prueba::bytes(nucleo::Documento{}));
}

// The sixteenth command pushes out the first, and the index stays on the last slot, 14. Fifteen
// undos remove "p" down to "b"; a further one has nothing to act on.
TEST(Historial, GuardaLosUltimos15) {
  nucleo::Documento d;
  editor::Historial h;
  const std::string letras = "abcdefghijklmnop";  // 16
  for (char c : letras) h.registrar(std::make_unique<Marca>(c), d);
  EXPECT_EQ(h.comandos.size(), 15u);
  EXPECT_EQ(h.indice, 14);
  for (int i = 0; i < 15; ++i) h.deshacer(d);
  EXPECT_EQ(texto(d), "a");  // the oldest fell out and stays applied
  EXPECT_FALSE(h.puedeDeshacer());
  h.deshacer(d);
  EXPECT_EQ(texto(d), "a");
  for (int i = 0; i < 15; ++i) h.rehacer(d);
  EXPECT_EQ(texto(d), letras);
  EXPECT_FALSE(h.puedeRehacer());
}

// Two undos leave "x" applied, so registering "w" discards "y" and "z" and leaves two commands.
// Registering with everything undone replaces the whole list. Clearing the history forgets the
// commands but keeps their effect on the text.
TEST(Historial, RegistrarTrasDeshacerBorraLaCola) {
  nucleo::Documento d;
  editor::Historial h;
  for (char c : std::string("xyz")) h.registrar(std::make_unique<Marca>(c), d);
  h.deshacer(d);
  h.deshacer(d);
  EXPECT_TRUE(h.puedeRehacer());
  h.registrar(std::make_unique<Marca>('w'), d);
  EXPECT_FALSE(h.puedeRehacer());
  EXPECT_EQ(h.comandos.size(), 2u);
  EXPECT_EQ(texto(d), "xw");
  h.deshacer(d);
  h.deshacer(d);
  h.registrar(std::make_unique<Marca>('q'), d);
  EXPECT_EQ(h.comandos.size(), 1u);
  EXPECT_EQ(texto(d), "q");
  h.limpiar();
  EXPECT_FALSE(h.puedeDeshacer());
  EXPECT_EQ(texto(d), "q");
}

// Undo must take out "Chau" before putting "Hola" back; in the other order the four bytes removed
// would be the restored ones.
TEST(Historial, UnCompuestoSeDeshaceDelUltimoAlPrimero) {
  auto d = prueba::documentoCon({prueba::parrafo({prueba::run("Hola mundo")})});
  editor::Historial h;
  auto c = std::make_unique<editor::ComandoCompuesto>();
  c->comandos.push_back(std::make_unique<editor::EliminarTexto>(editor::PosicionTexto{0, 0, 0}, 4));
  c->comandos.push_back(std::make_unique<editor::InsertarTexto>(editor::PosicionTexto{0, 0, 0}, "Chau"));
  const auto antes = prueba::bytes(d);
  h.registrar(std::move(c), d);
  EXPECT_EQ(prueba::runs(prueba::parrafoDe(d, 0)), "Chau mundo");
  h.deshacer(d);
  EXPECT_EQ(prueba::bytes(d), antes);
}

TEST(Historial, UnComandoDeRangoNoVuelveACopiarAlRehacer) {
  auto d = prueba::documentoCon({prueba::parrafo({prueba::run("uno")}), prueba::parrafo({prueba::run("dos")})});
  editor::Historial h;
  h.registrar(std::make_unique<editor::CambiarFormato>(0, 7, 3, 0, 99, [](nucleo::Formato& f) { f.negrita = true; }), d);
  // The history now owns the command, so this pointer is good only while h keeps it.
  auto* cmd = static_cast<editor::CambiarFormato*>(h.comandos[0].get());
  // desde 7 on two nodes is clamped to 1 and hasta raised to it.
  EXPECT_EQ(cmd->desde, 1);
  EXPECT_EQ(cmd->hasta, 1);
  EXPECT_EQ(prueba::runs(prueba::parrafoDe(d, 1)), "[dos]");
  // An unchanged buffer address after undo and redo shows that the saved copy was taken once, on
  // the first run.
  const auto* copiaAntes = cmd->copia.data();
  h.deshacer(d);
  h.rehacer(d);
  EXPECT_EQ(cmd->copia.data(), copiaAntes);
  EXPECT_EQ(prueba::runs(prueba::parrafoDe(d, 1)), "[dos]");
}

// A command that finds no node must not mark the document as modified, neither when applied nor
// when undone.
TEST(Historial, UnComandoDeRangoSobreUnaSeccionVaciaNoHaceNada) {
  nucleo::Documento d;
  d.secciones[0].nodos.clear();
  d.modificado = false;
  editor::Historial h;
  h.registrar(std::make_unique<editor::EliminarNodo>(0, 0), d);
  h.registrar(std::make_unique<editor::EliminarNodo>(3, 0), d);
  EXPECT_TRUE(d.secciones[0].nodos.empty());
  EXPECT_FALSE(d.modificado);
  h.deshacer(d);
  h.deshacer(d);
  EXPECT_TRUE(d.secciones[0].nodos.empty());
  EXPECT_FALSE(d.modificado);
}
