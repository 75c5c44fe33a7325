#pragma once

// The readers of the PowerPoint import, shared by its source files: the driver (pptx.cpp), shapes
// and fills (pptx_formas.cpp), text bodies (pptx_texto.cpp), pictures and groups (pptx_imagenes.cpp).
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "nucleo/presentacion.h"

namespace importacion {

class ArchivoZip;

// The counters of one import, shared by all its slides; the report lists them in this order.
struct Contadores {
  int32_t animaciones = 0;
  int32_t transiciones = 0;
  int32_t audioVideo = 0;
  int32_t formasComplejas = 0;
  int32_t imagenesNoSoportadas = 0;
  int32_t notas = 0;
  int32_t macros = 0;
  std::set<std::string> fuentesSustituidas;
};

// The package's parts as the import takes them: every extraction is charged against a budget, so a
// small hostile package cannot make the import read (or hold) without end, and a media part shown
// on many slides is extracted once and shared.
class Paquete {
public:
  explicit Paquete(const ArchivoZip& zip) : zip_(zip) {}
  const ArchivoZip& zip() const { return zip_; }
  bool existe(const std::string& nombre) const;
  bool extraerXml(const std::string& nombre, std::string& salida);
  // False when the part is missing, unreadable or past the budget.
  bool extraerMedio(const std::string& nombre, nucleo::BytesCompartidos& salida);

private:
  const ArchivoZip& zip_;
  uint64_t gastadoXml_ = 0;
  uint64_t gastadoMedios_ = 0;
  std::map<std::string, nucleo::BytesCompartidos> medios_;
  std::set<std::string> mediosFallidos_;
};

using Relaciones = std::map<QString, QString>;

// A group's child coordinate space: a child point (x, y) lands at
// ((x - chOffX) * escalaX + offX, (y - chOffY) * escalaY + offY).
struct TransformacionGrupo {
  double offX = 0;
  double offY = 0;
  double chOffX = 0;
  double chOffY = 0;
  double escalaX = 1.0;
  double escalaY = 1.0;
};

struct ContextoDiapositiva {
  Paquete* paquete = nullptr;
  const Relaciones* rels = nullptr;
  nucleo::Presentacion* presentacion = nullptr;
  nucleo::Diapositiva* diapositiva = nullptr;
  double escalaX = 1.0;
  double escalaY = 1.0;
  int32_t siguienteCapa = 0;
  Contadores* contadores = nullptr;
  std::vector<TransformacionGrupo> pilaGrupos;
  uint64_t grupoActual = 0;
};

struct Xfrm {
  double x = 0;
  double y = 0;
  double cx = 0;
  double cy = 0;
  double rot = 0;
  bool valido = false;
};

// Groups nested deeper than this are not read; each counts as one complex shape.
inline constexpr size_t kProfundidadGrupos = 16;
inline constexpr double kEmuPorPixel = 9525.0;

// --- Reading helpers ---

// Moves to the next token inside the element that `cierre` closes; false at that end tag, at the end
// of the data or at the first XML error. Of an alternate-content block only the fallback branch is
// read: every choice is skipped whole, so its content neither imports nor counts twice.
bool siguiente(QXmlStreamReader& r, QLatin1String cierre);
// The value of the first attribute with this local name; empty when absent.
QStringView atributo(const QXmlStreamReader& r, QLatin1String nombre);
// The number an attribute holds; 0 when it is empty, not a number or not finite.
double numero(QStringView texto);

// --- The readers ---

Relaciones leerRels(Paquete& paquete, const std::string& parte);
// Reads a shape tree up to the end tag `cierre`. With `desdeActual` the reader already stands on
// the start tag of the tree's first child, which is handed to its reader first.
void parsearArbol(QXmlStreamReader& r, ContextoDiapositiva& ctx, QLatin1String cierre, bool desdeActual = false);
Xfrm leerXfrm(QXmlStreamReader& r);
uint32_t leerRelleno(QXmlStreamReader& r, QLatin1String cierre, bool& hallado);
void parsearSp(QXmlStreamReader& r, ContextoDiapositiva& ctx);
bool leerTxBody(QXmlStreamReader& r, nucleo::ContenidoTexto& texto, double escala, Contadores& contadores);
void parsearPic(QXmlStreamReader& r, ContextoDiapositiva& ctx);
void parsearGrpSp(QXmlStreamReader& r, ContextoDiapositiva& ctx);

// A new element placed from package values in EMU through the enclosing groups, in the current group.
nucleo::Elemento colocarElemento(ContextoDiapositiva& ctx, double x, double y, double cx, double cy, double rot);
// Appends the element to the slide with the next id and layer, so both follow document order.
void agregarElemento(ContextoDiapositiva& ctx, nucleo::Elemento e);

}  // namespace importacion
