/*
 * Keeps a list of the sample folder's files in a setting and loads it back into the job list.
 * RecordSampleFiles lists the folder, joins the full paths with "|" and stores them scrambled
 * under Snapshot. AddSampleFiles unscrambles that text and splits it again. The click handler runs
 * AddSampleFiles as a ProtectedSteps step labelled LoadSamples.
 */
#include "samples/SampleFiles.h"

#include "core/JobRows.h"
#include "core/LocationLabels.h"
#include "core/PathHelpers.h"
#include "core/ProtectedSteps.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "samples/Scramble.h"
#include "search/FolderSearch.h"

#include <QLoggingCategory>
#include <QUrl>

namespace {

constexpr QChar kListSeparator = u'|';

Q_LOGGING_CATEGORY(lcSamples, "quillmere.samples")

} // namespace

QString SampleFolder(const QString& programFolder) {
    return programFolder + QStringLiteral("/Samples");
}

void RecordSampleFiles(const QString& programFolder) {
    const QString folder = SampleFolder(programFolder);
    QStringList paths;
    for (const QString& name : ListMatchingFiles(folder, QStringLiteral("*.*"))) {
        if (!name.contains(kListSeparator))
            paths.append(folder + QLatin1Char('/') + name);
    }
    SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::Snapshot,
                ScrambleText(paths.join(kListSeparator), kSampleKey));
}

void AddSampleFiles(JobRows& jobs, Dialogs& dialogs, const QString& programFolder) {
    const QString stored =
        GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Snapshot, QString());
    // An empty setting is never unscrambled.
    if (!stored.isEmpty()) {
        const QString list = UnscrambleText(stored, kSampleKey);
        // SkipEmptyParts drops the one empty part that an empty joined list would give.
        for (const QString& path : list.split(kListSeparator, Qt::SkipEmptyParts)) {
            // Files removed since recording are dropped, and a path already listed, or repeated in
            // the list, is added once.
            if (FileExists(path) && !jobs.JobListContains(path))
                jobs.AddJob(path);
        }
    }
    if (dialogs.askYesNo(kOpenSampleFolderQuestion)) {
        const QUrl folder = QUrl::fromLocalFile(SampleFolder(programFolder) + QLatin1Char('/'));
        // The user is not told when the folder cannot be shown.
        if (!dialogs.openUrl(folder))
            qCWarning(lcSamples) << "Nothing could be started to show" << folder.toLocalFile();
    }
}

void PushButton8_Click(JobRows& jobs, Dialogs& dialogs, const QString& programFolder) {
    ProtectedSteps steps(dialogs, LocationLabel::LoadSamples);
    steps.run(100, [&] { AddSampleFiles(jobs, dialogs, programFolder); });
}
