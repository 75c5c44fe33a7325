#pragma once

// The main of the benchmarks that open windows.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

// The application lives on main's stack: a static one was destroyed in the exit handlers, after
// the platform plugin it needs, and the program crashed on its way out. Nothing of the real home
// is used: autosave copies and locks go to a throw-away folder.
inline int correrConVentanas(int argc, char** argv) {
  QTemporaryDir casa;
  for (const char* v : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
    setenv(v, casa.path().toUtf8().constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
