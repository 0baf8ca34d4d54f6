#pragma once

#include <QByteArray>
#include <QString>

namespace TestSupport {

// Writes bytes to a file, creating its folders; fails the calling test on error.
void WriteFile(const QString &path, const QByteArray &bytes);
QByteArray ReadFile(const QString &path);

} // namespace TestSupport
