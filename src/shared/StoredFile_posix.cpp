#include "shared/StoredFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>

#include "shared/AppError.h"
#include "shared/TextReader.h"

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsAcceptable(const struct stat &st, qint64 maxBytes)
{
    return S_ISREG(st.st_mode) && st.st_size <= maxBytes;
}

} // namespace

TStoredFile::TStoredFile(const QString &path, qint64 maxBytes) : fPath(path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Looked at before opening, so that a pipe or a device (a serial line raises its control
    // lines when opened) is never opened at all; O_NONBLOCK keeps an open from waiting should
    // the name become a pipe meanwhile, and what was opened is looked at again.
    if (::stat(name.constData(), &st) == 0 && IsAcceptable(st, maxBytes)) {
        fFd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fFd >= 0 && ::fstat(fFd, &st) == 0 && IsAcceptable(st, maxBytes)) {
            fSize = st.st_size;
            return;
        }
    }
    if (fFd >= 0)
        ::close(fFd);
    fFd = -1;
    // Whatever stood in the way is named by the one open rule, which throws for it; should the
    // file have become readable meanwhile, that open is the one used.
    auto file = std::make_unique<QFile>(path);
    OpenStoredFile(*file, maxBytes);
    fFd = ::dup(file->handle());
    fSize = file->size();
    if (fFd < 0)
        throw TAppError(u"Nie można otworzyć pliku %1: brak zasobów systemu (pamięci lub uchwytów plików)."_s
                            .arg(QDir::toNativeSeparators(path)));
}

TStoredFile::~TStoredFile()
{
    if (fFd >= 0)
        ::close(fFd);
}

qint64 TStoredFile::ReadAt(qint64 offset, char *into, qint64 n)
{
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fFd, into + got, static_cast<size_t>(n - got), static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            ThrowReadError(errno == ENOMEM ? u"brak zasobów systemu (pamięci lub uchwytów plików)"_s
                                           : u"błąd odczytu z dysku"_s);
        if (r == 0)
            break;
        got += r;
    }
    return got;
}
