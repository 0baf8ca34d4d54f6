#pragma once

#include <QStringList>

class QMessageBox;
class QTranslator;

// Folders that may hold Qt's own translations: Qt's translations folder, then "translations" beside
// the program (where a Windows installation puts them).
QStringList QtTranslationFolders();

// Loads Qt's Polish texts (qtbase_pl) from the first folder that holds them and installs them in
// the application, so that Qt's own dialogs, buttons and context menus read in Polish. Returns the
// translator (owned by the application) or nullptr when no folder holds a readable file; the
// program then goes on with the explicit Polish button texts of PolishStandardButtons.
QTranslator *InstallQtPolish(const QStringList &folders = QtTranslationFolders());

// Installs our own Polish for the texts of Qt's print dialog that Qt's Polish lacks ("Double Sided
// Printing", "Long side binding"...). Installed after Qt's, it is asked first. Owned by the application.
QTranslator *InstallOwnPolish();

// Gives every standard button of the box that still reads in English (no Polish translation of
// Qt's texts was found) its Polish text.
void PolishStandardButtons(QMessageBox &box);
