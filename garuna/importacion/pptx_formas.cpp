// Shapes, transforms and solid colours of the PowerPoint import, and the placement of elements.
#include <cmath>

#include "importacion/pptx_lectura.h"

namespace importacion {

namespace {

// The theme is never read: scheme colours come from this fixed palette.
uint32_t colorDeEsquema(QStringView nombre) {
  struct Color {
    const char16_t* nombre;
    uint32_t rgb;
  };
  static const Color kPaleta[] = {
      {u"bg1", 0xFFFFFF}, {u"lt1", 0xFFFFFF}, {u"bg2", 0xE7E6E6}, {u"lt2", 0xE7E6E6},
      {u"tx1", 0x000000}, {u"dk1", 0x000000}, {u"tx2", 0x44546A}, {u"dk2", 0x44546A},
      {u"accent1", 0x4472C4}, {u"accent2", 0xED7D31}, {u"accent3", 0xA5A5A5},
      {u"accent4", 0xFFC000}, {u"accent5", 0x5B9BD5}, {u"accent6", 0x70AD47},
  };
  for (const Color& c : kPaleta)
    if (nombre == QStringView(c.nombre)) return c.rgb;
  // Names outside the palette, such as hlink or phClr, become mid grey, and leerRelleno still
  // reports them as a colour found.
  return 0x808080;
}

// Preset geometry to a shape kind; false for geometry the model has no kind for.
bool tipoDeGeometria(QStringView prst, double ancho, double alto, nucleo::TipoForma& tipo) {
  using nucleo::TipoForma;
  // Close presets share a kind, so rounded and snipped corners are lost. Rectangles are judged on
  // final pixels: 100 by 100.4 is a square, 100 by 101 a rectangle. On false, tipo is left as it
  // was.
  if (prst == u"ellipse") tipo = TipoForma::Circulo;
  else if (prst == u"rect" || prst == u"roundRect" || prst == u"snip1Rect" || prst == u"snip2SameRect")
    tipo = std::fabs(ancho - alto) < 1.0 ? TipoForma::Cuadrado : TipoForma::Rectangulo;
  else if (prst == u"triangle") tipo = TipoForma::Triangulo;
  else if (prst == u"trapezoid") tipo = TipoForma::Trapecio;
  else if (prst == u"star5" || prst == u"star4" || prst == u"star6") tipo = TipoForma::Estrella;
  else if (prst == u"rightArrow" || prst == u"arrow") tipo = TipoForma::Flecha;
  else return false;
  return true;
}

uint8_t pasoDeGrosor(double puntos) {
  // Three thickness steps, with 1.5 pt still in the lowest and 4.5 pt already in the highest: 1 pt
  // gives 0, 3 pt gives 1, 6 pt gives 2.
  if (puntos <= 1.5) return 0;
  if (puntos < 4.5) return 1;
  return 2;
}

nucleo::RolTexto rolDePlaceholder(QStringView tipo) {
  if (tipo == u"title" || tipo == u"ctrTitle") return nucleo::RolTexto::Titulo1;
  if (tipo == u"subTitle") return nucleo::RolTexto::Titulo2;
  return nucleo::RolTexto::Parrafo;
}

}  // namespace

// --- Reading helpers ---

bool siguiente(QXmlStreamReader& r, QLatin1String cierre) {
  for (;;) {
    r.readNext();
    // An XML error persists in the reader, so all the enclosing loops end in turn and the slide's
    // reading unwinds.
    if (r.atEnd() || r.hasError()) return false;
    // Matched by name alone, without counting depth. A reader must therefore let a nested element
    // of the same name be consumed by its own reader, as inner groups are, or its loop would end
    // too early.
    if (r.isEndElement() && r.name() == cierre) return false;
    if (r.isStartElement() && r.name() == u"Choice") {
      r.skipCurrentElement();
      continue;
    }
    return true;
  }
}

QStringView atributo(const QXmlStreamReader& r, QLatin1String nombre) {
  // Compares local names, so "embed" finds r:embed. The view points into the reader's current
  // token; callers that keep the value past the next read copy it with toString.
  for (const QXmlStreamAttribute& a : r.attributes())
    if (a.name() == nombre) return a.value();
  return QStringView();
}

double numero(QStringView texto) {
  bool ok = false;
  const double v = texto.toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

// --- Transform and colour ---

Xfrm leerXfrm(QXmlStreamReader& r) {
  Xfrm x;
  const QStringView rot = atributo(r, QLatin1String("rot"));
  // Rotation is stored in 60000ths of a degree: 5400000 is 90.
  if (!rot.isEmpty()) x.rot = numero(rot) / 60000.0;
  while (siguiente(r, QLatin1String("xfrm"))) {
    if (!r.isStartElement()) continue;
    if (r.name() == u"off") {
      x.x = numero(atributo(r, QLatin1String("x")));
      x.y = numero(atributo(r, QLatin1String("y")));
      // Either off or ext is enough. A missing size stays 0 and colocarElemento raises it to one
      // pixel.
      x.valido = true;
    } else if (r.name() == u"ext") {
      x.cx = numero(atributo(r, QLatin1String("cx")));
      x.cy = numero(atributo(r, QLatin1String("cy")));
      x.valido = true;
    }
  }
  return x;
}

uint32_t leerRelleno(QXmlStreamReader& r, QLatin1String cierre, bool& hallado) {
  uint32_t rgb = 0;
  double alfa = 1.0;
  hallado = false;
  // The alpha element is a child of the colour, and this loop meets both because it does not stop
  // at the colour's end tag. FF0000 with alpha 50000 returns 0x80FF0000. With no colour found the
  // result is opaque black, so callers must look at hallado.
  while (siguiente(r, cierre)) {
    if (!r.isStartElement()) continue;
    if (r.name() == u"srgbClr") {
      bool ok = false;
      const uint32_t v = atributo(r, QLatin1String("val")).toUInt(&ok, 16);
      if (ok) {
        rgb = v & 0xFFFFFF;
        hallado = true;
      }
    } else if (r.name() == u"schemeClr") {
      rgb = colorDeEsquema(atributo(r, QLatin1String("val")));
      hallado = true;
    } else if (r.name() == u"alpha") {
      alfa = numero(atributo(r, QLatin1String("val"))) / 100000.0;
    }
  }
  alfa = alfa > 0 ? std::min(alfa, 1.0) : 0.0;
  return uint32_t(alfa * 255 + 0.5) << 24 | rgb;
}

// --- Placement ---

nucleo::Elemento colocarElemento(ContextoDiapositiva& ctx, double x, double y, double cx, double cy, double rot) {
  // Innermost group first, since each transform gives coordinates in the space of the group around
  // it. With chOff 0, scale 2 and off 100, x = 50 becomes 200, while a width of 50 becomes 100.
  // The rotation passes through unchanged.
  for (auto t = ctx.pilaGrupos.rbegin(); t != ctx.pilaGrupos.rend(); ++t) {
    x = (x - t->chOffX) * t->escalaX + t->offX;
    y = (y - t->chOffY) * t->escalaY + t->offY;
    cx *= t->escalaX;
    cy *= t->escalaY;
  }
  nucleo::Elemento e;
  e.grupo = ctx.grupoActual;
  // EMU to source pixels, then to the destination slide: 952500 is 100 pixels, or 150 at a scale
  // of 1.5.
  e.x = x / kEmuPorPixel * ctx.escalaX;
  e.y = y / kEmuPorPixel * ctx.escalaY;
  e.ancho = cx / kEmuPorPixel * ctx.escalaX;
  e.alto = cy / kEmuPorPixel * ctx.escalaY;
  // Written as a negation so that NaN, which fails any comparison, also ends up as 1, like zero
  // and negative sizes.
  if (!(e.ancho > 1.0)) e.ancho = 1.0;
  if (!(e.alto > 1.0)) e.alto = 1.0;
  e.rotacion = rot;
  return e;
}

void agregarElemento(ContextoDiapositiva& ctx, nucleo::Elemento e) {
  // Groups draw ids from this same counter, so elements and groups do not share one. The layer
  // counter belongs to the slide's context.
  e.id = ctx.presentacion->siguienteId++;
  e.capa = ctx.siguienteCapa++;
  ctx.diapositiva->elementos.push_back(std::move(e));
}

// --- Shape ---

void parsearSp(QXmlStreamReader& r, ContextoDiapositiva& ctx) {
  // Everything is gathered first and judged after the loop, because whether the shape becomes text
  // or a geometric form depends on a body that comes after its properties.
  QString placeholder;
  bool esPlaceholder = false;
  QString preset;
  Xfrm xfrm;
  uint32_t relleno = 0;
  bool rellenoPuesto = false;
  double opacidad = 1.0;
  bool sinRelleno = false;
  double anchoLinea = 1.0;
  uint32_t colorLinea = 0;
  bool lineaPuesta = false;
  bool lineaSinRelleno = false;
  nucleo::ContenidoTexto texto;
  bool hayTexto = false;

  while (siguiente(r, QLatin1String("sp"))) {
    if (!r.isStartElement()) continue;
    const QStringView nombre = r.name();
    if (nombre == u"ph") {
      esPlaceholder = true;
      placeholder = atributo(r, QLatin1String("type")).toString();
      if (placeholder.isEmpty()) placeholder = QStringLiteral("body");
    } else if (nombre == u"xfrm") {
      xfrm = leerXfrm(r);
    } else if (nombre == u"prstGeom") {
      preset = atributo(r, QLatin1String("prst")).toString();
    } else if (nombre == u"solidFill") {
      // The outline's fill is consumed by the ln loop below, so it does not arrive here. Alpha
      // moves to the element's opacity and the colour becomes opaque: 0x80FF0000 gives 0xFFFF0000
      // and an opacity of about 0.5.
      const uint32_t c = leerRelleno(r, QLatin1String("solidFill"), rellenoPuesto);
      relleno = c | 0xFF000000u;
      opacidad = (c >> 24) / 255.0;
    } else if (nombre == u"noFill") {
      sinRelleno = true;
    } else if (nombre == u"ln") {
      const QStringView w = atributo(r, QLatin1String("w"));
      // 12700 EMU make a point, so w="25400" is 2 pt.
      if (!w.isEmpty()) anchoLinea = numero(w) / 12700.0;
      while (siguiente(r, QLatin1String("ln"))) {
        if (!r.isStartElement()) continue;
        if (r.name() == u"solidFill") colorLinea = leerRelleno(r, QLatin1String("solidFill"), lineaPuesta);
        else if (r.name() == u"noFill") lineaSinRelleno = true;
      }
    } else if (nombre == u"txBody") {
      texto.rol = rolDePlaceholder(esPlaceholder ? QStringView(placeholder) : QStringView());
      // The call stands left of the || so that the body is read, and its tokens consumed, even
      // when text was already found.
      hayTexto = leerTxBody(r, texto, ctx.escalaY, *ctx.contadores) || hayTexto;
    }
  }

  if (!xfrm.valido) {
    // An empty placeholder without a position is dropped without being counted as left out.
    if (!hayTexto) return;
    // A placeholder without its own position: the layout's box is never read, so a fixed one.
    const nucleo::Dimensiones d = nucleo::dimensiones(ctx.presentacion->aspecto);
    const bool titulo = texto.rol == nucleo::RolTexto::Titulo1;
    // Dividing by the slide scale cancels the multiplication in colocarElemento, so outside a
    // group the box is a fixed share of the slide: on one 1280 wide it starts at 76.8. A title
    // spans 5% to 23% of the height, other text 28% to 88%.
    xfrm.x = 0.06 * d.ancho * kEmuPorPixel / ctx.escalaX;
    xfrm.cx = 0.88 * d.ancho * kEmuPorPixel / ctx.escalaX;
    xfrm.y = (titulo ? 0.05 : 0.28) * d.alto * kEmuPorPixel / ctx.escalaY;
    xfrm.cy = (titulo ? 0.18 : 0.60) * d.alto * kEmuPorPixel / ctx.escalaY;
    xfrm.rot = 0;
  }

  if (hayTexto) {
    // A shape with text becomes a text element; its geometry, fill colour and outline are not
    // carried over, just the fill's opacity.
    nucleo::Elemento e = colocarElemento(ctx, xfrm.x, xfrm.y, xfrm.cx, xfrm.cy, xfrm.rot);
    e.opacidad = opacidad;
    e.contenido = std::move(texto);
    agregarElemento(ctx, std::move(e));
    return;
  }
  // Placed first: whether a rectangle is a square depends on its final size.
  nucleo::Elemento e = colocarElemento(ctx, xfrm.x, xfrm.y, xfrm.cx, xfrm.cy, xfrm.rot);
  nucleo::ContenidoForma forma;
  // Custom geometry has no preset name and is counted here too. The placed element is discarded
  // before agregarElemento, so it uses up no id or layer.
  if (preset.isEmpty() || !tipoDeGeometria(preset, e.ancho, e.alto, forma.tipo)) {
    ++ctx.contadores->formasComplejas;
    return;
  }
  // The default blue stands in when no solid colour was read, as with a gradient. An explicit
  // noFill then clears the alpha byte and keeps the colour underneath.
  forma.relleno = rellenoPuesto ? relleno : 0xFF4A90D9u;
  if (sinRelleno) forma.relleno &= 0x00FFFFFFu;
  constexpr uint32_t kBordePorDefecto = 0xFF1A3A5C;
  // An outline colour that was read wins and keeps its own alpha. A shape with no ln element still
  // has the initial width of 1 pt, so it reaches the third case and gets a thin default border; a
  // width of 0 without a colour gives none.
  if (lineaPuesta) {
    forma.borde = colorLinea;
    forma.sinBorde = lineaSinRelleno;
    forma.grosor = pasoDeGrosor(anchoLinea);
  } else if (lineaSinRelleno) {
    forma.borde = kBordePorDefecto;
    forma.sinBorde = true;
    forma.grosor = pasoDeGrosor(anchoLinea);
  } else if (anchoLinea > 0) {
    forma.borde = kBordePorDefecto;
    forma.sinBorde = false;
    forma.grosor = pasoDeGrosor(anchoLinea);
  } else {
    forma.borde = kBordePorDefecto;
    forma.sinBorde = true;
    forma.grosor = 0;
  }
  e.opacidad = opacidad;
  e.contenido = forma;
  agregarElemento(ctx, std::move(e));
}

}  // namespace importacion
