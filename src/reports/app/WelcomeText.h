#pragma once

#include <QString>

// What the main window says while no screen is open: where to start, or, when the reports folder
// holds no medium yet (a first start) or cannot be read, why the reports are empty and that the
// folder is chosen in "Ustawienia". defaultFolder is the folder used while none is stored.
QString WelcomeText(const QString &reportsFolder, const QString &defaultFolder);
