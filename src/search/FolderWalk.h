#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Dialogs;
struct dirent;

// Receives what the walk reads while it lists each folder, so that a caller can search the
// folder's files without reading the folder a second time. entry is called for every entry
// of the folder that is not a subfolder ("." and ".." left out), with the open folder's
// descriptor; listed is called when the folder's listing has ended, with complete false when
// it stopped part-way. folder is the folder's entry in the folder list (ending in '/').
struct FolderEntryHandler {
    std::function<void(const QString& folder, int folderFd, const dirent& entry)> entry;
    std::function<void(const QString& folder, bool complete)> listed;
};

// True when the name holds a character that the folder walk refuses: a control character
// (codes below 32 and 127 to 159) or U+FFFD, the character that stands in for one a name
// cannot hold. A literal "?" is a legal name character here and passes; an empty name is not
// bad. (A name whose bytes are not UTF-8 never gets this far: the walk leaves it out.)
bool HasBadNameCharacter(const QString& name);

// The folder walk. folders holds folder paths, each ending in '/'. On return it holds its
// entries, less those whose listing was refused (permission denied, path not found) or whose
// real folder was already walked, followed by every folder below them that the walk accepts,
// in level order: all subfolders of the first level in natural order of their names, grouped
// by parent in the order of the parents, then the next level, and so on. With recurse false
// only the first level below the entries is added.
//
// Every real folder (device and inode) is walked at most once, so a symbolic link back to an
// ancestor or a loop of links ends. Subfolders whose names are too long, hold a bad character,
// or are "." or ".." are left out with everything below them, and so are those whose names
// are not UTF-8 (with a log line naming their bytes). The window handles its pending
// events once per folder looked up, per subfolder seen and per folder collected. Failures
// outside a folder's listing are reported through dialogs with the walk's location label.
// The handler, when given, is told of every folder's entries as they are read.
void GetSubDirectories2016(QStringList& folders, bool recurse, Dialogs& dialogs,
                           const FolderEntryHandler* handler = nullptr);
