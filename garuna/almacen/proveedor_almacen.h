#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <vector>

namespace nucleo {
class Presentacion;
}

namespace almacen {

struct InfoPresentacion {
  QString ruta;                  // ruta absoluta del archivo
  QString nombre;                // nombre sin la última extensión
  int cantidadDiapositivas = 0;  // 0 cuando no se sabe o no se pudo leer
  QDateTime modificacion;
  QImage miniatura;              // nula cuando no hay
};

// A source of presentations.
class ProveedorAlmacen {
public:
  virtual ~ProveedorAlmacen() = default;
  virtual QString origen() const = 0;
  virtual bool hayPresentaciones() = 0;
  virtual std::vector<InfoPresentacion> listar() = 0;
  // Codes of nucleo::Serializador::cargar: 0, 1 or 2.
  virtual int cargar(const QString& ruta, nucleo::Presentacion& destino) = 0;
};

}  // namespace almacen
