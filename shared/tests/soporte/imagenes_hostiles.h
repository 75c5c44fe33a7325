#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace prueba {

// Pictures whose headers are fine and whose pixels cannot be drawn, made here rather than
// committed: each one has fooled a loader that read only the header.

// A JPEG of 64 × 48 whose first Huffman table claims three one-bit codes: the markers and the
// header read well, the decoder gives up when it builds the table.
inline QByteArray jpegConHuffmanImposible() {
  QImage imagen(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) imagen.setPixel(x, y, qRgb(x * 4, y * 5, (x ^ y) * 3));
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  imagen.save(&b, "JPEG");
  const int dht = bytes.indexOf(QByteArray("\xFF\xC4", 2));
  if (dht < 0) return QByteArray();
  // Marker, length, class/id, then the 16 counts: the same total, in a code space that overflows.
  char* cuentas = bytes.data() + dht + 5;
  int total = 0;
  for (int i = 0; i < 16; ++i) total += uint8_t(cuentas[i]);
  for (int i = 0; i < 16; ++i) cuentas[i] = 0;
  cuentas[0] = char(total >= 3 ? 3 : total);
  cuentas[1] = char(total - uint8_t(cuentas[0]));
  return bytes;
}

// A PNG of 64 × 48 noise cut in the middle of its pixel data.
inline QByteArray pngCortado() {
  QImage imagen(64, 48, QImage::Format_ARGB32);
  uint32_t x = 12345;
  for (int f = 0; f < 48; ++f)
    for (int c = 0; c < 64; ++c) imagen.setPixel(c, f, (x = x * 1103515245u + 12345u));
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  imagen.save(&b, "PNG");
  bytes.truncate(bytes.size() / 2);
  return bytes;
}

// A 35-byte GIF: one pixel of colour `tono` on a logical screen of ancho × alto, which the decoder
// allocates whole.
inline QByteArray gifConPantalla(uint16_t ancho, uint16_t alto, uint8_t tono = 0) {
  const uint8_t b[] = {'G', 'I', 'F', '8', '9', 'a', uint8_t(ancho), uint8_t(ancho >> 8), uint8_t(alto),
                       uint8_t(alto >> 8), 0x80, 0, 0,
                       // Two colours.
                       tono, 0, uint8_t(255 - tono), 0, 0, 0,
                       // One 1 × 1 image at the origin, LZW: clear, 0, end.
                       0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
  return QByteArray(reinterpret_cast<const char*>(b), int(sizeof b));
}

// Each of them as a file in `carpeta`, with a FIFO named as a picture first; empty paths when one
// cannot be made.
struct ImagenesHostiles {
  QString tuberia, huffman, cortado, pantalla;
};
inline ImagenesHostiles escribirImagenesHostiles(const QString& carpeta) {
  auto escribir = [&](const char* nombre, const QByteArray& bytes) {
    const QString ruta = QDir(carpeta).filePath(nombre);
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? ruta : QString();
  };
  ImagenesHostiles h;
  h.tuberia = QDir(carpeta).filePath("tuberia.png");
  if (mkfifo(QFile::encodeName(h.tuberia).constData(), 0600) != 0) h.tuberia.clear();
  h.huffman = escribir("huffman.jpg", jpegConHuffmanImposible());
  h.cortado = escribir("cortado.png", pngCortado());
  h.pantalla = escribir("pantalla.gif", gifConPantalla(65535, 65535));
  return h;
}

}  // namespace prueba
