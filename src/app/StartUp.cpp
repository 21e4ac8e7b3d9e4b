/*
 * Runs the window's start-up as numbered steps through ProtectedSteps, which reports each step's
 * failure under the FormLoad label and goes on with the next step. testOrEnter guards the steps
 * that depend on a condition. The environment supplies the vendor address, the random source and
 * the example recording; DefaultStartUpEnvironment builds the real ones from the build
 * configuration, the clock and the window's program folder. The output folder and both options are
 * restored from the settings, and Frame2's state follows Option1 only after both options are set.
 */
#include "app/StartUp.h"

#include "BuildConfig.h"
#include "app/ApplicationIcon.h"
#include "app/ApplicationTitle.h"
#include "app/Form1.h"
#include "app/PointerFiles.h"
#include "app/Skin.h"
#include "core/LocationLabels.h"
#include "core/PathHelpers.h"
#include "core/ProtectedSteps.h"
#include "core/Settings.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"
#include "platform/Dialogs.h"
#include "samples/SampleFiles.h"
#include "widgets/Twips.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTime>

namespace {

const QString kProductName = QStringLiteral("Quillmere");

// The start-up's steps, by the numbers that its error reports show. A number that names more
// than one step is said so: the reports have always named those steps alike.
namespace Step {
constexpr int Skin = 100;
constexpr int WindowTitle = 102;
// The icon and the application's title are reported as the window's title is.
constexpr int WindowIcon = WindowTitle;
constexpr int ApplicationTitle = WindowTitle;
constexpr int HandCursorTest = 104;
constexpr int HandCursor = 106;
constexpr int VendorPage = 108;
// Each test of the recorded example files shares its number with the recording it governs.
constexpr int FirstSampleRecording = 110;
constexpr int SecondSampleRecording = 130;
constexpr int ColumnHeader = 132;
constexpr int ColumnWidth = 134;
constexpr int OutputFolder = 136;
constexpr int Option1State = 138;
constexpr int Option2State = 140;
constexpr int FolderControlsTest = 142;
constexpr int EnableFolderControls = 144;
constexpr int DisableFolderControls = 146;
} // namespace Step
// At 1/1440 inch per twip, this is about 4.5 inches of column.
constexpr int kColumnWidthTwips = 6500;

// Setting an option button clears it even when it is the group's only selected one.
void SetOptionState(QRadioButton* option, bool selected) {
    // Selecting, or clearing a button that is already clear, needs only setChecked. A checked
    // auto-exclusive button ignores setChecked(false), so exclusivity is switched off around the
    // clearing.
    if (selected || !option->isChecked()) {
        option->setChecked(selected);
        return;
    }
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

// An empty snapshot setting counts as no recording made yet.
bool SnapshotIsEmpty() {
    return GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Snapshot, QString())
        .isEmpty();
}

} // namespace

StartUpEnvironment DefaultStartUpEnvironment(const Form1& form) {
    StartUpEnvironment environment;
    environment.vendorUrl = QString::fromUtf8(BuildConfig::kVendorUrl);
    // Whole seconds, from 0 to 86399: two starts within the same second draw the same numbers.
    const quint32 secondsSinceMidnight = QTime::currentTime().msecsSinceStartOfDay() / 1000;
    environment.random = [generator = QRandomGenerator(secondsSinceMidnight)]() mutable {
        return generator.generateDouble();
    };
    environment.recordSampleFiles = [programFolder = form.programFolder()] {
        RecordSampleFiles(programFolder);
    };
    return environment;
}

QString GetDesktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        throw Failure(FailureNumber::InvalidCall,
                      QStringLiteral("Invalid procedure call or argument"));
    // The separator is appended only when missing, so "/home/u/Desktop" and "/home/u/Desktop/"
    // both give "/home/u/Desktop/".
    return desktop.endsWith(QLatin1Char('/')) ? desktop : desktop + QLatin1Char('/');
}

