#include "shared/FolderEntries.h"

#include <QDir>
#include <QDirIterator>

std::vector<TFolderEntry> ReadFolderEntries(const QString &folder)
{
    // FindFirstFile gives each entry's attributes with its name, so the iterator costs no more.
    std::vector<TFolderEntry> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        entries.push_back(TFolderEntry{it.fileName(), it.fileInfo().isDir()});
    }
    return entries;
}
