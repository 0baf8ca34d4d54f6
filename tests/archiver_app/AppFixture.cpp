/*
 * Provides test helpers for the archiver. TSettingsFile is a temporary INI settings file, read and
 * written through a fresh QSettings on each call. TPseudoTerminal is a serial line whose far end
 * the program under test opens. TMessageLog answers every box with a fixed button and records it,
 * but only while it lives, because it holds a TMsg::TOverride.
 */
#include "AppFixture.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

TSettingsFile::TSettingsFile()
{
    Set(u"Options/Frame key"_s, u"0123456789ABCDEF"_s);
    Set(u"Directories/Archives"_s, fDir.filePath(u"archiwum"_s));
}

TParamsEnvironment TSettingsFile::Env() const
{
    const QString path = fDir.filePath(u"settings.ini"_s);
    // Each request for settings opens a new QSettings on the same file, so values written through
    // Set after Env was taken are still seen.
    return {[path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); }, nullptr, fDir.path()};
}

void TSettingsFile::Set(const QString &key, const QVariant &value) const
{
    QSettings settings(fDir.filePath(u"settings.ini"_s), QSettings::IniFormat);
    settings.setValue(key, value);
}

void TSettingsFile::Remove(const QString &key) const
{
    QSettings settings(fDir.filePath(u"settings.ini"_s), QSettings::IniFormat);
    settings.remove(key);
}

QVariant TSettingsFile::Stored(const QString &key) const
{
    QSettings settings(fDir.filePath(u"settings.ini"_s), QSettings::IniFormat);
    return settings.value(key);
}

TPseudoTerminal::TPseudoTerminal()
{
    // On Windows a COM pair whose bytes do not reach QSerialPort still serves a test that only opens
    // the port; a test that exchanges bytes skips by PELVARO_NEED_LINE(Failure()).
#ifndef Q_OS_WIN
    if (!fLine.Failure().isEmpty())
        ADD_FAILURE() << fLine.Failure().toStdString();
#endif
}

void TPseudoTerminal::Write(const QByteArray &bytes) const
{
    ASSERT_TRUE(fLine.Write(bytes));
}

QByteArray TPseudoTerminal::Read(int count) const
{
    QByteArray got;
    // Bytes are gathered across polls until count have arrived or qWaitFor times out. On timeout
    // the short result is returned and the test is marked failed, not stopped.
    const bool arrived = QTest::qWaitFor([&] {
        got += fLine.ReadSome(0);
        return got.size() >= count;
    });
    EXPECT_TRUE(arrived) << "only " << got.size() << " of " << count << " bytes came";
    return got;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    // Each int is truncated to one byte, so Bytes({0x1B, 255}) gives two bytes.
    for (const int v : values)
        bytes.append(char(v));
    return bytes;
}

TMessageLog::TMessageLog(QMessageBox::StandardButton answer)
    : fOverride([this, answer](TMsgKind kind, const QString &text, QMessageBox::StandardButtons) {
          Entries.append({kind, text});
          return answer;
      })
{
}

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
