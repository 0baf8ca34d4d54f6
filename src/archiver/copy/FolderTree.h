#pragma once

#include <functional>

#include <QString>

// Folder-tree work of the copy dialogs, done with Qt file operations. Symbolic links are handled
// as files and never followed into folders.

// Called after each file with the files handled so far and the total; false stops the work.
using TTreeProgress = std::function<bool(qint64 done, qint64 total)>;

struct TTreeSize
{
    qint64 Files = 0;
    qint64 Bytes = 0;
};

// Sizes shown to the user are in megabytes of 1,048,576 bytes.
constexpr double BytesPerMegabyte = 1048576.0;
// "12.50": bytes in megabytes with two decimals, for messages.
QString MegabytesText(qint64 bytes);

// Files (hidden ones too) and their bytes under folder; zero when it does not exist.
TTreeSize MeasureTree(const QString &folder);

// Deletes every file of folder (a write-protected one is made writable and deleted again), then
// every subfolder the same way, removing each emptied subfolder; folder itself stays.
// Throws TAppError naming a subfolder that cannot be removed.
void EmptyFolder(const QString &folder);

// Copies the tree under source into target (created with its parents): existing files are
// replaced, missing folders made, each file flushed to the medium before the next. False, with a
// Polish reason in error, when something could not be copied or progress asked to stop.
bool CopyTree(const QString &source, const QString &target, QString &error,
              const TTreeProgress &progress = {});

// Deletes folder with everything in it; false, with a Polish reason, when anything stays.
bool RemoveTree(const QString &folder, QString &error, const TTreeProgress &progress = {});
