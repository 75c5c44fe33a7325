#pragma once

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <vector>

// A photo-like JPEG for the benchmarks: a diagonal gradient whose hues follow `semilla`, with
// `manchas` small squares over it.
inline std::vector<uint8_t> fotoJpeg(int ancho, int alto, int semilla, int manchas = 0) {
  QImage img(ancho, alto, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, ancho, alto);
  g.setColorAt(0, QColor::fromHsv((semilla * 47) % 360, 200, 230));
  g.setColorAt(1, QColor::fromHsv((semilla * 47 + 150) % 360, 170, 100));
  p.fillRect(img.rect(), g);
  for (int i = 0; i < manchas; ++i) p.fillRect((i * 97) % ancho, (i * 61) % alto, 40, 40, QColor(i % 255, 90, 200));
  p.end();
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "JPEG", 90);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
