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

// The entries of folder except "." and "..", hidden ones included, in the order the file system
// gives them. A folder that does not exist or cannot be read gives none. The walks over a medium
// list thousands of date folders: on POSIX the entry's type comes with its name, so only links
// (and file systems that give no type) cost a look at what they lead to.
std::vector<TFolderEntry> ReadFolderEntries(const QString &folder);
