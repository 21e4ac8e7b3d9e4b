#pragma once

#include "platform/FileIdentity.h"
#include "platform/FileStatus.h"

#include <QByteArray>
#include <QString>
#include <dirent.h>
#include <memory>
#include <optional>

// Reading folders through the system's own calls: a folder's identity, a parent folder kept
// open so that its subfolders are looked up by their names alone, and a folder's entries as
// readdir gives them.

// The identity of the folder at the place (links followed), or nothing when the place names
// no folder.
std::optional<FileIdentity> FindFolder(const FilePlace& place);

// The identity of the folder at the place (links followed). Throws a failure for the path
// folder when the place names nothing or no folder.
FileIdentity LookUpFolder(const FilePlace& place, const QString& folder);

// A parent folder kept open. Looking a name up in an open folder costs one step, where a
// whole path is looked up one folder at a time; callers that look up many names in the same
// parent, one parent after another, open each parent once.
class OpenParentFolder {
public:
    OpenParentFolder() = default;
    OpenParentFolder(const OpenParentFolder&) = delete;
    OpenParentFolder& operator=(const OpenParentFolder&) = delete;
    ~OpenParentFolder() { close(); }

    // Where to look up name in the folder parent (whose whole path is path): the name in the
    // open parent, or path itself when the parent cannot be opened (the whole path then gives
    // the answer, or the failure, itself). Opens parent unless it is the one already open.
    FilePlace placeOf(const QString& parent, const QByteArray& name, const QString& path);

private:
    void close();

    QString path_;
    int fd_ = -1;
};

// A folder open for reading its entries.
class FolderReader {
public:
    // Opens the folder at the place; throws a failure for the path folder when it cannot.
    FolderReader(const FilePlace& place, const QString& folder);

    // The next entry, "." and ".." left out; nullptr at the end of the listing or when
    // reading failed, and error() then tells which.
    const dirent* next();

    // 0 when the listing has ended, else the errno of the read that failed.
    int error() const { return error_; }

    // True when the entry is a folder, links followed. The entry's kind comes from readdir;
    // only links and entries of unknown kind need a look-up.
    bool isFolder(const dirent& entry) const;

    // The descriptor of the open folder, for looking up its entries.
    int fd() const { return ::dirfd(dir_.get()); }

private:
    struct Closer {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    std::unique_ptr<DIR, Closer> dir_;
    int error_ = 0;
};
