#include "joblist/AddFolder.h"

#include "core/LocationLabels.h"
#include "core/PathHelpers.h"
#include "core/ProtectedSteps.h"
#include "core/Settings.h"
#include "core/SharedTexts.h"
#include "joblist/FolderWalk.h"
#include "joblist/JobListModel.h"
#include "joblist/RowRule.h"
#include "joblist/WalkSearch.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/WindowPointer.h"

namespace {

// The matching files of one folder of the walk that become rows, in the search's order.
QStringList FolderRows(ProtectedSteps& steps, const QString& folder, WalkSearch& search,
                       PeriodicEventPump& pump) {
    QStringList rows;
    const QStringList names = steps.value(
        124, [&] { return search.take(folder); }, QStringList());
    const RowRule rule = RowRule::Reported(steps);
    for (const QString& name : names) {
        pump.doEventsWhenDue();
        if (std::optional<QString> row = rule.rowFor(folder, name))
            rows.append(std::move(*row));
    }
    return rows;
}

} // namespace

void PushButton3_Click(JobListModel& jobs, Dialogs& dialogs, WindowPointer& pointer,
                       QString& lastFolder) {
    ProtectedSteps steps(dialogs, LocationLabel::AddFolder);
    const auto setting = [](const QString& key, const QString& defaultValue) {
        return GetSetting(kSettingsApplication, kSettingsSection, key, defaultValue);
    };
    const auto save = [](const QString& key, const QString& value) {
        SaveSetting(kSettingsApplication, kSettingsSection, key, value);
    };

    // Reading the extension and showing the prompt are one step: a store that cannot be read
    // leaves the answer empty, and the click ends without a prompt.
    const QString answer = steps.value(
        100,
        [&] {
            return dialogs.prompt(kExtensionPromptText,
                                  setting(SettingKey::Extension, QStringLiteral("flv")));
        },
        QString());
    if (steps.testOrEnter(100, [&] { return !answer.isEmpty(); }))
        steps.run(100, [&] { save(SettingKey::Extension, answer); });
    if (steps.testOrSkip(102, [&] { return answer.isEmpty(); }))
        return;
    steps.run(104, [&] { save(SettingKey::Extension, answer); });

    steps.run(106, [&] { lastFolder = setting(SettingKey::LastFolder, QString()); });
    const QString chosen = steps.value(
        106, [&] { return dialogs.chooseFolder(kFolderDialogTitle, lastFolder); }, QString());
    if (steps.testOrSkip(108, [&] { return chosen.isEmpty(); }))
        return;
    steps.run(333, [&] { lastFolder = chosen; });
    steps.run(334, [&] { save(SettingKey::LastFolder, lastFolder); });

    steps.run(114, [&] { pointer.set(WindowPointer::Busy); });
    QStringList folders;
    steps.run(116, [&] { folders = QStringList{chosen + NativeSeparator()}; });
    // The files are searched while the walk reads each folder, so no folder is read twice.
    WalkSearch search(QStringLiteral("*.") + answer);
    steps.run(118, [&] { GetSubDirectories2016(folders, true, dialogs, &search.handler()); });

    // The window keeps reacting while the files of a big tree are added.
    PeriodicEventPump pump;
    for (const QString& entry : folders) {
        pump.doEventsWhenDue();
        const QString folder = steps.value(
            122, [&] { return entry.chopped(1); }, QString());
        // One insertion per folder keeps a tree of many files cheap for the list.
        const QStringList rows = FolderRows(steps, folder, search, pump);
        steps.run(134, [&] { jobs.AddJobs(rows); });
    }
    steps.run(138, [&] { pointer.set(WindowPointer::Default); });
}
