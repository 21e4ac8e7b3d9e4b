#pragma once

#include <QFlags>
#include <QString>

// File attribute bits as the program tests them. On this platform: folder when the path,
// links followed, is a folder; archive when it is a regular file; reparse point when the
// path itself is a symbolic link; hidden when the name begins with "."; read-only when the
// owner may not write. System is never set.
enum class FileAttribute : int {
    ReadOnly = 1,
    Hidden = 2,
    System = 4,
    Folder = 16,
    Archive = 32,
    ReparsePoint = 1024,
};
Q_DECLARE_FLAGS(FileAttributes, FileAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(FileAttributes)

// What a hidden regular file reads, exactly: the folder add and the drop leave such a
// file out.
inline constexpr FileAttributes kHiddenArchiveFile = FileAttribute::Hidden | FileAttribute::Archive;

// Never true on Linux: the rules that test the system bit, gathered here. GetAttr never sets
// System, so no folder or link reads as a hidden system one, and the folder walk, which
// refuses those, walks every folder that passes its other tests.
inline constexpr FileAttributes kHiddenSystemFolder =
    FileAttribute::Hidden | FileAttribute::System | FileAttribute::Folder;
inline constexpr bool IsHiddenSystemFolder(FileAttributes attributes) {
    return attributes == kHiddenSystemFolder ||
           attributes == (kHiddenSystemFolder | FileAttribute::ReparsePoint);
}

struct FilePlace;

// The attributes of a path. Throws the file-not-found failure (53) when nothing is there.
FileAttributes GetAttr(const QString& path);
// The same for a place (a name looked up relative to its open folder); path names it in the
// failure.
FileAttributes GetAttr(const FilePlace& place, const QString& path);