void OpenVendorPageByChance(Dialogs& dialogs, const QString& vendorUrl,
                            const std::function<double()>& random) {
    // random() is in [0, 1), so n runs from 1 to 100: 0.06 gives 6 + 1 = 7, and 0.999 gives 99 + 1
    // = 100.
    const int n = static_cast<int>(random() * 100) + 1;
    // An empty address opens nothing; only a refusal to open throws.
    if (n == 7 && !vendorUrl.isEmpty() && !dialogs.openUrl(QUrl(vendorUrl)))
        throw Failure(FailureNumber::FileNotFound,
                      QStringLiteral("Nothing could be started to open %1").arg(vendorUrl));
}

void Form_Load(Form1& form, const StartUpEnvironment& environment) {
    ProtectedSteps steps(form.dialogs(), LocationLabel::FormLoad);
    const QString& programFolder = form.programFolder();

    steps.run(Step::Skin, [&] { ApplySkin(form, programFolder, form.SkinFramework1); });
    steps.run(Step::WindowTitle, [&] { form.setWindowTitle(kProductName); });
    steps.run(Step::WindowIcon, [&] { form.setWindowIcon(ApplicationIcon()); });
    steps.run(Step::ApplicationTitle, [&] { SetApplicationTitle(form.dialogs(), kProductName); });

    const QString handCursor = programFolder + QLatin1Char('/') + kHandCursorFile;
    if (steps.testOrEnter(Step::HandCursorTest, [&] { return FileExists(handCursor); }))
        steps.run(Step::HandCursor, [&] { LoadHandCursor(form.pointer(), programFolder); });

    steps.run(Step::VendorPage, [&] {
        OpenVendorPageByChance(form.dialogs(), environment.vendorUrl, environment.random);
    });

    if (steps.testOrEnter(Step::FirstSampleRecording, SnapshotIsEmpty))
        steps.run(Step::FirstSampleRecording, environment.recordSampleFiles);
    // The snapshot is tested again, so the second recording runs only while the first one has left
    // the snapshot empty.
    if (steps.testOrEnter(Step::SecondSampleRecording, SnapshotIsEmpty))
        steps.run(Step::SecondSampleRecording, environment.recordSampleFiles);

    steps.run(Step::ColumnHeader,
              [&] { form.jobs->setColumnHeader(QStringLiteral("FLV File(s)")); });
    steps.run(Step::ColumnWidth, [&] {
        // Section 0 is the list's first column.
        form.ListView1->header()->resizeSection(0, TwipsToPixels(kColumnWidthTwips, &form));
    });

    steps.run(Step::OutputFolder, [&] {
        // The desktop is looked up before the setting, so a missing desktop fails the step even
        // when a folder is stored, and Text1 keeps its text.
        const QString desktop = GetDesktopFolder();
        form.Text1->setText(
            GetSetting(kSettingsApplication, kSettingsSection, SettingKey::OutputFolder, desktop));
    });
    steps.run(Step::Option1State, [&] {
        // Without a stored setting, Option1 starts selected ("1") and Option2 clear ("0").
        SetOptionState(form.Option1,
                       BooleanFromSetting(GetSetting(kSettingsApplication, kSettingsSection,
                                                     SettingKey::Option1, QStringLiteral("1"))));
    });
    steps.run(Step::Option2State, [&] {
        SetOptionState(form.Option2,
                       BooleanFromSetting(GetSetting(kSettingsApplication, kSettingsSection,
                                                     SettingKey::Option2, QStringLiteral("0"))));
    });

    // Option1 is read only after both options are restored, so Frame2 follows the restored state.
    if (steps.testOrEnter(Step::FolderControlsTest, [&] { return form.Option1->isChecked(); }))
        steps.run(Step::EnableFolderControls, [&] { form.Frame2->setEnabled(true); });
    else
        steps.run(Step::DisableFolderControls, [&] { form.Frame2->setEnabled(false); });
}
