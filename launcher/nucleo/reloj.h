#pragma once

#include <QDateTime>

#include <functional>

namespace velmora {

// Every "now" of the core comes from here, so the session rules can be tested against a clock
// the test drives.
QDateTime ahoraLocal();

// An empty function restores the system clock.
void fijarReloj(std::function<QDateTime()> fuente);

}  // namespace velmora
