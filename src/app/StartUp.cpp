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
#include "platform/Twips.h"
#include "samples/SampleFiles.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTime>

namespace {

const QString kProductName = QStringLiteral("Quillmere");
constexpr int kColumnWidthTwips = 6500;

// Setting an option button clears it even when it is the group's only selected one.
void SetOptionState(QRadioButton* option, bool selected) {
    if (selected || !option->isChecked()) {
        option->setChecked(selected);
        return;
    }
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

bool SnapshotIsEmpty() {
    return GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Snapshot, QString())
        .isEmpty();
}

} // namespace

StartUpEnvironment DefaultStartUpEnvironment(const Form1& form) {
    StartUpEnvironment environment;
    environment.vendorUrl = QString::fromUtf8(BuildConfig::kVendorUrl);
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
    return desktop.endsWith(QLatin1Char('/')) ? desktop : desktop + QLatin1Char('/');
}

void OpenVendorPageByChance(Dialogs& dialogs, const QString& vendorUrl,
                            const std::function<double()>& random) {
    const int n = static_cast<int>(random() * 100) + 1;
    if (n == 7 && !vendorUrl.isEmpty() && !dialogs.openUrl(QUrl(vendorUrl)))
        throw Failure(FailureNumber::FileNotFound,
                      QStringLiteral("Nothing could be started to open %1").arg(vendorUrl));
}

void Form_Load(Form1& form, const StartUpEnvironment& environment) {
    ProtectedSteps steps(form.dialogs(), LocationLabel::FormLoad);
    const QString& programFolder = form.programFolder();

    steps.run(100, [&] { ApplySkin(form, programFolder, form.SkinFramework1); });
    steps.run(102, [&] { form.setWindowTitle(kProductName); });
    steps.run(102, [&] { form.setWindowIcon(ApplicationIcon()); });
    steps.run(102, [&] { SetApplicationTitle(form.dialogs(), kProductName); });

    const QString handCursor = programFolder + QLatin1Char('/') + kHandCursorFile;
    if (steps.testOrEnter(104, [&] { return FileExists(handCursor); }))
        steps.run(106, [&] { LoadHandCursor(form.pointer(), programFolder); });

    steps.run(108, [&] {
        OpenVendorPageByChance(form.dialogs(), environment.vendorUrl, environment.random);
    });

    if (steps.testOrEnter(110, SnapshotIsEmpty))
        steps.run(110, environment.recordSampleFiles);
    if (steps.testOrEnter(130, SnapshotIsEmpty))
        steps.run(130, environment.recordSampleFiles);

    steps.run(132, [&] { form.jobs->setColumnHeader(QStringLiteral("FLV File(s)")); });
    steps.run(134, [&] {
        form.ListView1->header()->resizeSection(0, TwipsToPixels(kColumnWidthTwips, &form));
    });

    steps.run(136, [&] {
        const QString desktop = GetDesktopFolder();
        form.Text1->setText(
            GetSetting(kSettingsApplication, kSettingsSection, SettingKey::OutputFolder, desktop));
    });
    steps.run(138, [&] {
        SetOptionState(form.Option1,
                       BooleanFromSetting(GetSetting(kSettingsApplication, kSettingsSection,
                                                     SettingKey::Option1, QStringLiteral("1"))));
    });
    steps.run(140, [&] {
        SetOptionState(form.Option2,
                       BooleanFromSetting(GetSetting(kSettingsApplication, kSettingsSection,
                                                     SettingKey::Option2, QStringLiteral("0"))));
    });

    if (steps.testOrEnter(142, [&] { return form.Option1->isChecked(); }))
        steps.run(144, [&] { form.Frame2->setEnabled(true); });
    else
        steps.run(146, [&] { form.Frame2->setEnabled(false); });
}
