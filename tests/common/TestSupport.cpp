#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace TestSupport {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool MakeHostileShape(THostileShape shape, const QString &path, qint64 hugeSize)
{
    switch (shape) {
    case THostileShape::Pipe:
#ifndef Q_OS_WIN
        return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#else
        return false;
#endif
    case THostileShape::DeviceLink:
        return QFile::exists(QStringLiteral("/dev/zero")) && QFile::link(QStringLiteral("/dev/zero"), path);
    case THostileShape::Huge: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(hugeSize);
    }
    case THostileShape::Folder:
        return QDir().mkpath(path);
    case THostileShape::DanglingLink:
        return QFile::link(path + QStringLiteral(".gone"), path);
    }
    return false;
}

} // namespace TestSupport
