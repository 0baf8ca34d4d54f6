#pragma once

#include <QString>

// The archiver writes and deletes only below its archive folder, and never through a symbolic
// link: the archiver makes no links, so a link found in the tree was put there by someone else
// and may point anywhere. The archive folder itself may be a link: that is where its owner chose
// to keep the archive.

// A medium folder (a folder right below the archive folder) that is a link to a folder: an
// operator may keep the current medium on another disk that way. Writes and single-file deletes
// may pass through that one link when the caller allows it; no link below it is ever followed.
enum class TMediumLink { Refused, Followed };

// True when path lies below root and neither a folder between them nor the entry itself is a
// symbolic link (or a junction), the medium folder's own link to a folder aside when medium is
// Followed. Parts that do not exist yet pass: the archiver creates them.
bool LiesInsideArchive(const QString &root, const QString &path, TMediumLink medium = TMediumLink::Refused);
// Throws TAppError naming the path unless LiesInsideArchive.
void RequireInsideArchive(const QString &root, const QString &path, TMediumLink medium = TMediumLink::Refused);

// Deletes one file of the archive; an entry that is a link is removed as the link itself. Throws
// TAppError when the folder holding it is not inside the archive; false when nothing could be
// removed (an entry that is not there included).
bool RemoveArchiveFile(const QString &root, const QString &path, TMediumLink medium = TMediumLink::Refused);

// Deletes the folder path with everything in it, never following a link: links met inside are
// removed as links. Throws TAppError when path is not inside the archive (a folder that is itself
// a link included), so nothing is emptied through it; false when something could not be removed.
bool RemoveArchiveTree(const QString &root, const QString &path);
