// Text bodies of the PowerPoint import: runs, paragraph and line breaks, one alignment per body.
#include <cstring>

#include "importacion/pptx_lectura.h"

namespace importacion {

namespace {

// The families the text renderer carries; any other is drawn in Arial.
bool fuenteConocida(const QString& familia) {
  static const char* const CONOCIDAS[] = {"Arial", "Calibri", "Times New Roman", "Verdana",
                                          "Tahoma", "Georgia", "Courier New", "Comic Sans MS"};
  for (const char* c : CONOCIDAS)
    if (familia == QLatin1String(c)) return true;
  return false;
}

float tamanoPorDefecto(nucleo::RolTexto rol) {
  switch (rol) {
    case nucleo::RolTexto::Titulo1: return 44;
    case nucleo::RolTexto::Titulo2: return 36;
    case nucleo::RolTexto::Titulo3: return 28;
    case nucleo::RolTexto::Titulo4: return 24;
    default: return 18;
  }
}

void aplicarTipografia(const QString& familia, nucleo::Fragmento& f, Contadores& contadores) {
  if (fuenteConocida(familia)) {
    f.fuente = familia.toStdString();
  } else if (!familia.isEmpty() && !familia.startsWith(u'+')) {
    contadores.fuentesSustituidas.insert(familia.toStdString());
  }
}

// The run's own properties. Only the fill that is a direct child colours the text: the fills of the
// underline, the outline and the highlight are theirs.
void leerPropiedades(QXmlStreamReader& r, nucleo::Fragmento& f, double escala, Contadores& contadores) {
  f.negrita = atributo(r, QLatin1String("b")) == u"1";
  f.cursiva = atributo(r, QLatin1String("i")) == u"1";
  const QStringView u = atributo(r, QLatin1String("u"));
  f.subrayado = !u.isEmpty() && u != u"none";
  const QStringView sz = atributo(r, QLatin1String("sz"));
  if (!sz.isEmpty()) f.tamano = float(numero(sz) / 100.0 * escala);
  while (siguiente(r, QLatin1String("rPr"))) {
    if (!r.isStartElement()) continue;
    if (r.name() == u"solidFill") {
      bool hallado = false;
      f.color = leerRelleno(r, QLatin1String("solidFill"), hallado);
    } else {
      if (r.name() == u"latin") aplicarTipografia(atributo(r, QLatin1String("typeface")).toString(), f, contadores);
      r.skipCurrentElement();
    }
  }
}

// One run; true when it held text and was appended.
bool leerRun(QXmlStreamReader& r, nucleo::ContenidoTexto& texto, double escala, Contadores& contadores) {
  nucleo::Fragmento f;
  f.tamano = float(tamanoPorDefecto(texto.rol) * escala);
  QString contenido;
  while (siguiente(r, QLatin1String("r"))) {
    if (!r.isStartElement()) continue;
    if (r.name() == u"rPr") leerPropiedades(r, f, escala, contadores);
    else if (r.name() == u"t") contenido += r.readElementText(QXmlStreamReader::IncludeChildElements);
  }
  if (contenido.isEmpty()) return false;
  f.texto = contenido.toStdString();
  texto.fragmentos.push_back(std::move(f));
  return true;
}

}  // namespace

bool leerTxBody(QXmlStreamReader& r, nucleo::ContenidoTexto& texto, double escala, Contadores& contadores) {
  bool primerParrafo = true;
  bool alineacionDecidida = false;
  bool hayTexto = false;
  while (siguiente(r, QLatin1String("txBody"))) {
    if (!r.isStartElement()) continue;
    const QStringView nombre = r.name();
    if (nombre == u"p") {
      if (primerParrafo) {
        primerParrafo = false;
      } else if (!texto.fragmentos.empty()) {
        texto.fragmentos.back().texto += '\n';
      } else {
        nucleo::Fragmento salto;  // Arial, 18 pt, black: the model's own defaults
        salto.texto = "\n";
        texto.fragmentos.push_back(std::move(salto));
      }
    } else if (nombre == u"pPr") {
      if (alineacionDecidida) continue;
      const QStringView algn = atributo(r, QLatin1String("algn"));
      if (algn == u"ctr") texto.alineacion = 1;
      else if (algn == u"r") texto.alineacion = 2;
      else if (algn == u"just") texto.alineacion = 3;
      alineacionDecidida = !algn.isEmpty();
    } else if (nombre == u"br") {
      if (!texto.fragmentos.empty()) texto.fragmentos.back().texto += '\n';
    } else if (nombre == u"r") {
      hayTexto = leerRun(r, texto, escala, contadores) || hayTexto;
    }
  }
  return hayTexto;
}

}  // namespace importacion
