/*
 * Writes the transcoder's bytes into a locked private folder and starts it from there, falling
 * back once to a folder under the cache location. prepare tries the temporary folder and then the
 * cache folder. run starts once more after a permission-denied start. usePrivateFolder does the
 * folder work, and remove releases the folder and its lock. bytes_ is kept so that a move can
 * write the same bytes again.
 */
#include "convert/TranscoderFile.h"

#include "convert/PrivateFolder.h"
#include "core/Logging.h"
#include "platform/Failure.h"

#include <QStandardPaths>
#include <unistd.h>

TranscoderFile::~TranscoderFile() {
    remove();
}

QString TranscoderFile::CacheFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Qt gives an empty location when it knows none, and usePrivateFolder turns that into a
    // failure.
    return base.isEmpty() ? QString() : base + QStringLiteral("/quillmere");
}

void TranscoderFile::prepare(const QByteArray& bytes) {
    if (bytes.isEmpty())
        throw Failure(FailureNumber::FileNotFound, QStringLiteral("The transcoder is empty"));
    // An earlier folder is released before the new attempt.
    remove();
    bytes_ = bytes;
    triedCacheFolder_ = false;
    const QString temp = TemporaryFolder();
    QString refused;
    if (IsSafeFolder(temp)) {
        try {
            usePrivateFolder(temp);
            return;
        } catch (const Failure& failure) {
            refused = failure.description();
            qCWarning(lcConvert).noquote()
                << "No private folder in" << temp << "-" << refused << "(trying the cache folder)";
        }
    } else {
        refused =
            QStringLiteral("the temporary folder %1 is missing or open to other users").arg(temp);
    }
    // It is set before the attempt, so run never tries to move a second time.
    triedCacheFolder_ = true;
    try {
        usePrivateFolder(CacheFolder());
    } catch (const Failure& failure) {
        // The cache failure's number is kept, and the text carries both reasons.
        throw Failure(failure.number(),
                      QStringLiteral("No folder can hold the transcoder: %1; and %2")
                          .arg(refused, failure.description()));
    }
}

bool TranscoderFile::canMoveToCacheFolder() const {
    return !path_.isEmpty() && !triedCacheFolder_;
}

void TranscoderFile::moveToCacheFolder() {
    triedCacheFolder_ = true;
    usePrivateFolder(CacheFolder());
}

RunOutcome TranscoderFile::run(const std::function<RunOutcome(const QString& program)>& start) {
    RunOutcome outcome = start(path_);
    // Only the exit code that StartFailureCode gives for PermissionDenied leads to a move; any
    // other outcome is returned as it is.
    if (outcome.exitCode != StartFailureCode(FailureNumber::PermissionDenied) ||
        !canMoveToCacheFolder())
        return outcome;
    // The old path is copied because moveToCacheFolder replaces path_.
    const QString refused = path_;
    try {
        moveToCacheFolder();
    } catch (const Failure& failure) {
        throw Failure(failure.number(),
                      QStringLiteral("The transcoder %1 cannot be started (%2), and the cache "
                                     "folder cannot take it: %3")
                          .arg(refused, outcome.outputTail, failure.description()));
    }
    return start(path_);
}

void TranscoderFile::remove() {
    // With lock_ at -1 there is nothing to release, so a second call does nothing.
    if (lock_ < 0)
        return;
    RemovePrivateFolder(lock_, folder_);
    ::close(lock_);
    lock_ = -1;
    folder_.clear();
    path_.clear();
}

void TranscoderFile::usePrivateFolder(const QString& parent) {
    if (parent.isEmpty())
        throw Failure(FailureNumber::PathNotFound,
                      QStringLiteral("there is no cache folder for the transcoder"));
    MakeSafeFolder(parent);
    RemoveAbandonedFolders(parent);
    // The new folder is made before the old one is released, so a failure here leaves the current
    // folder in use.
    const OpenPrivateFolder made = MakePrivateFolder(parent, bytes_);
    remove();
    lock_ = made.fd;
    folder_ = made.path;
    path_ = made.path + QLatin1Char('/') + TranscoderFileName();
}
