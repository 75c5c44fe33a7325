#include "motor_formulas/tabla_formas.h"

#include <cstring>
#include <string_view>

namespace motor_formulas {

void UsoForma::soltar() noexcept {
  if (f_ && --f_->usos == 0) f_->tabla->quitar(f_);
  f_ = nullptr;
}

void TablaFormas::quitar(Forma* f) noexcept {
  auto it = formas_.find(*f->clave);
  if (it != formas_.end()) formas_.erase(it);
}

Forma* TablaFormas::agregar(std::string clave, ArbolExpr arbol) {
  auto [it, nueva] = formas_.try_emplace(std::move(clave));
  Forma& f = it->second;
  if (nueva) {
    f.arbol = std::move(arbol);
    f.tabla = this;
    f.clave = &it->first;
  }
  return &f;
}

namespace {

// The references the key was made of are the reference tokens of the text, span for span.
bool comoElTokenizador(const std::string& texto, const std::vector<ReferenciaHallada>& halladas,
                       std::vector<Token>& tokens) {
  tokenizar(texto, tokens);
  size_t k = 0;
  for (const Token& t : tokens) {
    if (t.tipo != Token::Referencia) continue;
    if (k == halladas.size() || t.posicion != halladas[k].posicion || t.longitud != halladas[k].longitud ||
        t.ref != halladas[k].ref)
      return false;
    ++k;
  }
  return k == halladas.size();
}

}  // namespace

UsoForma TablaFormas::tomar(const std::string& entrada, int32_t fila, int32_t col, const UsoForma* actual) {
  const std::string_view texto = std::string_view(entrada).substr(1);
  claveDeForma(texto, fila, col, clave_);
  if (actual && actual->get() && *actual->get()->clave == clave_) {
    Forma* f = const_cast<Forma*>(actual->get());  // one of this table's own
    ++f->usos;
    return UsoForma(f);
  }
  auto it = formas_.find(clave_);
  Forma* f = it == formas_.end() ? nullptr : &it->second;
  if (!f) {
    const std::string sinIgual(texto);
    claveDeForma(texto, fila, col, clave_, &halladas_);
    ArbolExpr arbol = Parser::parsear(sinIgual, fila, col);
    if (!comoElTokenizador(sinIgual, halladas_, tokens_)) {
      // No shape key starts with these two bytes; the cell and the text make it this entry's own.
      clave_.assign("\x01\x03");
      char celda[2 * sizeof(int32_t)];
      std::memcpy(celda, &fila, sizeof fila);
      std::memcpy(celda + sizeof fila, &col, sizeof col);
      clave_.append(celda, sizeof celda);
      clave_ += sinIgual;
    }
    f = agregar(clave_, std::move(arbol));
    // A huge formula's scratch goes back rather than staying with the table.
    if (clave_.capacity() > 4096) std::string().swap(clave_);
    if (tokens_.capacity() > 4096) std::vector<Token>().swap(tokens_);
    if (halladas_.capacity() > 4096) std::vector<ReferenciaHallada>().swap(halladas_);
  }
  ++f->usos;
  return UsoForma(f);
}

}  // namespace motor_formulas
