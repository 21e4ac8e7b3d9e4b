#pragma once

#include "platform/FileIdentity.h"

#include <QSet>
#include <QString>

// Throws a failure that says why, without opening anything, unless the path names a regular
// file (links followed): a missing file, a folder, a named pipe or a device are never handed
// to the transcoder, which would wait for ever on a pipe.
void CheckSourceFile(const QString& path);

// The files that the rows of one run have written, so that no row writes over an earlier
// row's result.
class WrittenFiles {
public:
    // The path for a row's result: outputPath itself, unless it names a file that this run
    // has already written (by this path or through a link); then "NAME (2).mp3",
    // "NAME (3).mp3" ... beside it, the first that names no file of this run. Files that
    // were there before the run do not count, so the same list gives the same names.
    QString freePath(const QString& outputPath) const;
    void add(const FileIdentity& file) { written_.insert(file); }

private:
    QSet<FileIdentity> written_;
};

// A row's result on its way to the output path. The transcoder writes into a new hidden file
// that this creates exclusively beside the file that the output path names (a link at the
// output path is followed, and stays); the name ends in ".mp3", so that the transcoder still
// chooses MP3. Only a finished result is renamed over the output path: an older file there
// stays as it was until then, and a row that fails leaves nothing behind.
class OutputFile {
public:
    // Checks the output path and creates the temporary file. Throws a failure that says why
    // when the output path exists and is not a regular file (a folder, a named pipe, a
    // device), is write-protected, or its folder takes no new file.
    explicit OutputFile(const QString& outputPath);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where the transcoder writes.
    const QString& temporaryPath() const { return temporaryPath_; }

    // Puts the result in place: throws a failure that says why unless the temporary file is
    // a non-empty regular file that can be renamed over the output path. Returns the
    // identity of the file now at the output path.
    FileIdentity commit();

    // Removes the temporary file, unless commit() has put it in place.
    void discard();

private:
    QString target_;
    QString temporaryPath_;
    int fd_ = -1;
};
