#include "joblist/AddFolder.h"

#include "core/LocationLabels.h"
#include "core/PathHelpers.h"
#include "core/ProtectedSteps.h"
#include "core/Settings.h"
#include "core/SharedTexts.h"
#include "joblist/JobListModel.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "search/FolderWalk.h"
#include "search/RowRule.h"
#include "search/WalkSearch.h"
#include "widgets/WindowPointer.h"

namespace {

// The click's steps, by the numbers that its error reports show. A number that names more
// than one step is said so: the reports have always named those steps alike.
namespace Step {
constexpr int Prompt = 100;
// Testing the answer and its first write are reported as the prompt is.
constexpr int FirstStoreOfTheAnswer = Prompt;
constexpr int EndWithoutAnswer = 102;
constexpr int StoreTheAnswer = 104;
constexpr int ReadLastFolder = 106;
// The folder dialog is reported as the read of the folder it starts in.
constexpr int ChooseFolder = ReadLastFolder;
constexpr int EndWithoutFolder = 108;
constexpr int RememberFolder = 333;
constexpr int StoreLastFolder = 334;
constexpr int BusyPointer = 114;
constexpr int FirstFolder = 116;
constexpr int Walk = 118;
constexpr int FolderOfTheWalk = 122;
constexpr int FilesOfTheFolder = 124;
// The row rule's steps (RowRule.cpp) run between these, at 128 to 134: its attribute test
// and the insertion of the folder's rows are both reported at 134.
constexpr int AddRows = 134;
constexpr int DefaultPointer = 138;
} // namespace Step

// The matching files of one folder of the walk that become rows, in the search's order.
QStringList FolderRows(ProtectedSteps& steps, const QString& folder, WalkSearch& search,
                       PeriodicEventPump& pump) {
    QStringList rows;
    const QStringList names = steps.value(
        Step::FilesOfTheFolder, [&] { return search.take(folder); }, QStringList());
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
        Step::Prompt,
        [&] {
            return dialogs.prompt(kExtensionPromptText,
                                  setting(SettingKey::Extension, QStringLiteral("flv")));
        },
        QString());
    if (steps.testOrEnter(Step::FirstStoreOfTheAnswer, [&] { return !answer.isEmpty(); }))
        steps.run(Step::FirstStoreOfTheAnswer, [&] { save(SettingKey::Extension, answer); });
    if (steps.testOrSkip(Step::EndWithoutAnswer, [&] { return answer.isEmpty(); }))
        return;
    steps.run(Step::StoreTheAnswer, [&] { save(SettingKey::Extension, answer); });

    steps.run(Step::ReadLastFolder,
              [&] { lastFolder = setting(SettingKey::LastFolder, QString()); });
    const QString chosen = steps.value(
        Step::ChooseFolder, [&] { return dialogs.chooseFolder(kFolderDialogTitle, lastFolder); },
        QString());
    if (steps.testOrSkip(Step::EndWithoutFolder, [&] { return chosen.isEmpty(); }))
        return;
    steps.run(Step::RememberFolder, [&] { lastFolder = chosen; });
    steps.run(Step::StoreLastFolder, [&] { save(SettingKey::LastFolder, lastFolder); });

    steps.run(Step::BusyPointer, [&] { pointer.set(WindowPointer::Busy); });
    QStringList folders;
    steps.run(Step::FirstFolder, [&] { folders = QStringList{chosen + NativeSeparator()}; });
    // The files are searched while the walk reads each folder, so no folder is read twice.
    WalkSearch search(QStringLiteral("*.") + answer);
    steps.run(Step::Walk,
              [&] { GetSubDirectories2016(folders, true, dialogs, &search.handler()); });

    // The window keeps reacting while the files of a big tree are added.
    PeriodicEventPump pump;
    for (const QString& entry : folders) {
        pump.doEventsWhenDue();
        const QString folder = steps.value(
            Step::FolderOfTheWalk, [&] { return entry.chopped(1); }, QString());
        // One insertion per folder keeps a tree of many files cheap for the list.
        const QStringList rows = FolderRows(steps, folder, search, pump);
        steps.run(Step::AddRows, [&] { jobs.AddJobs(rows); });
    }
    steps.run(Step::DefaultPointer, [&] { pointer.set(WindowPointer::Default); });
}
