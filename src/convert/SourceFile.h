#pragma once

#include "convert/OutputFile.h"

#include <QString>

// A row's source, opened once and checked there: the transcoder is handed this very open
// file, so a file swapped in under the same name between the check and the read is never
// read, and a named pipe never makes a run wait.
class SourceFile {
public:
    // Opens the path without blocking, one name at a time under the link rule
    // (FolderHandle), and throws a failure that says why unless what it opened is a regular
    // file: a missing file, a folder, a named pipe, a device and another user's link in a
    // folder that others can write to are never handed to the transcoder.
    explicit SourceFile(const QString& path);
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // The open file, for the transcoder to inherit.
    int descriptor() const { return fd_; }
    // The file that was opened and checked.
    FileIdentity identity() const { return identity_; }

private:
    int fd_ = -1;
    FileIdentity identity_;
};
