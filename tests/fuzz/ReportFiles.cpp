/*
 * Makes a folder laid out as a medium under a temporary root and writes fuzzed bytes into it by
 * relative name, creating any parent folders the name needs; any failure ends the run through
 * FuzzSupport::Fail.
 */
#include "ReportFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "FuzzSupport.h"

using namespace Qt::Literals::StringLiterals;

TReportFiles::TReportFiles()
{
    FuzzSupport::EnsureApplication();
    if (!fRoot.isValid())
        FuzzSupport::Fail(u"no temporary folder"_s);
    fMedium = fRoot.filePath(u"ABC_12345678.007"_s) + u'/';
}

QString TReportFiles::Write(const QString &relative, const QByteArray &bytes)
{
    const QString path = fMedium + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        FuzzSupport::Fail(u"cannot write "_s + path);
    return path;
}
