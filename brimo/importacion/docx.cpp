/*
 * Turns a Word package into paragraphs and formatted runs. The file's size is checked first, then
 * the main part is extracted and streamed once through an XML reader that gathers paragraphs. Only
 * after the whole part has been read are they normalised and moved into the result. Callers get
 * that result by a final move, so a refusal leaves their object alone. Flags set along the way
 * record skipped or damaged content and later become the user's notice.
 */
#include "importacion/docx.h"

#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "importacion/zip.h"
#include "nucleo/normalizacion.h"
#include "shared/nucleo/binario.h"

namespace importacion {

namespace {

// Attributes are looked up in this namespace, whatever prefix the part binds to it; elements are
// matched by local name alone.
const QString kNsW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// Longer font names are junk, not families; the run keeps the default.
constexpr int kMaxFuente = 255;

// ST_OnOff: no val means on; "0", "false" and "off" switch the property off, as documents use
// them to override a style.
bool valorEncendido(const QXmlStreamAttributes& at) {
  if (!at.hasAttribute(kNsW, QStringLiteral("val"))) return true;
  const QStringView v = at.value(kNsW, QStringLiteral("val"));
  // The comparison is exact, so other values, even an empty one, count as on.
  return !(v == u"0" || v == u"false" || v == u"off");
}

void anexarUtf8(std::string& destino, const QString& texto) {
  const QByteArray b = texto.toUtf8();
  destino.append(b.constData(), size_t(b.size()));
}

// Single use: leer consumes the reader and moves the paragraphs out. The result is held by
// reference and must outlive this object.
class LectorDocumento {
public:
  LectorDocumento(const QString& texto, ResultadoDocx& r) : xml_(texto), r_(r) {}

  // Scans the elements flat, without tracking depth. Unknown containers such as hyperlinks are
  // simply entered, so the runs inside them still join the last paragraph.
  bool leer() {
    while (!xml_.atEnd() && !excedido_) {
      if (xml_.readNext() != QXmlStreamReader::StartElement) continue;
      const QStringView n = xml_.name();
      if (n == u"p") {
        if (parrafos_.size() >= kMaxParrafosDocx) return false;
        parrafos_.emplace_back();
      } else if (n == u"jc") {
        if (!parrafos_.empty()) parrafos_.back().alineacion = alineacion(xml_.attributes());
      } else if (n == u"tbl") {
        // Skipping the whole element keeps the paragraphs in its cells out of the list. The flag
        // is set even if the XML breaks inside the table.
        xml_.skipCurrentElement();
        r_.tablasOmitidas = true;
      } else if (n == u"drawing" || n == u"pict" || n == u"object") {
        xml_.skipCurrentElement();
        r_.imagenesOmitidas = true;
      } else if (n == u"pPrChange" || n == u"rPrChange") {
        // Formatting from before a tracked change; the current one is what the user sees.
        xml_.skipCurrentElement();
      } else if (n == u"r") {
        if (!parrafos_.empty()) leerFragmento();
      }
    }
    if (excedido_) return false;
    if (xml_.hasError()) {
      // A cut or damaged part: what came before its fault is kept, and the user is told.
      if (parrafos_.empty()) return false;
      r_.danado = true;
    }
    // Guarantees at least one block, and below at least one run in each, even for an empty body.
    if (parrafos_.empty()) parrafos_.emplace_back();
    r_.bloques.reserve(parrafos_.size());
    for (nucleo::Parrafo& p : parrafos_) {
      if (p.fragmentos.empty()) p.fragmentos.emplace_back();
      // Also brings sizes into the editor's range: a val of 2000 means 1000 points and ends as
      // 200.
      nucleo::normalizarParrafo(p);
      r_.bloques.emplace_back(std::move(p));
    }
    return true;
  }

private:
  // Anything else, including "start", "end" or a missing val, falls back to left.
  static nucleo::AlineacionParrafo alineacion(const QXmlStreamAttributes& at) {
    const QStringView v = at.value(kNsW, QStringLiteral("val"));
    if (v == u"center") return nucleo::AlineacionParrafo::Centro;
    if (v == u"right") return nucleo::AlineacionParrafo::Derecha;
    if (v == u"both") return nucleo::AlineacionParrafo::Justificado;
    return nucleo::AlineacionParrafo::Izquierda;
  }

