// Pictures and groups of the PowerPoint import.
#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <climits>
#include <string>

#include "importacion/pptx_lectura.h"

namespace importacion {

namespace {

// A picture's relationship target, relative to the slides' folder, as a part name.
std::string parteDeMedio(const QString& destino) {
  if (destino.startsWith(QLatin1String("../"))) return "ppt/" + destino.mid(3).toStdString();
  if (destino.startsWith(u'/')) return destino.mid(1).toStdString();
  return "ppt/slides/" + destino.toStdString();
}

// The stored format name of a media part, from its extension; empty when the model cannot show it.
std::string formatoDeMedio(const std::string& parte) {
  const size_t punto = parte.rfind('.');
  if (punto == std::string::npos) return std::string();
  std::string ext = parte.substr(punto + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == "jpeg") ext = "jpg";
  if (ext == "jpg" || ext == "png" || ext == "bmp" || ext == "gif") return ext;
  return std::string();
}

uint32_t pixelesEnteros(double lado) { return uint32_t(std::clamp(lado, 0.0, double(INT32_MAX))); }

// The picture's own pixel size, from its header as the insertion reads it (nothing is decoded);
// an empty size when the bytes do not say.
QSize tamanoEnPixeles(const nucleo::BytesCompartidos& datos) {
  if (datos.empty() || datos.size() > size_t(INT_MAX)) return QSize();
  QBuffer buffer;
  buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(datos.data()), qsizetype(datos.size())));
  if (!buffer.open(QIODevice::ReadOnly)) return QSize();
  return QImageReader(&buffer).size();
}

}  // namespace

void parsearPic(QXmlStreamReader& r, ContextoDiapositiva& ctx) {
  bool conMedios = false;
  QString rid;
  Xfrm xfrm;
  while (siguiente(r, QLatin1String("pic"))) {
    if (!r.isStartElement()) continue;
    const QStringView nombre = r.name();
    if (nombre == u"videoFile" || nombre == u"audioFile" || nombre == u"audioCd") conMedios = true;
    else if (nombre == u"blip") rid = atributo(r, QLatin1String("embed")).toString();
    else if (nombre == u"xfrm") xfrm = leerXfrm(r);
  }
  Contadores& c = *ctx.contadores;
  if (conMedios) {
    ++c.audioVideo;
    return;
  }
  if (rid.isEmpty() || !xfrm.valido) return;
  const auto rel = ctx.rels->find(rid);
  if (rel == ctx.rels->end()) return;
  const std::string parte = parteDeMedio(rel->second);
  nucleo::ContenidoImagen imagen;
  imagen.formato = formatoDeMedio(parte);
  // A picture too large for the presentation file would make the saved file unreadable.
  if (imagen.formato.empty() || !ctx.paquete->extraerMedio(parte, imagen.datos) ||
      !nucleo::cabeEnArchivo(imagen.datos.size())) {
    ++c.imagenesNoSoportadas;
    return;
  }
  nucleo::Elemento e = colocarElemento(ctx, xfrm.x, xfrm.y, xfrm.cx, xfrm.cy, xfrm.rot);
  // The model keeps the picture's pixel size, not its box's; a header that cannot be read keeps the
  // box's, so the element still has a size to show.
  const QSize pixeles = tamanoEnPixeles(imagen.datos);
  const bool conTamano = pixeles.width() > 0 && pixeles.height() > 0;
  imagen.ancho = conTamano ? uint32_t(pixeles.width()) : pixelesEnteros(e.ancho);
  imagen.alto = conTamano ? uint32_t(pixeles.height()) : pixelesEnteros(e.alto);
  e.opacidad = 1.0;
  e.contenido = std::move(imagen);
  agregarElemento(ctx, std::move(e));
}

void parsearGrpSp(QXmlStreamReader& r, ContextoDiapositiva& ctx) {
  if (ctx.pilaGrupos.size() >= kProfundidadGrupos) {
    ++ctx.contadores->formasComplejas;
    r.skipCurrentElement();
    return;
  }
  // The group's own transform comes before its children; a group without one hands its first
  // child on to the tree reader.
  TransformacionGrupo t;
  bool hijoPendiente = false;
  for (;;) {
    if (!siguiente(r, QLatin1String("grpSp"))) return;  // no children and no transform: no group
    if (!r.isStartElement()) continue;
    const QStringView nombre = r.name();
    if (nombre == u"xfrm") {
      double cx = 0, cy = 0, chCx = 0, chCy = 0;
      while (siguiente(r, QLatin1String("xfrm"))) {
        if (!r.isStartElement()) continue;
        const QStringView n = r.name();
        if (n == u"off") {
          t.offX = numero(atributo(r, QLatin1String("x")));
          t.offY = numero(atributo(r, QLatin1String("y")));
        } else if (n == u"ext") {
          cx = numero(atributo(r, QLatin1String("cx")));
          cy = numero(atributo(r, QLatin1String("cy")));
        } else if (n == u"chOff") {
          t.chOffX = numero(atributo(r, QLatin1String("x")));
          t.chOffY = numero(atributo(r, QLatin1String("y")));
        } else if (n == u"chExt") {
          chCx = numero(atributo(r, QLatin1String("cx")));
          chCy = numero(atributo(r, QLatin1String("cy")));
        }
      }
      t.escalaX = chCx > 0 ? cx / chCx : 1.0;
      t.escalaY = chCy > 0 ? cy / chCy : 1.0;
      break;
    }
    if (nombre == u"sp" || nombre == u"pic" || nombre == u"grpSp" || nombre == u"graphicFrame" ||
        nombre == u"cxnSp") {
      hijoPendiente = true;
      break;
    }
  }

  const uint64_t anterior = ctx.grupoActual;
  if (anterior == 0) {
    // The model has one level of grouping: inner groups' children join the outermost group.
    nucleo::Grupo g;
    g.id = ctx.presentacion->siguienteId++;
    g.nombre = "Grupo " + std::to_string(ctx.diapositiva->grupos.size() + 1);
    ctx.diapositiva->grupos.push_back(g);
    ctx.grupoActual = g.id;
  }
  ctx.pilaGrupos.push_back(t);
  parsearArbol(r, ctx, QLatin1String("grpSp"), hijoPendiente);
  ctx.pilaGrupos.pop_back();
  ctx.grupoActual = anterior;
}

}  // namespace importacion
