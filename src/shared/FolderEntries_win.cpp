/*
 * On Windows, TOpenFolder keeps only the path, and Entries lists it with QDirIterator, hidden and
 * system entries included. isDir follows links, so a link to a folder counts as a folder. A
 * missing folder gives no entries.
 */
#include "shared/FolderEntries.h"

#include <QDir>
#include <QDirIterator>

#include "shared/ProjectUtils.h"

TOpenFolder::TOpenFolder(const QString &path) : fPath(EnsureTrailingChar(path, QDir::separator())) {}

TOpenFolder::TOpenFolder(const TOpenFolder &parent, const QString &name) : fPath(parent.fPath + name + QDir::separator())
{
}

TOpenFolder::~TOpenFolder() = default;

std::vector<TFolderEntry> TOpenFolder::Entries()
{
    // FindFirstFile gives each entry's attributes with its name, so the iterator costs no more.
    std::vector<TFolderEntry> entries;
    QDirIterator it(fPath, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        entries.push_back(TFolderEntry{it.fileName(), it.fileInfo().isDir()});
    }
    return entries;
}
