/*
 * Tests how sample files are recorded and later added to the job list. RecordSampleFiles saves the
 * paths of the files in the program folder's Samples subfolder as the scrambled Snapshot setting.
 * AddSampleFiles and PushButton8_Click then add the recorded files that still exist and ask
 * whether to open that folder. ScriptedDialogs supplies the queued answers and records every
 * dialog shown and every URL opened, and ListFixture provides the job list. init gives each test
 * cleared settings, a fresh temporary program folder, an empty list and fresh dialogs, so each
 * test records before it adds.
 */
#include "Fixtures.h"
#include "ListFixture.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Form1.h"
#include "core/LocationLabels.h"
#include "core/Settings.h"
#include "joblist/JobListModel.h"
#include "platform/ProgramFolder.h"
#include "samples/SampleFiles.h"
#include "samples/Scramble.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// kAbsent is the fallback value, which tells a missing setting apart from a saved empty one.
const QString kAbsent = u"<absent>"_s;

QString StoredSnapshot() {
    return GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Snapshot, kAbsent);
}

} // namespace

class SampleFilesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstStartWithThreeSamples();
    void noSampleFiles_data();
    void noSampleFiles();
    void changesAfterRecording();
    void pressingTheButtonTwice();
    void answeringNo();
    void listedSamplesAreSkipped();
    void programFolderMoved();
    void nameWithListSeparatorIsLeftOut();
    void damagedRecordIsReported();
    void buttonOfTheWindow();

private:
    // Writes the named files into the sample folder; returns their full paths.
    QStringList makeSamples(const QStringList& names);
    QString programFolder() const { return root_->filePath(u"program"_s); }
    QString samplePath(const QString& name) const {
        return programFolder() + u"/Samples/"_s + name;
    }

    // A unique_ptr lets init replace the temporary folder for each test, and the old folder is
    // removed when it is replaced.
    std::unique_ptr<QTemporaryDir> root_;
    // An optional lets init rebuild the job list in place before each test.
    std::optional<ListFixture> list_;
    ScriptedDialogs dialogs_;
};

void SampleFilesTest::init() {
    Fixtures::ClearSettings();
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    QVERIFY(QDir().mkpath(programFolder()));
    list_.emplace();
    dialogs_ = ScriptedDialogs();
}

// If any write fails, the result is an empty list, but the files written before the failure stay
// on disk.
QStringList SampleFilesTest::makeSamples(const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) {
        paths << samplePath(name);
        if (!Fixtures::WriteFile(paths.last()))
            return {};
    }
    return paths;
}

void SampleFilesTest::firstStartWithThreeSamples() {
    // The names are written out of order so the test can show that recording sorts them.
    makeSamples({u"Sample 10 - High.flv"_s, u"Sample 1 - Low.flv"_s, u"Sample 2 - Middle.flv"_s});
    // Numbers in names are ordered by value, so "Sample 10" comes after "Sample 2" rather than
    // before it.
    const QStringList inOrder{samplePath(u"Sample 1 - Low.flv"_s),
                              samplePath(u"Sample 2 - Middle.flv"_s),
                              samplePath(u"Sample 10 - High.flv"_s)};

    RecordSampleFiles(programFolder());
    const QString stored = StoredSnapshot();
    const QString plain = inOrder.join(QLatin1Char('|'));
    // The scrambled text has one character per UTF-8 byte of the plain list, and it differs from
    // the plain list.
    QCOMPARE(stored.size(), plain.toUtf8().size());
    QVERIFY(stored != plain);
    QCOMPARE(UnscrambleText(stored, u"marigold"_s), plain);

    dialogs_.yesNoAnswers.enqueue(true);
    AddSampleFiles(list_->jobs(), dialogs_, programFolder());
    QCOMPARE(list_->rows(), inOrder);
    // Two dialogs were shown, and the first of them is the question.
    QCOMPARE(dialogs_.shown.size(), 2);
    QCOMPARE(dialogs_.shown.at(0).kind, ScriptedDialogs::Kind::YesNo);
    QCOMPARE(dialogs_.shown.at(0).text,
             u"Would you like this software to open the folder where these sample "
             "files are stored (so that you can view them before working with "
             "them)?"_s);
    // Answering yes opens the Samples folder, given with a trailing slash.
    QCOMPARE(dialogs_.openedUrls,
             QList<QUrl>{QUrl::fromLocalFile(programFolder() + u"/Samples/"_s)});
}

void SampleFilesTest::noSampleFiles_data() {
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("subfolder");
    QTest::newRow("missing sample folder") << false << "";
    QTest::newRow("empty sample folder") << true << "";
    // The subfolder has a sample-like name but is not a file, so it must not be recorded.
    QTest::newRow("sample folder with a subfolder only") << true << "More.flv";
}

void SampleFilesTest::noSampleFiles() {
    QFETCH(bool, folderExists);
    QFETCH(QString, subfolder);
    if (folderExists)
        QVERIFY(QDir().mkpath(samplePath(subfolder)));

    RecordSampleFiles(programFolder());
    // Saved, and empty: start-up records again at its next test and at the next start.
    QCOMPARE(StoredSnapshot(), QString(u""_s));

    dialogs_.yesNoAnswers.enqueue(true);
    AddSampleFiles(list_->jobs(), dialogs_, programFolder());
    // Nothing is added, yet the question is still asked and the folder is still opened.
    QCOMPARE(list_->jobs().JobCount(), 0);
    QCOMPARE(dialogs_.ofKind(ScriptedDialogs::Kind::YesNo).size(), 1);
    QCOMPARE(dialogs_.openedUrls.size(), 1);
}

