#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QTranslator>

#include "shared/ui/ProgramSetup.h"

namespace TestSupport {

// True when an application display name is set: the window system then appends it to every window
// caption. An unset display name follows the application name, which is how this tells the two apart.
inline bool DisplayNameSet()
{
    const QString name = QCoreApplication::applicationName();
    const QString probe = QStringLiteral("próbna nazwa");
    QCoreApplication::setApplicationName(probe);
    const bool set = QGuiApplication::applicationDisplayName() != probe;
    QCoreApplication::setApplicationName(name);
    return set;
}

// Undoes SetupProgram for the tests that follow: the application name as it was, no title of its
// own and Qt's texts in English again.
inline void UndoProgramSetup(const QString &applicationName)
{
    QCoreApplication::setApplicationName(applicationName);
    SetApplicationTitle({});
    for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

} // namespace TestSupport
