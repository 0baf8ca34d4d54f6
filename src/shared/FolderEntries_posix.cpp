#include "shared/FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>


#include <QFile>

namespace {

bool LeadsToFolder(int folderFd, const char *name)
{
    struct stat st {};
    return fstatat(folderFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool IsDotEntry(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

std::vector<TFolderEntry> ReadFolderEntries(const QString &folder)
{
    std::vector<TFolderEntry> entries;
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr)
        return entries;
    const int fd = dirfd(dir);
    while (const dirent *e = readdir(dir)) {
        if (IsDotEntry(e->d_name))
            continue;
        bool isFolder = false;
        switch (e->d_type) {
        case DT_DIR:
            isFolder = true;
            break;
        case DT_LNK:
        case DT_UNKNOWN:
            isFolder = LeadsToFolder(fd, e->d_name);
            break;
        default:
            break;
        }
        entries.push_back(TFolderEntry{QFile::decodeName(e->d_name), isFolder});
    }
    closedir(dir);
    return entries;
}
