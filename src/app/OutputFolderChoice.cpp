#include "app/OutputFolderChoice.h"

#include "core/LocationLabels.h"
#include "core/PathHelpers.h"
#include "core/ProtectedSteps.h"
#include "core/Settings.h"
#include "core/SharedTexts.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QWidget>

namespace {

// The browse button's steps, by the numbers that its error reports show. A number that names
// more than one step is said so: the reports have always named those steps alike.
namespace BrowseStep {
constexpr int ReadLastFolder = 100;
// The folder dialog is reported as the read of the folder it starts in.
constexpr int ChooseFolder = ReadLastFolder;
constexpr int EndWithoutFolder = 102;
constexpr int StoreLastFolder = 104;
// The test for a closing separator is reported as the write before it.
constexpr int SeparatorTest = StoreLastFolder;
constexpr int FolderWithSeparator = 106;
constexpr int FolderAsChosen = 108;
} // namespace BrowseStep

void Save(const QString& key, const QString& value) {
    SaveSetting(kSettingsApplication, kSettingsSection, key, value);
}

// These handlers are not protected by error reports; a store that cannot be written is
// told in a plain message and the controls keep working.
template <typename Action> void TellFailure(Dialogs& dialogs, Action&& action) {
    try {
        action();
    } catch (const Failure& failure) {
        dialogs.message(failure.description());
    }
}

void OptionSelected(Dialogs& dialogs, const QAbstractButton& option1,
                    const QAbstractButton& option2, QWidget& frame2) {
    TellFailure(dialogs, [&] {
        Save(SettingKey::Option1, BooleanToSetting(option1.isChecked()));
        Save(SettingKey::Option2, BooleanToSetting(option2.isChecked()));
    });
    frame2.setEnabled(option1.isChecked());
}

} // namespace

void Option1_Click(Dialogs& dialogs, const QAbstractButton& option1, const QAbstractButton& option2,
                   QWidget& frame2) {
    OptionSelected(dialogs, option1, option2, frame2);
}

void Option2_Click(Dialogs& dialogs, const QAbstractButton& option1, const QAbstractButton& option2,
                   QWidget& frame2) {
    OptionSelected(dialogs, option1, option2, frame2);
}

void Text1_Change(Dialogs& dialogs, const QString& text) {
    TellFailure(dialogs, [&] { Save(SettingKey::OutputFolder, text); });
}

void PushButton4_Click(Dialogs& dialogs, QLineEdit& text1) {
    const QChar separator = NativeSeparator();
    ProtectedSteps steps(dialogs, LocationLabel::BrowseOutputFolder);
    QString lastFolder;
    QString chosen;
    steps.run(BrowseStep::ReadLastFolder, [&] {
        lastFolder =
            GetSetting(kSettingsApplication, kSettingsSection, SettingKey::LastFolderDot, {});
    });
    steps.run(BrowseStep::ChooseFolder,
              [&] { chosen = BrowseForFolder(dialogs, kFolderDialogTitle, lastFolder); });
    if (steps.testOrSkip(BrowseStep::EndWithoutFolder, [&] { return chosen.isEmpty(); }))
        return;
    steps.run(BrowseStep::StoreLastFolder, [&] {
        lastFolder = chosen;
        Save(SettingKey::LastFolderDot, chosen);
    });
    if (steps.testOrEnter(BrowseStep::SeparatorTest, [&] { return !chosen.endsWith(separator); }))
        steps.run(BrowseStep::FolderWithSeparator, [&] { text1.setText(chosen + separator); });
    else
        steps.run(BrowseStep::FolderAsChosen, [&] { text1.setText(chosen); });
}

QString BrowseForFolder(Dialogs& dialogs, const QString& title, const QString& startFolder) {
    const QChar separator = NativeSeparator();
    QString chosen = QDir::toNativeSeparators(dialogs.chooseFolder(title, startFolder));
    while (chosen.size() > 1 && chosen.endsWith(separator))
        chosen.chop(1);
    return chosen;
}
