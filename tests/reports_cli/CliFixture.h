#pragma once

#include <ostream>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sample-archive/SampleArchive.h"
#include "shared/Clock.h"

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline std::ostream &operator<<(std::ostream &os, const QString &text) { return os << text.toStdString(); }

struct TCliRun
{
    int Status = -1;
    QString Out;
    QString Err;
    QStringList OutLines() const { return Out.split(u'\n', Qt::SkipEmptyParts); }
};

// A small generated archive of one printer with a closed medium 1 and an open medium 2, and a
// settings file that names it as the reports folder and holds its frame key.
class CliTest : public ::testing::Test
{
protected:
    static constexpr auto FrameKey = "CliTestFrameKey1";

    void SetUp() override;

    // Runs lumeno-cli in-process with the fixture's settings.
    TCliRun Run(const QStringList &args) const;
    void WriteSettings(const QString &reportsDir, const QByteArray &frameKey) const;

    const TSampleMedium &Medium(int number) const { return fArchive.Media.at(number - 1); }
    QString Device() const { return fArchive.Media.first().UniqueNumber; }
    QString Root() const { return fDir.filePath(QStringLiteral("archive")); }
    QString Path(const QString &name) const { return fDir.filePath(name); }

    QTemporaryDir fDir;
    TSampleArchive fArchive;
    TFixedClock fClock{QDateTime(QDate(2024, 6, 3), QTime(10, 0))};
    bool fShowProgress = false;   // as when stderr is a terminal
};
