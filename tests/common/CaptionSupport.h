#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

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

} // namespace TestSupport
