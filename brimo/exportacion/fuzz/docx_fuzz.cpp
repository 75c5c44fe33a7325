// Whatever text, fonts and table spans a document holds, the export must give a well-formed part
// whose table rows fill the grid exactly, and the import must read the package back.
#include <QXmlStreamReader>
#include <cstddef>
#include <cstdint>
#include <string>

#include "exportacion/docx.h"
#include "importacion/docx.h"
#include "importacion/zip.h"
#include "nucleo/documento.h"

namespace {

// Turns the fuzzer's bytes into values, front to back; once they run out byte() yields 0 and
// texto() an empty string, so a short input still builds a whole document.
struct Entrada {
  const uint8_t* p;
  size_t n;
  uint8_t byte() { return n ? (--n, *p++) : 0; }
  std::string texto() {
    // The length byte is taken before the comparison and min holds n by reference, so the limit is
    // what remains after that byte: with 5 bytes left and a length of 200, l is 4.
    const size_t l = std::min<size_t>(byte(), n);
    std::string s(reinterpret_cast<const char*>(p), l);
    p += l;
    n -= l;
    return s;
  }
};

// A trap rather than assert, so the check also holds in builds with NDEBUG.
void verificar(bool c) {
  if (!c) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
  Entrada e{datos, tam};
  nucleo::Documento doc;
  auto& nodos = doc.secciones[0].nodos;
  nodos.clear();
  size_t parrafosEsperados = 0;
  while (e.n && nodos.size() < 16) {
    const uint8_t tipo = e.byte();
    if (tipo & 1) {
      const int filas = 1 + (e.byte() & 3), columnas = 1 + (e.byte() & 3);
      nucleo::NodoTabla t = nucleo::tablaNueva(filas, columnas, float(e.byte()));
      for (auto& fila : t.celdas)
        for (auto& c : fila) {
          const uint8_t b = e.byte();
          // Spans run from 0 to 7 on a table of at most 4 by 4, so they may be zero or pass the
          // edge. 0x35 gives a covered cell of 2 rows and 3 columns.
          c.cubierta = b & 1;
          c.filasAbarcadas = (b >> 1) & 7;
          c.columnasAbarcadas = (b >> 4) & 7;
          c.parrafo.fragmentos[0].texto = e.texto();
        }
      // Leaves a ragged last row, or an empty one when the table has a single column.
      if (e.byte() & 1 && !t.celdas.empty()) t.celdas.back().pop_back();
      nodos.push_back(std::move(t));
      ++parrafosEsperados;  // the empty paragraph after a table
    } else {
      nucleo::Parrafo p;
      p.alineacion = nucleo::AlineacionParrafo(e.byte() % 6);
      for (int k = e.byte() & 3; k >= 0; --k) {
        nucleo::Fragmento f;
        f.texto = e.texto();
        f.formato.fuente = e.texto();
        f.formato.tamano = float(e.byte()) / 2.0f;
        f.formato.posicion = e.byte() % 4;
        p.fragmentos.push_back(std::move(f));
      }
      nodos.push_back(std::move(p));
      ++parrafosEsperados;
    }
  }
  const std::string paquete = exportacion::paqueteDocx(doc);
  std::string parte;
  verificar(importacion::extraerDeZipMemoria(reinterpret_cast<const uint8_t*>(paquete.data()), paquete.size(),
                                             "word/document.xml", parte));

  QXmlStreamReader xml(QByteArray::fromStdString(parte));
  int columnasGrid = 0, columnasFila = 0;
  bool enTabla = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == u"tbl") enTabla = true, columnasGrid = 0;
      else if (xml.name() == u"gridCol") ++columnasGrid;
      else if (xml.name() == u"tr") columnasFila = 0;
      else if (xml.name() == u"tc") ++columnasFila;
      else if (xml.name() == u"gridSpan") columnasFila += xml.attributes().value("w:val").toInt() - 1;
    } else if (xml.isEndElement() && xml.name() == u"tr") {
      verificar(enTabla && columnasFila == columnasGrid);
    }
  }
  verificar(!xml.hasError());

  importacion::ResultadoDocx r;
  verificar(importacion::leerDocumentoXml(parte, r));
  // A document left without nodes still has to read back as one block.
  verificar(r.bloques.size() == std::max<size_t>(1, parrafosEsperados));
  return 0;
}
