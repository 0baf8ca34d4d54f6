/*
 * Applies a program's start-up identity to Qt and keeps the message-box title in a process-wide
 * slot. An empty stored title makes ApplicationTitle fall back to the application name that
 * SetupProgram set.
 */
#include "shared/ui/ProgramSetup.h"

#include <QGuiApplication>

#include "shared/ui/QtPolish.h"

namespace {

QString &Title()
{
    static QString title;
    return title;
}

} // namespace

void SetupProgram(const TProgramSetup &setup)
{
    QCoreApplication::setApplicationName(setup.Name);
    QGuiApplication::setDesktopFileName(setup.DesktopFile);
    SetApplicationTitle(setup.Title);
    InstallQtPolish();
    InstallOwnPolish();
}

void SetApplicationTitle(const QString &title)
{
    Title() = title;
}

QString ApplicationTitle()
{
    return Title().isEmpty() ? QCoreApplication::applicationName() : Title();
}
