#pragma once

#include <vector>

#include <QString>

// One entry of a folder as the archive walks see it.
struct TFolderEntry
{
    QString Name;
    bool IsFolder = false;   // a folder or a link to one; anything else (a file, a link to a file
                             // or to nothing, a pipe, a device) is not
};

// A folder held open for its entries and for opening its sub-folders by name. A walk over a month
// opens its thirty day folders from it: by the whole path, the kernel looked up every folder of
// the path again for each of them.
class TOpenFolder
{
public:
    // A folder that does not exist or cannot be read is held as one without entries.
    explicit TOpenFolder(const QString &path);
    // The sub-folder name of parent (by name, as parent's entries give it).
    TOpenFolder(const TOpenFolder &parent, const QString &name);
    ~TOpenFolder();
    TOpenFolder(const TOpenFolder &) = delete;
    TOpenFolder &operator=(const TOpenFolder &) = delete;

    // The entries except "." and "..", hidden ones included, in the order the file system gives
    // them; read once. On POSIX the entry's type comes with its name, so only links (and file
    // systems that give no type) cost a look at what they lead to.
    std::vector<TFolderEntry> Entries();

private:
    QString fPath;   // with a trailing separator
    int fFd = -1;    // Linux: the folder, open
};

// The entries of folder, as TOpenFolder(folder).Entries() gives them.
inline std::vector<TFolderEntry> ReadFolderEntries(const QString &folder)
{
    return TOpenFolder(folder).Entries();
}
