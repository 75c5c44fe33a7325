#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

#include "almacen/proveedor_almacen.h"

namespace almacen {

// The presentations kept in one local folder (by default Documents + "/Garuna"), newest first, with
// thumbnails cached as PNG files in the folder ".miniaturas" inside it. The thumbnail is drawn by an
// injected function, so the store does not depend on the renderer.
class AlmacenLocal : public ProveedorAlmacen {
public:
  using GeneradorMiniatura = std::function<QImage(const nucleo::Presentacion&, int ancho)>;

  AlmacenLocal(GeneradorMiniatura generador, QString carpeta);
  ~AlmacenLocal() override;

  QString origen() const override;
  bool hayPresentaciones() override;
  std::vector<InfoPresentacion> listar() override;
  int cargar(const QString& ruta, nucleo::Presentacion& destino) override;

  // Loads the file and draws its thumbnail 240 px wide; `diapositivas` gets the slide count (0 when
  // the file does not load).
  QImage generarMiniatura(const QString& ruta, int& diapositivas);

  QString carpeta;
  GeneradorMiniatura generadorMiniatura;
};

}  // namespace almacen
