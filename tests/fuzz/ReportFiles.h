#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder for the fuzzed files of the report targets, laid out as a medium folder.
class TReportFiles
{
public:
    TReportFiles();
    // Writes bytes into the medium folder under the relative name; returns the full path.
    QString Write(const QString &relative, const QByteArray &bytes);
    QString Medium() const { return fMedium; }

private:
    QTemporaryDir fRoot;
    QString fMedium;
};
