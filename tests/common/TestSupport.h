#pragma once

#include <QByteArray>
#include <QString>

namespace TestSupport {

// Writes bytes to a file, creating its folders; fails the calling test on error.
void WriteFile(const QString &path, const QByteArray &bytes);
QByteArray ReadFile(const QString &path);

// What may stand where the archive expects a regular file: each once hung a command for ever (a
// pipe), spun or grew without end (a link to a device), or took all memory (a huge file).
enum class THostileShape { Pipe, DeviceLink, Huge, Folder, DanglingLink };
// Puts the shape at path, where nothing stands yet (a Huge file is sparse, of hugeSize bytes);
// false when this system cannot make it.
bool MakeHostileShape(THostileShape shape, const QString &path, qint64 hugeSize);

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
