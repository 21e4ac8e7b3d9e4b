#include "joblist/DropFiles.h"

#include "core/Logging.h"
#include "core/PathHelpers.h"
#include "joblist/JobListModel.h"
#include "platform/EventPump.h"
#include "platform/Failure.h"
#include "platform/FileAttributes.h"
#include "platform/FileNames.h"
#include "search/FolderWalk.h"
#include "search/RowRule.h"
#include "search/WalkSearch.h"

#include <QMimeData>
#include <QUrl>
#include <optional>

namespace {

// The drop reports nothing of its own: a path whose attributes cannot be read counts as
// having none.
std::optional<FileAttributes> AttributesOf(const QString& path) {
    try {
        return GetAttr(path);
    } catch (const Failure& failure) {
        qCWarning(lcJobList).noquote()
            << "The drop reads no attributes of" << path << "-" << failure.description();
        return std::nullopt;
    }
}

bool IsDroppedFolder(const QString& path) {
    const std::optional<FileAttributes> attributes = AttributesOf(path);
    return attributes && attributes->testFlag(FileAttribute::Folder);
}

// The local path of a dropped address, or nothing when there is none or when its bytes are
// not a valid file name: the decoded text would name a different file than the one dropped.
std::optional<QString> DroppedPath(const QUrl& url) {
    if (!url.isLocalFile())
        return std::nullopt;
    QString decoded;
    const QByteArray native =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!DecodeFileName(native, decoded)) {
        qCWarning(lcJobList).noquote()
            << "The drop leaves out a name that is not UTF-8 -" << url.toString(QUrl::FullyEncoded);
        return std::nullopt;
    }
    QString path = url.toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// Every file of the dropped folder's tree that the row rule takes, folder by folder in level
// order. The walk lets the window handle its events as it goes, and so does the adding.
void AddDroppedFolder(JobListModel& jobs, Dialogs& dialogs, const QString& path,
                      PeriodicEventPump& pump) {
    QStringList folders{path + NativeSeparator()};
    // The files are searched while the walk reads each folder, so no folder is read twice.
    WalkSearch search(QStringLiteral("*.*"));
    GetSubDirectories2016(folders, true, dialogs, &search.handler());
    const RowRule rule = RowRule::Quiet();
    for (const QString& entry : folders) {
        pump.doEventsWhenDue();
        const QString folder = entry.chopped(1);
        QStringList rows;
        for (const QString& name : search.take(folder)) {
            pump.doEventsWhenDue();
            if (std::optional<QString> row = rule.rowFor(folder, name))
                rows.append(std::move(*row));
        }
        // One insertion per folder keeps a tree of many files cheap for the list.
        jobs.AddJobs(rows);
    }
}

} // namespace

QStringList DroppedFilePaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (std::optional<QString> path = DroppedPath(url))
            paths.append(std::move(*path));
    return paths;
}

void ListView1_OLEDragDrop(JobListModel& jobs, Dialogs& dialogs, const QStringList& paths) {
    // A drop of many files, or of big folders, keeps the window reacting.
    PeriodicEventPump pump;
    for (const QString& path : paths) {
        pump.doEventsWhenDue();
        if (IsDroppedFolder(path))
            AddDroppedFolder(jobs, dialogs, path, pump);
        else
            jobs.AddJob(path);
    }
}