  // Needs an open paragraph, which leer checks, and the reader standing on the run's start tag. It
  // consumes everything up to the matching end tag.
  void leerFragmento() {
    if (++fragmentos_ > kMaxFragmentosDocx) {
      // Stops leer's loop too, which then refuses the part.
      excedido_ = true;
      return;
    }
    nucleo::Fragmento f;
    nucleo::Formato& fmt = f.formato;
    while (!xml_.atEnd()) {
      const QXmlStreamReader::TokenType t = xml_.readNext();
      if (t == QXmlStreamReader::EndElement && xml_.name() == u"r") break;
      if (t != QXmlStreamReader::StartElement) continue;
      const QStringView n = xml_.name();
      if (n == u"t") {
        // On broken XML this still returns the text read so far, so a cut run keeps its beginning.
        anexarUtf8(f.texto, xml_.readElementText());
      } else if (n == u"tab" || n == u"br" || n == u"cr") {
        // The model has neither tab stops nor line breaks: a space keeps the words apart.
        f.texto += ' ';
      } else if (n == u"b") {
        fmt.negrita = valorEncendido(xml_.attributes());
      } else if (n == u"i") {
        fmt.cursiva = valorEncendido(xml_.attributes());
      } else if (n == u"strike") {
        fmt.tachado = valorEncendido(xml_.attributes());
      } else if (n == u"u") {
        // Unlike bold or italic, only "none" switches it off; a missing val underlines.
        fmt.subrayado = xml_.attributes().value(kNsW, QStringLiteral("val")) != u"none";
      } else if (n == u"sz") {
        bool ok = false;
        const double mp = xml_.attributes().value(kNsW, QStringLiteral("val")).toDouble(&ok);
        // Not a number (or nonsense) keeps the default; the editor's range is applied below.
        if (ok && std::isfinite(mp) && mp > 0) fmt.tamano = float(std::min(mp, 1e6) * 0.5);
      } else if (n == u"color") {
        bool ok = false;
        const uint v = xml_.attributes().value(kNsW, QStringLiteral("val")).toUInt(&ok, 16);
        // Alpha is forced to opaque, so 80ff0000 becomes FFFF0000. "auto" or more than 32 bits
        // fails to parse and keeps the default.
        if (ok) fmt.color = uint32_t(v) | 0xFF000000u;
      } else if (n == u"rFonts") {
        const QXmlStreamAttributes at = xml_.attributes();
        const QStringView ascii = at.value(kNsW, QStringLiteral("ascii"));
        if (!ascii.isEmpty() && ascii.size() <= kMaxFuente) {
          fmt.fuente.clear();
          anexarUtf8(fmt.fuente, ascii.toString());
        }
      } else if (n == u"vertAlign") {
        const QXmlStreamAttributes at = xml_.attributes();
        const QStringView v = at.value(kNsW, QStringLiteral("val"));
        if (v == u"subscript") fmt.posicion = 1;
        else if (v == u"superscript") fmt.posicion = 2;
      } else if (n == u"drawing" || n == u"pict" || n == u"object") {
        // Also keeps a run nested in a shape's text box from ending this one at its own end tag.
        xml_.skipCurrentElement();
        r_.imagenesOmitidas = true;
      } else if (n == u"rPrChange") {
        xml_.skipCurrentElement();
      }
    }
    parrafos_.back().fragmentos.push_back(std::move(f));
  }

  QXmlStreamReader xml_;
  ResultadoDocx& r_;
  std::vector<nucleo::Parrafo> parrafos_;
  // Counts over the whole part, not per paragraph.
  size_t fragmentos_ = 0;
  bool excedido_ = false;
};

}  // namespace

bool leerDocumentoXml(const std::string& xml, ResultadoDocx& resultado) {
  // Filled apart from the caller's object, which is replaced only on success.
  ResultadoDocx r;
  LectorDocumento lector(QString::fromUtf8(xml.data(), qsizetype(xml.size())), r);
  if (!lector.leer()) return false;
  resultado = std::move(r);
  return true;
}

bool importarDocx(const std::string& ruta, ResultadoDocx& resultado) {
  // A package past what a document can be is refused unread; memory running out on the way is
  // "No se pudo leer el documento Word.", the open document kept.
  const int fd = zorvani::abrirRegular(ruta);
  if (fd < 0) return false;
  struct stat st {};
  // A package of exactly 512 MiB still passes.
  const bool cabe = fstat(fd, &st) == 0 && uint64_t(st.st_size) <= kMaxBytesDocx;
  close(fd);
  if (!cabe) return false;
  try {
    std::string parte;
    if (!extraerDeZip(ruta, "word/document.xml", parte)) return false;
    return leerDocumentoXml(parte, resultado);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::string avisoOmitidos(const ResultadoDocx& r) {
  std::string omitidos;
  if (r.tablasOmitidas) omitidos += "tablas";
  if (r.tablasOmitidas && r.imagenesOmitidas) omitidos += ", ";
  if (r.imagenesOmitidas) omitidos += "imágenes o formas";
  // Damage comes first because the other notice promises that the rest was imported correctly.
  if (r.danado) {
    std::string s = "El archivo está dañado: solo se pudo leer una parte del documento.";
    if (!omitidos.empty()) s += " De esa parte, Brimo no importó: " + omitidos + ".";
    return s;
  }
  if (omitidos.empty()) return std::string();
  return "Este documento contiene elementos que Brimo no importó: " + omitidos +
         ". El resto del documento se importó correctamente.";
}

}  // namespace importacion
