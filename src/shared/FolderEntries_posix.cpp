/*
 * Reads a folder's entries on POSIX systems and tells which of them lead to folders. On Linux,
 * TOpenFolder holds a descriptor, opens sub-folders relative to the parent with openat and reads
 * entries with the getdents64 system call into a stack buffer. Elsewhere it opens the path with
 * opendir on each call. Both routes hand each raw name and type to AddEntry, which drops "." and
 * "..", resolves links and unknown types with fstatat and decodes the name.
 */
#include "shared/FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>

#include <QDir>
#include <QFile>

#include "shared/ProjectUtils.h"

#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace {

bool LeadsToFolder(int folderFd, const char *name)
{
    struct stat st {};
    // With flags 0, fstatat follows links: a link to a folder counts as a folder, and a dangling
    // link fails the call and counts as none.
    return fstatat(folderFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool IsDotEntry(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void AddEntry(std::vector<TFolderEntry> &entries, int folderFd, const char *name, unsigned char type)
{
    if (IsDotEntry(name))
        return;
    bool isFolder = false;
    switch (type) {
    case DT_DIR:
        isFolder = true;
        break;
    case DT_LNK:
    case DT_UNKNOWN:
        isFolder = LeadsToFolder(folderFd, name);
        break;
    default:
        break;
    }
    entries.push_back(TFolderEntry{QFile::decodeName(name), isFolder});
}

#ifdef __linux__
// The kernel's record of one entry, as getdents64 gives it.
struct TKernelEntry
{
    ino64_t Inode;
    off64_t Next;
    unsigned short Length;
    unsigned char Type;
    char Name[1];
};
constexpr size_t EntryBufferBytes = 16 * 1024;
constexpr int FolderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

} // namespace

TOpenFolder::TOpenFolder(const QString &path) : fPath(EnsureTrailingChar(path, QDir::separator()))
{
#ifdef __linux__
    fFd = ::open(QFile::encodeName(fPath).constData(), FolderOpenFlags);
#endif
}

TOpenFolder::TOpenFolder(const TOpenFolder &parent, const QString &name) : fPath(parent.fPath + name + QDir::separator())
{
#ifdef __linux__
    // When the parent could not be opened, the child keeps -1 and its Entries gives none.
    if (parent.fFd >= 0)
        fFd = ::openat(parent.fFd, QFile::encodeName(name).constData(), FolderOpenFlags);
#endif
}

TOpenFolder::~TOpenFolder()
{
    if (fFd >= 0)
        ::close(fFd);
}

std::vector<TFolderEntry> TOpenFolder::Entries()
{
    std::vector<TFolderEntry> entries;
#ifdef __linux__
    // The entries straight from the kernel: opendir would add a look at the folder and a buffer
    // per folder, which thousands of date folders pay for.
    if (fFd < 0)
        return entries;
    alignas(TKernelEntry) char buffer[EntryBufferBytes];
    for (;;) {
        const long got = syscall(SYS_getdents64, fFd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        // Records vary in length, and Length covers each whole record, so adding it reaches the
        // next one. A result of 0 means the end and a negative one an error; both end the walk.
        for (long at = 0; at < got;) {
            const auto *e = reinterpret_cast<const TKernelEntry *>(buffer + at);
            AddEntry(entries, fFd, e->Name, e->Type);
            at += e->Length;
        }
    }
#else
    DIR *dir = opendir(QFile::encodeName(fPath).constData());
    if (dir == nullptr)
        return entries;
    while (const dirent *e = readdir(dir))
        AddEntry(entries, dirfd(dir), e->d_name, e->d_type);
    closedir(dir);
#endif
    return entries;
}
