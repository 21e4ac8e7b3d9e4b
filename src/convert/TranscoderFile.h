#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QTemporaryDir;

// The transcoder executable that one conversion run starts. It is never run unchecked: a
// file already at TranscoderPath() is used only when it is a regular file of the current
// user, not writable by group or others, executable by its owner and holding exactly the
// embedded bytes; otherwise it is replaced. When it cannot be replaced, or the temporary
// folder itself is open to other users, the run gets a fresh private folder of its own.
// Every file written here is created anew (never through an existing name or link) with
// owner-only permissions.
class TranscoderFile {
public:
    TranscoderFile();
    ~TranscoderFile();
    TranscoderFile(const TranscoderFile&) = delete;
    TranscoderFile& operator=(const TranscoderFile&) = delete;

    // Makes a checked transcoder ready. Throws a failure when no place could take it.
    void prepare(const QByteArray& bytes);

    // The file to start; empty before prepare().
    QString path() const { return path_; }

    // True while the file lies in the temporary folder and the cache folder has not been
    // tried yet: where a start from the temporary folder is refused (a folder mounted
    // without the right to execute), the run may move once.
    bool canMoveToCacheFolder() const;
    // Writes the transcoder into a fresh private folder under the user's cache folder and
    // removes the copy in the temporary folder. Throws when it cannot.
    void moveToCacheFolder();

    // Deletes the file and the private folder, if any; failures are ignored.
    void remove();

    // The folder under which the cache-folder copies are made.
    static QString CacheFolder();

private:
    void usePrivateFolder(const QString& parent);
    void dropPrivateFolder();

    QByteArray bytes_;
    QString path_;
    std::unique_ptr<QTemporaryDir> privateFolder_;
    bool triedCacheFolder_ = false;
};

// True when the path names a regular file (not a link) of the current user, executable by
// its owner, not writable by group or others, whose content equals the bytes.
bool IsTrustedTranscoder(const QString& path, const QByteArray& bytes);

// True when files in the folder cannot be swapped by other users: the folder is owned by
// the current user or the superuser, and when group or others may write to it, it has the
// sticky bit.
bool IsSafeFolder(const QString& folder);
