#pragma once

#include <QByteArray>
#include <QString>

namespace TestSupport {

// Writes bytes to a file, creating its folders; fails the calling test on error.
void WriteFile(const QString &path, const QByteArray &bytes);
QByteArray ReadFile(const QString &path);

#ifdef PELVARO_BIN_DIR
// A program of this build, by its path below the build folder. PELVARO_PROGRAMS_DIR names another
// build folder to take the programs from: the sanitizer checks run ThreadSanitizer-built programs
// under tests built otherwise, as clang's ThreadSanitizer cannot follow a test that starts them.
inline QString ProgramPath(const QString &relative)
{
    QString dir = qEnvironmentVariable("PELVARO_PROGRAMS_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(PELVARO_BIN_DIR);
    return dir + u'/' + relative;
}
#endif

} // namespace TestSupport
