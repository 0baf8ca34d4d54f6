#pragma once

#include <QString>

// What a GUI program tells the desktop and Qt about itself at start.
struct TProgramSetup
{
    QString Name;          // the application name: settings, window class, instance lock
    QString DesktopFile;   // the desktop entry that names and pictures the program (without .desktop)
    QString Title;         // the application title; the name when empty
};

// Names the program, ties its windows to its desktop entry and loads Qt's Polish texts (a missing
// translation leaves Polish button texts in our message boxes). No application display name is
// set: the window system would append it to every caption, so each window reads exactly as it
// sets its own title.
void SetupProgram(const TProgramSetup &setup);

// The application title: the caption of the program's message boxes. The reports program keeps it
// equal to its main window's caption.
void SetApplicationTitle(const QString &title);
QString ApplicationTitle();
