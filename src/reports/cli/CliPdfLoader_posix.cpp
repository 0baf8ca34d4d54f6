/*
 * Reads the program's path from the /proc/self/exe link and returns its folder, or empty.
 */
#include "reports/cli/CliPdfLoader.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

QString ProgramFolder()
{
    const QString program = QFile::symLinkTarget(u"/proc/self/exe"_s);
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}
