#pragma once

class QApplication;

// Loads Qt's Spanish "qtbase" catalogue from the first folder that has it: the program's folder
// plus "/shared/translations", then "/../shared/translations", then Qt's own. Silent when none has it.
void cargarTraduccionesQt(QApplication& app);
