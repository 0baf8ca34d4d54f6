// Runs a fuzz target over the files and folders named on the command line (an ordinary build's
// regression check of the seed corpus and of every crash kept in it).
#include <cstdio>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "FuzzSupport.h"

int main(int argc, char **argv)
{
    FuzzSupport::EnsureApplication();
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        // Absolute: the link targets work in a folder of their own.
        const QString arg = QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        } else {
            files << arg;
        }
    }
    files.sort();
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
    std::printf("%lld inputs replayed\n", static_cast<long long>(files.size()));
    return files.isEmpty() ? 1 : 0;
}
