#include "AppFixture.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

TSettingsFile::TSettingsFile()
{
    Set(u"Options/Frame key"_s, u"0123456789ABCDEF"_s);
    Set(u"Directories/Archives"_s, fDir.filePath(u"archiwum"_s));
}

TParamsEnvironment TSettingsFile::Env() const
{
    const QString path = fDir.filePath(u"settings.ini"_s);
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
    char name[256] = {};
    if (openpty(&fMaster, &fSlave, name, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        return;
    }
    termios raw{};
    tcgetattr(fMaster, &raw);
    cfmakeraw(&raw);
    tcsetattr(fMaster, TCSANOW, &raw);
    fcntl(fMaster, F_SETFL, fcntl(fMaster, F_GETFL) | O_NONBLOCK);
    fName = QString::fromLocal8Bit(name);
}

TPseudoTerminal::~TPseudoTerminal()
{
    if (fSlave >= 0)
        ::close(fSlave);
    if (fMaster >= 0)
        ::close(fMaster);
}

void TPseudoTerminal::Write(const QByteArray &bytes) const
{
    ASSERT_EQ(::write(fMaster, bytes.constData(), size_t(bytes.size())), bytes.size());
}

QByteArray TPseudoTerminal::Read(int count) const
{
    QByteArray got;
    const bool arrived = QTest::qWaitFor([&] {
        char buffer[256];
        const ssize_t n = ::read(fMaster, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, n);
        return got.size() >= count;
    });
    EXPECT_TRUE(arrived) << "only " << got.size() << " of " << count << " bytes came";
    return got;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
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
