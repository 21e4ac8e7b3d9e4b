#pragma once

#include "convert/ProcessRunner.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The folder where conversion runs put their transcoder: the folder named by TEMP when it is
// set, else the system's temporary folder.
QString TemporaryFolder();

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

// Removes the private folders in parent that earlier runs left behind and that no run holds
// any more. Only a folder that is provably a run's is touched: its exact name as made by
// mkdtemp, the user's, owner-only, not a link, with the run's marker inside; and only the
// files that a run writes there are removed, by name. A folder that holds anything else,
// folders of runs under way, and everything else in parent are left alone.
void RemoveAbandonedFolders(const QString& parent);

// True when files in the folder cannot be swapped by other users: the folder is owned by
// the current user or the superuser, and when group or others may write to it, it has the
// sticky bit.
bool IsSafeFolder(const QString& folder);
