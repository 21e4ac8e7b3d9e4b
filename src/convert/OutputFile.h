#pragma once

#include "platform/Failure.h"
#include "platform/FileIdentity.h"
#include "platform/FolderHandle.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <sys/stat.h>

// The files that the rows of one run have written, each with the source it was made from,
// so that no row writes over an earlier row's result of another source.
class WrittenFiles {
public:
    // The source that this run wrote the file from; nothing when the run did not write it.
    std::optional<FileIdentity> sourceOf(const FileIdentity& file) const {
        const auto found = written_.constFind(file);
        return found == written_.cend() ? std::nullopt : std::optional<FileIdentity>(*found);
    }
    void add(const FileIdentity& file, const FileIdentity& source) {
        written_.insert(file, source);
    }

private:
    QHash<FileIdentity, FileIdentity> written_;
};

// Whether a file is the source of a row still to come in the run.
using LaterSource = std::function<bool(const FileIdentity&)>;

// What the transcoder left in a row's output file.
struct OutputState {
    // The file made for the transcoder, as it is now; nothing when it is gone.
    std::optional<struct stat> file;
    // True while its name still leads to that file (nobody replaced or removed it).
    bool stillNamed = false;
};

// How a name is taken without replacing what is there: renameat2 with RENAME_NOREPLACE, or,
// on a file system without it, a new hard link (which fails where the name is taken) and
// the old name removed.
enum class NoReplace { Rename, LinkThenUnlink };

// Renames from (in fromFolder) to to (in toFolder) unless to exists, whatever it is, links
// included. 0, or the errno. With NoReplace::Rename a file system that lacks the flag gets
// the link and unlink.
int RenameWithoutReplacing(int fromFolder, const QByteArray& from, int toFolder,
                           const QByteArray& to, NoReplace how = NoReplace::Rename);

// The numbered name "BASE (N).mp3" of an output name "BASE.mp3", with as many whole
// characters of BASE as fit in the file-name limit.
QByteArray NumberedName(const QByteArray& name, int number);

// A row's result on its way to the output path. The output folder is reached once, one
// name at a time under the link rule (FolderHandle), and held open: the hidden file is
// created in it exclusively, checked, renamed and removed only relative to it, so that no
// file outside the folder reached at the row's start changes, whatever is renamed or linked
// meanwhile. The transcoder gets the hidden file open. Only a finished result is put in
// place: an older file there stays as it was until then, and a row that fails leaves
// nothing behind.
//
// What the result replaces is decided at the rename, by file identity: the file that was at
// the output name when the row began, as long as that very file is still there. A name that
// holds another file by then (made meanwhile by another window or program), a file this run
// wrote from another source, and the source of a row still to come are never replaced: the
// result takes the first free numbered name "NAME (2).mp3", "NAME (3).mp3" ... beside it. A
// numbered name is the program's own invention: it is only ever created, never put over an
// existing file, whoever made that.
class OutputFile {
public:
    // Reaches the output folder and creates the hidden file. Throws a failure that says why
    // when a link on the way is refused, the output names the source itself (the transcoder
    // would write over its own input), exists and is not a regular file (a folder, a named
    // pipe, a device), is write-protected, or its folder takes no new file.
    OutputFile(const QString& outputPath, const FileIdentity& source, const WrittenFiles& written,
               const LaterSource& laterSource);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The open hidden file, for the transcoder to inherit and write.
    int descriptor() const { return fd_; }
    // The folder the result goes into, where it is now, for messages.
    QString folderShown() const { return place_.folder.currentPath(); }

    OutputState state() const;

    // Puts the result in place under the output name, or under the first free numbered
    // name. Throws a failure that says why when it cannot, or when the output folder was
    // moved away from its path during the row. Returns the identity of the file now in
    // place.
    FileIdentity commit();

    // Removes the hidden file, wherever its folder is now, unless commit() has put it in
    // place or somebody else's file has taken its name.
    void discard();

private:
    void createHiddenFile();
    void keepAttributesOf(const struct stat& existing);
    void checkFolderStillThere() const;
    bool putInPlace();
    bool replaceEarlierFile();
    bool takeFreeName();
    void putUnderFreeNumber();
    // Whether the name in the held folder leads to the file made for the transcoder.
    bool holdsResult(const QByteArray& name) const;
    // Throws unless the name, just taken by a rename of the hidden name, holds the result.
    void checkTaken(const QByteArray& name);
    Failure replacedOrRemoved() const;
    QString shown(const QByteArray& name) const;

    QString outputPath_;
    // The output path's own folder, and its identity when the row began.
    QByteArray chosenFolder_;
    FileIdentity chosenIdentity_;
    // Where the hidden file is and the result goes; numbered names go beside name_.
    FolderPlace place_;
    // The file at name_ when the row began; nothing when there was none.
    std::optional<FileIdentity> before_;
    bool numbered_ = false;
    QByteArray hiddenName_;
    int fd_ = -1;
};
