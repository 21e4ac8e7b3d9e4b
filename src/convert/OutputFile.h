#pragma once

#include "platform/FileIdentity.h"

#include <QSet>
#include <QString>
#include <optional>
#include <sys/stat.h>

// The files that the rows of one run have written, so that no row writes over an earlier
// row's result.
class WrittenFiles {
public:
    bool contains(const FileIdentity& file) const { return written_.contains(file); }
    void add(const FileIdentity& file) { written_.insert(file); }

private:
    QSet<FileIdentity> written_;
};

// What the transcoder left in a row's output file.
struct OutputState {
    // The file made for the transcoder, as it is now; nothing when it is gone.
    std::optional<struct stat> file;
    // True while its name still leads to that file (nobody replaced or removed it).
    bool stillNamed = false;
};

// A row's result on its way to the output path. The transcoder writes into a new hidden
// file that this creates exclusively beside the file that the output path names, and gets
// it as an open file, so that no name is opened twice. Only a finished result is renamed
// over the output path: an older file there stays as it was until then, and a row that fails
// leaves nothing behind.
//
// Where the output path names a file that this run has already written, the result is named
// "NAME (2).mp3", "NAME (3).mp3" ... beside it instead. A numbered name is the program's own
// invention: it is only ever created, never put over an existing file, whoever made that.
//
// A symbolic link at the output path is followed only where the system would follow it in
// a shared folder: the link is the user's, or its owner also owns the folder, or nobody else
// may write into the folder. A link that another user may have planted fails the row.
class OutputFile {
public:
    // Checks the output path and creates the hidden file. Throws a failure that says why
    // when the output path is a link that is not followed, names the source itself (the
    // transcoder would write over its own input), exists and is not a regular file (a
    // folder, a named pipe, a device), is write-protected, or its folder takes no new file.
    OutputFile(const QString& outputPath, const FileIdentity& source, const WrittenFiles& written);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The open hidden file, for the transcoder to inherit and write.
    int descriptor() const { return fd_; }
    // The hidden file's path, while it exists.
    const QString& temporaryPath() const { return temporaryPath_; }
    // The file that the result replaces, or the name the numbers are made from.
    const QString& target() const { return target_; }

    OutputState state() const;

    // Puts the result in place under the output path, or under the first free numbered
    // name. Throws a failure that says why when it cannot. Returns the identity of the file
    // now in place.
    FileIdentity commit();

    // Removes the hidden file, unless commit() has put it in place or somebody else's file
    // has taken its name.
    void discard();

private:
    void createHiddenFile(const QString& folder);
    void putInPlace();
    void putUnderFreeNumber();

    QString target_;
    bool numbered_ = false;
    QString temporaryPath_;
    int fd_ = -1;
};
