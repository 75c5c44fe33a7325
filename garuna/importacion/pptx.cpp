/*
 * Turns a .pptx package into a presentation: the presentation part gives the slide size and the
 * ordered slide ids, relationships map those ids to slide parts, and the shape readers fill one
 * new slide per part read. One Paquete serves the whole import, so its budgets and media cache
 * span all slides, while a fresh context per slide carries the scale, group and layer state.
 * Slides that cannot be read are passed over, and the import fails when none is left. The result
 * is built in a local presentation and moved into the caller's as the last step.
 */
#include "importacion/pptx.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "importacion/pptx_lectura.h"
#include "importacion/zip.h"
#include "nucleo/serializador.h"

namespace importacion {

namespace {

// What all XML parts of one import may add up to, each part charged at least kCargoMinimoXml so
// that a tiny slide listed many times is bounded too; the model built from them stays within a
// few times this.
constexpr uint64_t kPresupuestoXml = uint64_t(128) << 20;
// At this minimum charge 128 MiB pays for at most 32768 parts (2^27 / 2^12), relationship parts
// included.
constexpr uint64_t kCargoMinimoXml = 4096;
// Distinct media parts of one import.
constexpr uint64_t kPresupuestoMedios = uint64_t(1) << 30;

// In EMU: at 9525 per pixel this is 1280 by 720, a ratio of 1.78.
constexpr double kAnchoPorDefecto = 12192000;
constexpr double kAltoPorDefecto = 6858000;

// The bytes are copied into a QString, so the caller may reuse its buffer while the reader lives.
QXmlStreamReader lectorDe(const std::string& xml) {
  return QXmlStreamReader(QString::fromUtf8(xml.data(), qsizetype(xml.size())));
}

// The slide's relationship id: the prefixed "id" (r:id) when there is one, else the plain one.
QString idDeDiapositiva(const QXmlStreamReader& r) {
  // name() is the local name, so id and r:id both match; the qualified length tells them apart (2
  // against 4). For id="256" r:id="rId2" the result is rId2, the key the relationships use.
  QStringView prefijado;
  for (const QXmlStreamAttribute& a : r.attributes())
    if (a.name() == u"id" && a.qualifiedName().size() > 3) prefijado = a.value();
  if (!prefijado.isEmpty()) return prefijado.toString();
  return atributo(r, QLatin1String("id")).toString();
}

// A transition counts as left out only when it does something: an empty element is what every
// slide of some writers carries.
bool transicionConEfecto(QXmlStreamReader& r) {
  // Expects the reader on the transition's start tag and leaves it on the matching end tag,
  // counting depth from 1. A transition with just a speed gives false; one with a child such as
  // fade, or with a type attribute, gives true.
  bool efecto = !atributo(r, QLatin1String("type")).isEmpty();
  int profundidad = 1;
  while (profundidad > 0 && !r.atEnd()) {
    r.readNext();
    if (r.hasError()) break;
    if (r.isStartElement()) {
      efecto = true;
      ++profundidad;
    } else if (r.isEndElement()) {
      --profundidad;
    }
  }
  return efecto;
}

void leerDiapositiva(const std::string& xml, ContextoDiapositiva& ctx) {
  QXmlStreamReader r = lectorDe(xml);
  Contadores& c = *ctx.contadores;
  // Animation names count just between the timing tags, so an element called "set" elsewhere in
  // the slide is not taken for an animation.
  bool enTiming = false;
  // No end tag has an empty name, so this loop runs to the end of the part or its first XML error.
  // What was read before an error stays in the slide.
  while (siguiente(r, QLatin1String())) {
    if (r.isEndElement()) {
      if (r.name() == u"timing") enTiming = false;
      continue;
    }
    if (!r.isStartElement()) continue;
    const QStringView nombre = r.name();
    if (nombre == u"spTree") {
      parsearArbol(r, ctx, QLatin1String("spTree"));
    } else if (nombre == u"bg") {
      while (siguiente(r, QLatin1String("bg"))) {
        if (!r.isStartElement() || r.name() != u"solidFill") continue;
        bool hallado = false;
        const uint32_t color = leerRelleno(r, QLatin1String("solidFill"), hallado);
        // The background is made opaque, dropping any alpha leerRelleno put in the high byte.
        // Without a readable colour the new slide keeps its own background.
        if (hallado) ctx.diapositiva->fondo = color | 0xFF000000u;
      }
    } else if (nombre == u"transition") {
      if (transicionConEfecto(r)) ++c.transiciones;
    } else if (nombre == u"timing") {
      enTiming = true;
    } else if (enTiming && (nombre.startsWith(u"anim") || nombre == u"set")) {
      ++c.animaciones;
    }
  }
}

// Target of a relationship of the presentation part, as a part name.
std::string parteDePresentacion(const QString& destino) {
  // "slides/slide1.xml" becomes "ppt/slides/slide1.xml"; a target with a leading slash is already
  // counted from the package root and just loses the slash.
  if (destino.startsWith(u'/')) return destino.mid(1).toStdString();
  return "ppt/" + destino.toStdString();
}

std::string relacionesDe(const std::string& parte) {
  const size_t barra = parte.rfind('/');
  const std::string carpeta = barra == std::string::npos ? std::string() : parte.substr(0, barra);
  const std::string archivo = barra == std::string::npos ? parte : parte.substr(barra + 1);
  // For "ppt/slides/slide1.xml" this gives "ppt/slides/_rels/slide1.xml.rels".
  return carpeta + "/_rels/" + archivo + ".rels";
}

void informar(const Contadores& c, Informe& informe) {
  const std::pair<const char*, int32_t> cuentas[] = {
      {"Animaciones", c.animaciones},
      {"Transiciones", c.transiciones},
      {"Audio o video incrustado", c.audioVideo},
      {"Formas complejas, SmartArt o gráficos", c.formasComplejas},
      {"Imágenes en formato no soportado", c.imagenesNoSoportadas},
      {"Notas del orador", c.notas},
      {"Macros y scripts", c.macros},
      {"Fuentes sustituidas por la predeterminada", int32_t(c.fuentesSustituidas.size())},
  };
  for (const auto& [etiqueta, cuenta] : cuentas)
    if (cuenta > 0) informe.omitidos.emplace_back(etiqueta, cuenta);
}

}  // namespace

// --- Package ---

bool Paquete::existe(const std::string& nombre) const { return zip_.existe(nombre); }

bool Paquete::extraerXml(const std::string& nombre, std::string& salida) {
  // Once the budget is spent nothing more is extracted. The part that crosses it is extracted and
  // charged but still refused: with 100 MiB spent, a 30 MiB part returns false, and so does every
  // later call.
  if (gastadoXml_ >= kPresupuestoXml || !zip_.extraer(nombre, salida)) return false;
  gastadoXml_ += std::max<uint64_t>(salida.size(), kCargoMinimoXml);
  return gastadoXml_ <= kPresupuestoXml;
}

bool Paquete::extraerMedio(const std::string& nombre, nucleo::BytesCompartidos& salida) {
  if (const auto it = medios_.find(nombre); it != medios_.end()) {
    salida = it->second;
    return true;
  }
  // Failures are remembered too, so a broken picture used on many slides is not extracted again.
  // This test also keeps the subtraction below from wrapping around. A part too big for what
  // remains is not charged, so a smaller one can still fit.
  if (mediosFallidos_.count(nombre) || gastadoMedios_ >= kPresupuestoMedios) return false;
  std::vector<uint8_t> bytes;
  if (!zip_.extraer(nombre, bytes) || bytes.size() > kPresupuestoMedios - gastadoMedios_) {
    mediosFallidos_.insert(nombre);
    return false;
  }
  gastadoMedios_ += bytes.size();
  salida = nucleo::BytesCompartidos(std::move(bytes));
  medios_.emplace(nombre, salida);
  return true;
}

// --- Relationships ---

Relaciones leerRels(Paquete& paquete, const std::string& parte) {
  Relaciones rels;
  std::string xml;
  // A missing relationship part gives an empty map, not an error: the slide's text and shapes
  // still import, and its pictures find no target. A repeated Id keeps the last target.
  if (!paquete.extraerXml(parte, xml)) return rels;
  QXmlStreamReader r = lectorDe(xml);
  while (siguiente(r, QLatin1String())) {
    if (r.isStartElement() && r.name() == u"Relationship")
      rels[atributo(r, QLatin1String("Id")).toString()] = atributo(r, QLatin1String("Target")).toString();
  }
  return rels;
}

// --- Shape tree ---

void parsearArbol(QXmlStreamReader& r, ContextoDiapositiva& ctx, QLatin1String cierre, bool desdeActual) {
  // Other elements are not skipped, so the walk goes on into them; that is how shapes inside a
  // fallback branch are reached.
  const auto despachar = [&] {
    const QStringView nombre = r.name();
    if (nombre == u"sp") {
      parsearSp(r, ctx);
    } else if (nombre == u"pic") {
      parsearPic(r, ctx);
    } else if (nombre == u"grpSp") {
      parsearGrpSp(r, ctx);
    } else if (nombre == u"graphicFrame" || nombre == u"cxnSp") {
      ++ctx.contadores->formasComplejas;
      // Skipped whole, so that pictures or shapes nested in the frame are not imported as elements
      // of their own.
      r.skipCurrentElement();
    }
  };
  // parsearGrpSp may have stopped on the first child's start tag while looking for the transform;
  // moving on first would step inside that child and lose it.
  if (desdeActual && r.isStartElement()) despachar();
  while (siguiente(r, cierre))
    if (r.isStartElement()) despachar();
}

// --- Import ---

namespace {

bool importarPaquete(const ArchivoZip& zip, nucleo::Presentacion& presentacion, Informe& informe) {
  Paquete paquete(zip);

  std::string xml;
  if (!paquete.extraerXml("ppt/presentation.xml", xml)) {
    informe.error = "El archivo no es una presentación de PowerPoint (.pptx) válida.";
    return false;
  }
  double cx = kAnchoPorDefecto, cy = kAltoPorDefecto;
  std::vector<QString> ids;
  {
    QXmlStreamReader r = lectorDe(xml);
    while (siguiente(r, QLatin1String())) {
      if (!r.isStartElement()) continue;
      if (r.name() == u"sldSz") {
        // A missing or malformed side reads as 0, which the check after the loop replaces together
        // with the other side.
        cx = numero(atributo(r, QLatin1String("cx")));
        cy = numero(atributo(r, QLatin1String("cy")));
      } else if (r.name() == u"sldId") {
        QString id = idDeDiapositiva(r);
        if (!id.isEmpty()) ids.push_back(std::move(id));
      }
    }
  }
  if (ids.empty()) {
    informe.error = "La presentación no tiene diapositivas.";
    return false;
  }
  // A side below 1 EMU would make every scale factor infinite.
  if (!(cx >= 1) || !(cy >= 1)) {
    cx = kAnchoPorDefecto;
    cy = kAltoPorDefecto;
  }
  const Relaciones relsPresentacion = leerRels(paquete, "ppt/_rels/presentation.xml.rels");

  nucleo::Presentacion nueva;
  const double razon = cx / std::max(cy, 1.0);
  // Chooses the nearest supported format by ratio: 4:3 (1.33) gives 1, 16:9 (1.78) and 16:10 (1.6)
  // give 0, and anything taller than wide gives 2. A square slide gives 1.
  nueva.aspecto = razon < 1.0 ? 2 : razon < 1.55 ? 1 : 0;
  // The emptiness check after the loop must see imported slides alone.
  nueva.diapositivas.clear();
  const nucleo::Dimensiones destino = nucleo::dimensiones(nueva.aspecto);
  // The axes scale separately, so a slide whose ratio differs from the chosen format is stretched
  // to fill it. A 1280 pixel wide source on a 1920 wide destination would give 1.5.
  const double escalaX = destino.ancho / (cx / kEmuPorPixel);
  const double escalaY = destino.alto / (cy / kEmuPorPixel);

  Contadores contadores;
  for (const QString& id : ids) {
    const auto rel = relsPresentacion.find(id);
    if (rel == relsPresentacion.end()) continue;
    const std::string parte = parteDePresentacion(rel->second);
    // When the XML budget runs out, the remaining slides fail here and are passed over; the import
    // still succeeds with those already read.
    if (!paquete.extraerXml(parte, xml)) continue;
    const Relaciones rels = leerRels(paquete, relacionesDe(parte));
    for (const auto& [rid, destinoRel] : rels)
      if (destinoRel.contains(u"notesSlide")) ++contadores.notas;

    // Layers restart at 0 and the group stack is empty for the new slide, while element ids go on
    // from the presentation's counter. The slide pointer is used just in this pass, before another
    // slide is added.
    ContextoDiapositiva ctx;
    ctx.paquete = &paquete;
    ctx.rels = &rels;
    ctx.presentacion = &nueva;
    ctx.diapositiva = &nueva.agregarDiapositiva();
    ctx.escalaX = escalaX;
    ctx.escalaY = escalaY;
    ctx.contadores = &contadores;
    leerDiapositiva(xml, ctx);
  }
  if (nueva.diapositivas.empty()) {
    informe.error = "No se pudo leer ninguna diapositiva.";
    return false;
  }
  if (paquete.existe("ppt/vbaProject.bin")) contadores.macros = 1;
  informar(contadores, informe);

  // What the window gets is what a load of the saved file would give.
  nucleo::Serializador::normalizar(nueva);
  nueva.ruta.clear();
  nueva.modificado = true;
  presentacion = std::move(nueva);
  return true;
}

}  // namespace

bool importarPptx(const ArchivoZip& zip, nucleo::Presentacion& presentacion, Informe& informe) {
  informe.omitidos.clear();
  informe.error.clear();
  try {
    // informar may have filled omitidos before a later step runs out of memory, so the handler
    // clears it: a failed import reports an error and no omissions.
    return importarPaquete(zip, presentacion, informe);
  } catch (const std::bad_alloc&) {
    // The caller's presentation changes only at the very end, so it is intact.
    informe.omitidos.clear();
    informe.error = "No se pudo abrir el archivo.";
    return false;
  }
}

bool importarPptx(const std::string& ruta, nucleo::Presentacion& presentacion, Informe& informe) {
  informe.omitidos.clear();
  informe.error.clear();
  ArchivoZip zip;
  bool cargado = false;
  try {
    // Running out of memory here leaves cargado false and is reported like a file that cannot be
    // opened.
    cargado = zip.cargar(ruta);
  } catch (const std::bad_alloc&) {
  }
  if (!cargado) {
    informe.error = "No se pudo abrir el archivo.";
    return false;
  }
  return importarPptx(zip, presentacion, informe);
}

}  // namespace importacion
