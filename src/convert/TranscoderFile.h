#pragma once

#include "convert/AbandonedFolders.h"
#include "convert/ProcessRunner.h"
#include "convert/TemporaryFolder.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The transcoder executable that one conversion run starts. Each run writes it into a new
// private folder of its own (owner only, "quillmere-" and six random characters) in the
// temporary folder, runs it from there and removes the folder at the end of the run. No
// file that the run did not create is ever run, replaced or deleted, so two runs, of two
// windows or two builds, never disturb each other. The run writes a marker file into its
// folder first and holds a lock on the folder while it lives; a folder whose run has gone
// without removing it (a program killed during a run) is removed by a later run once nothing
// holds that lock.
class TranscoderFile {
public:
    TranscoderFile() = default;
    ~TranscoderFile();
    TranscoderFile(const TranscoderFile&) = delete;
    TranscoderFile& operator=(const TranscoderFile&) = delete;

    // Makes the transcoder ready in a private folder in the temporary folder, or in the
    // cache folder when the temporary folder is missing, refuses the folder or is open to
    // other users. Throws a failure that says why when no place could take it.
    void prepare(const QByteArray& bytes);

    // The file to start; empty before prepare() and after remove().
    QString path() const { return path_; }

    // Starts the transcoder through start, which gets the file to start. Where the
    // temporary folder refuses to start it (a folder mounted without the right to execute),
    // the transcoder moves once to a private folder under the user's cache folder and starts
    // again from there. Throws a failure that says why when the cache folder cannot take it.
    RunOutcome run(const std::function<RunOutcome(const QString& program)>& start);

    // Deletes the file, the marker and the private folder and gives up the lock; failures are
    // logged.
    void remove();

    // The folder under which the cache-folder copies are made.
    static QString CacheFolder();

private:
    bool canMoveToCacheFolder() const;
    void moveToCacheFolder();
    void usePrivateFolder(const QString& parent);

    QByteArray bytes_;
    QString folder_;
    QString path_;
    // The open private folder, locked while this run uses it; -1 without one.
    int lock_ = -1;
    bool triedCacheFolder_ = false;
};
