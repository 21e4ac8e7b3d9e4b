#include "joblist/DropFiles.h"

#include "core/Logging.h"
#include "core/PathHelpers.h"
#include "joblist/FolderSearch.h"
#include "joblist/FolderWalk.h"
#include "joblist/JobListModel.h"
#include "platform/Failure.h"
#include "platform/FileAttributes.h"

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

// Every accessible file of one folder of the walk, as the folder add takes them.
QStringList FolderRows(const QString& folder) {
    QStringList rows;
    for (const QString& name : ListMatchingFiles(folder, QStringLiteral("*.*"))) {
        if (name.startsWith(QLatin1Char('~')))
            continue;
        const QString path = folder + NativeSeparator() + name;
        if (!IsAccessibleFile(path))
            continue;
        const std::optional<FileAttributes> attributes = AttributesOf(path);
        if (attributes && *attributes != kHiddenArchiveFile)
            rows.append(CollapseBackslashes(path));
    }
    return rows;
}

} // namespace

QStringList DroppedFilePaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    return paths;
}

void ListView1_OLEDragDrop(JobListModel& jobs, Dialogs& dialogs, const QStringList& paths) {
    for (const QString& path : paths) {
        if (!IsDroppedFolder(path)) {
            jobs.AddJob(path);
            continue;
        }
        QStringList folders{path + NativeSeparator()};
        GetSubDirectories2016(folders, true, dialogs);
        for (const QString& entry : folders)
            jobs.AddJobs(FolderRows(entry.chopped(1)));
    }
}
