#pragma once

#include <QList>
#include <QWidget>

#include "nucleo/perfiles_locales.h"

class QListWidget;

namespace velmora {

// The offline profiles of this computer: pick one, or create one by name.
class VistaPerfiles : public QWidget {
  Q_OBJECT

public:
  explicit VistaPerfiles(QWidget* parent = nullptr);

  void refrescar();
  void elegirFila(int fila);
  void crearPerfil();

  QListWidget* lista() const { return lista_; }
  const QList<Perfil>& perfiles() const { return perfiles_; }

signals:
  void perfilElegido(const velmora::Perfil& perfil);

private:
  QListWidget* lista_;
  QList<Perfil> perfiles_;
};

}  // namespace velmora
