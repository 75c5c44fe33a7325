#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

namespace velmora {

enum class ModoSesion { Ombrasal = 0, Standalone = 1 };

struct Integrante {
  QString id;
  QString nombre;
  QString color;
};

// The one work session of this computer, kept in "sesion.json" of the data folder.
class Sesion : public QObject {
  Q_OBJECT

public:
  ModoSesion modo = ModoSesion::Standalone;
  QString token;  // memory only: never written, never read back
  QString grupo;
  QList<Integrante> integrantes;
  QDateTime inicio;
  QDateTime ultimaActividad;
  int duracionEstimadaMin = 0;
  mutable QDateTime ultimoGuardado;  // last successful save of this object; not stored

  // Chosen on the first call and remembered for the life of the process.
  static QString dirDatos();
  static QString rutaArchivo();

  static Sesion* iniciar(ModoSesion modo, const QString& token, const QString& grupo,
                         const QList<Integrante>& integrantes, int duracionEstimadaMin, QObject* parent);
  static Sesion* cargar(QObject* parent);
  static void cerrar();
  static bool evaluarReglas(const QDateTime& inicio, const QDateTime& ultimaActividad, int duracionEstimadaMin,
                            const QDateTime& ahora);
  static bool equipoDeOmbrasal();

  // Judges the stored file, not this object's fields.
  bool esValida() const;
  bool guardar() const;
  void registrarActividad();

private:
  explicit Sesion(QObject* parent) : QObject(parent) {}
};

// The choice behind dirDatos(), made afresh: "ProgramData" plus "/Zorvani" when it can be
// created and written, else the per-user generic data folder plus "/Zorvani".
QString elegirDirDatos();

}  // namespace velmora