void SampleFilesTest::changesAfterRecording() {
    const QStringList recorded = makeSamples({u"a.flv"_s, u"b.flv"_s, u"c.flv"_s});
    RecordSampleFiles(programFolder());
    QVERIFY(QFile::remove(recorded.at(1)));
    makeSamples({u"d.flv"_s});

    AddSampleFiles(list_->jobs(), dialogs_, programFolder());
    // Only the recorded list counts: the deleted b.flv is skipped without any message, and the
    // newer d.flv is not added.
    QCOMPARE(list_->rows(), (QStringList{recorded.at(0), recorded.at(2)}));
    QCOMPARE(dialogs_.shown.size(), 1); // the question, and no word on the missing file
}

void SampleFilesTest::pressingTheButtonTwice() {
    const QStringList samples = makeSamples({u"a.flv"_s, u"b.flv"_s, u"c.flv"_s});
    RecordSampleFiles(programFolder());
    PushButton8_Click(list_->jobs(), dialogs_, programFolder());
    // A second press adds no duplicates, but it asks the question again.
    PushButton8_Click(list_->jobs(), dialogs_, programFolder());
    QCOMPARE(list_->rows(), samples);
    QCOMPARE(dialogs_.ofKind(ScriptedDialogs::Kind::YesNo).size(), 2);
    // Both dialogs shown are the two questions; there is no other message.
    QCOMPARE(dialogs_.shown.size(), 2);
}

void SampleFilesTest::answeringNo() {
    const QStringList samples = makeSamples({u"a.flv"_s, u"b.flv"_s, u"c.flv"_s});
    RecordSampleFiles(programFolder());
    // Answering No still adds the files; it only skips opening the folder.
    dialogs_.yesNoAnswers.enqueue(false);
    PushButton8_Click(list_->jobs(), dialogs_, programFolder());
    QCOMPARE(list_->rows(), samples);
    QVERIFY(dialogs_.openedUrls.isEmpty());
}

void SampleFilesTest::listedSamplesAreSkipped() {
    const QStringList samples = makeSamples({u"a.flv"_s, u"b.flv"_s, u"c.flv"_s});
    RecordSampleFiles(programFolder());
    list_->jobs().AddJob(samples.at(1));
    AddSampleFiles(list_->jobs(), dialogs_, programFolder());
    // A sample that is already listed keeps its place and is not added twice, and the others
    // follow it in recorded order.
    QCOMPARE(list_->rows(), (QStringList{samples.at(1), samples.at(0), samples.at(2)}));
}

void SampleFilesTest::programFolderMoved() {
    makeSamples({u"a.flv"_s, u"b.flv"_s});
    RecordSampleFiles(programFolder());
    const QString moved = root_->filePath(u"moved program"_s);
    // The recorded paths now point to the old location, so nothing is added, but the folder that
    // opens is under the new program folder.
    QVERIFY(QDir().rename(programFolder(), moved));

    dialogs_.yesNoAnswers.enqueue(true);
    AddSampleFiles(list_->jobs(), dialogs_, moved);
    QCOMPARE(list_->jobs().JobCount(), 0);
    QCOMPARE(dialogs_.openedUrls, QList<QUrl>{QUrl::fromLocalFile(moved + u"/Samples/"_s)});
}

void SampleFilesTest::nameWithListSeparatorIsLeftOut() {
    // Split at "|", this name would give ".../Samples/x" and the relative "a.flv", which
    // names a file of the current folder.
    const QStringList samples = makeSamples({u"a.flv"_s, u"x|a.flv"_s});
    const QString previous = QDir::currentPath();
    // Making Samples the current folder means a relative "a.flv" would name a real file, so a
    // wrongly split name would be found.
    QVERIFY(QDir::setCurrent(programFolder() + u"/Samples"_s));
    RecordSampleFiles(programFolder());
    AddSampleFiles(list_->jobs(), dialogs_, programFolder());
    // The previous folder is restored before any comparison, because a failing comparison returns
    // from the test at once.
    QDir::setCurrent(previous);
    // Only a.flv is recorded; the name that contains "|" is left out entirely.
    QCOMPARE(UnscrambleText(StoredSnapshot(), kSampleKey), samples.at(0));
    QCOMPARE(list_->rows(), QStringList{samples.at(0)});
}

void SampleFilesTest::damagedRecordIsReported() {
    // This stored text contains a character above 255, which unscrambling rejects.
    SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::Snapshot,
                QString::fromUtf8("stored by someone else: €"));
    PushButton8_Click(list_->jobs(), dialogs_, programFolder());
    QCOMPARE(dialogs_.errorReports().size(), 1);
    QVERIFY2(dialogs_.errorReports().at(0).contains(LocationLabel::LoadSamples + u"at line 100"_s),
             qPrintable(dialogs_.errorReports().at(0)));
    QCOMPARE(dialogs_.shown.size(), 1); // the load ends there: no question
    QCOMPARE(list_->jobs().JobCount(), 0);
}

void SampleFilesTest::buttonOfTheWindow() {
    Form1 window(dialogs_);
    dialogs_.yesNoAnswers.enqueue(true);
    // Clicking through the real window uses the actual ProgramFolder() rather than the temporary
    // one.
    window.PushButton8->click();
    QCOMPARE(dialogs_.ofKind(ScriptedDialogs::Kind::YesNo).size(), 1);
    QCOMPARE(dialogs_.openedUrls,
             QList<QUrl>{QUrl::fromLocalFile(ProgramFolder() + u"/Samples/"_s)});
}

QUILLMERE_TEST_MAIN(SampleFilesTest)
#include "tst_samplefiles.moc"
