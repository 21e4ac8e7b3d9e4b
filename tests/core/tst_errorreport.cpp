#include "BuildConfig.h"
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/ApplicationTitle.h"
#include "app/Form1.h"
#include "app/StartUp.h"
#include "core/ErrorReport.h"
#include "core/LocationLabels.h"
#include "core/ProtectedSteps.h"
#include "joblist/JobListModel.h"
#include "platform/Failure.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

class ErrorReportTest : public QObject {
    Q_OBJECT
private slots:
    void reportText();
    void reportIsShownAsErrorBox();
    void twoFailuresGiveTwoReportsInOrder();
    void failingBlockTestEntersTheBlock();
    void failingOneLineTestSkipsItsAction();
    void failureInsideACalledOperationUsesTheCallersLine();
    void valueStepKeepsTheEarlierValue();
    void eachHandlerReportsWithItsLabel_data();
    void eachHandlerReportsWithItsLabel();
    void applicationTitle_data();
    void applicationTitle();
};

void ErrorReportTest::reportText() {
    const QString text = ErrorReportText(u"File not found"_s, LocationLabel::FormLoad, 136);
    QCOMPARE(text, u"File not found\r\nin Tarnwick2021/08/31.Form1.Form_Load at line 136\r\r"_s
                   u"Please email screenshot of this message to "_s +
                       QString::fromUtf8(BuildConfig::kSupportEmail));
    QCOMPARE(text.count(u'\n'), 1);
    QCOMPARE(text.count(u'\r'), 3);
}

void ErrorReportTest::reportIsShownAsErrorBox() {
    ScriptedDialogs dialogs;
    ShowErrorReport(dialogs, u"Boom"_s, LocationLabel::ClearList, 100);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, ScriptedDialogs::Kind::ErrorReport);
    QVERIFY(dialogs.shown[0].text.startsWith(
        u"Boom\r\nin Tarnwick2021/08/31.Form1.PushButton7_Click at line 100"_s));
}

void ErrorReportTest::twoFailuresGiveTwoReportsInOrder() {
    ScriptedDialogs dialogs;
    ProtectedSteps steps(dialogs, LocationLabel::StartConverting);
    QStringList done;
    steps.run(100, [&] { done << u"100"_s; });
    steps.run(102, [&] { throw Failure(FailureNumber::FileNotFound, u"first"_s); });
    steps.run(104, [&] { done << u"104"_s; });
    steps.run(106, [&] {
        done << u"106 began"_s;
        throw Failure(FailureNumber::InvalidCall, u"second"_s);
    });
    steps.run(108, [&] { done << u"108"_s; });
    QCOMPARE(done, QStringList({u"100"_s, u"104"_s, u"106 began"_s, u"108"_s}));
    const QStringList reports = dialogs.errorReports();
    QCOMPARE(reports.size(), 2);
    QVERIFY(
        reports[0].startsWith(u"first\r\n"_s + LocationLabel::StartConverting + u"at line 102"_s));
    QVERIFY(
        reports[1].startsWith(u"second\r\n"_s + LocationLabel::StartConverting + u"at line 106"_s));
}

void ErrorReportTest::failingBlockTestEntersTheBlock() {
    ScriptedDialogs dialogs;
    ProtectedSteps steps(dialogs, LocationLabel::FormLoad);
    bool entered = false;
    if (steps.testOrEnter(
            104, [&]() -> bool { throw Failure(FailureNumber::InvalidCall, u"test failed"_s); }))
        entered = true;
    QVERIFY(entered);
    QCOMPARE(dialogs.errorReports().size(), 1);
    QVERIFY(dialogs.errorReports()[0].contains(u"at line 104"_s));
}

void ErrorReportTest::failingOneLineTestSkipsItsAction() {
    ScriptedDialogs dialogs;
    ProtectedSteps steps(dialogs, LocationLabel::AddFolder);
    bool stopped = false;
    if (steps.testOrSkip(
            102, [&]() -> bool { throw Failure(FailureNumber::InvalidCall, u"test failed"_s); }))
        stopped = true;
    QVERIFY(!stopped);
    QCOMPARE(dialogs.errorReports().size(), 1);
}

void ErrorReportTest::failureInsideACalledOperationUsesTheCallersLine() {
    ScriptedDialogs dialogs;
    ProtectedSteps steps(dialogs, LocationLabel::LoadSamples);
    const auto inner = [] {
        throw Failure(FailureNumber::SubscriptOutOfRange, u"Subscript out of range"_s);
    };
    const auto outer = [&] { inner(); };
    steps.run(100, outer);
    QCOMPARE(dialogs.errorReports().size(), 1);
    QVERIFY(dialogs.errorReports()[0].startsWith(
        u"Subscript out of range\r\nin Tarnwick2021/08/31.Form1.PushButton8_Click at line 100"_s));
}

void ErrorReportTest::valueStepKeepsTheEarlierValue() {
    ScriptedDialogs dialogs;
    ProtectedSteps steps(dialogs, LocationLabel::StartConverting);
    QString source = u"earlier"_s;
    source = steps.value(
        122, [&]() -> QString { throw Failure(FailureNumber::SubscriptOutOfRange, u"gone"_s); },
        source);
    QCOMPARE(source, u"earlier"_s);
    source = steps.value(
        122, [&] { return u"later"_s; }, source);
    QCOMPARE(source, u"later"_s);
    QCOMPARE(dialogs.errorReports().size(), 1);
}

void ErrorReportTest::eachHandlerReportsWithItsLabel_data() {
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("line");
    QTest::newRow("start-up") << u"Form_Load"_s << u"in Tarnwick2021/08/31.Form1.Form_Load "_s
                              << 110;
    QTest::newRow("add files") << u"PushButton1_Click"_s
                               << u"in Tarnwick2021/08/31.Form1.PushButton1_Click "_s << 112;
    QTest::newRow("start converting")
        << u"PushButton2_Click"_s << u"in Tarnwick2021/08/31.Form1.PushButton2_Click "_s << 110;
    QTest::newRow("add folder") << u"PushButton3_Click"_s
                                << u"in Tarnwick2021/08/31.Form1.PushButton3_Click "_s << 100;
    QTest::newRow("browse, in Form2")
        << u"PushButton4_Click"_s << u"in Tarnwick2021/08/31.Form2.PushButton4_Click "_s << 100;
    QTest::newRow("clear list") << u"PushButton7_Click"_s
                                << u"in Tarnwick2021/08/31.Form1.PushButton7_Click "_s << 100;
    QTest::newRow("load samples") << u"PushButton8_Click"_s
                                  << u"in Tarnwick2021/08/31.Form1.PushButton8_Click "_s << 100;
    QTest::newRow("folder walk") << u"GetSubDirectories2016"_s
                                 << u"in DorrinTitle2021/08/31.AddFolder.GetSubDirectories2016 "_s
                                 << 116;
}

void ErrorReportTest::eachHandlerReportsWithItsLabel() {
    QFETCH(QString, handler);
    QFETCH(QString, label);
    QFETCH(int, line);
    Fixtures::ClearSettings();
    QTemporaryDir programFolder;
    ScriptedDialogs dialogs;
    // Without a transcoder, a conversion run fails as it fetches one.
    Form1 window(dialogs);
    window.setProgramFolder(programFolder.path());
    const QString tree = programFolder.filePath(u"tree"_s);
    QVERIFY(Fixtures::WriteFile(tree + u"/sub/clip.flv"_s));
    // A damaged store makes every handler that reads a setting fail.
    const auto damageStore = [] {
        QVERIFY(Fixtures::WriteFile(Fixtures::SettingsFilePath(), "[Quillmere]\n[Quill\n"));
    };

    if (handler == u"Form_Load"_s) {
        damageStore();
        Form_Load(window, StartUpEnvironment{{}, [] { return 0.5; }, [] {}});
    } else if (handler == u"PushButton1_Click"_s) {
        dialogs.openFilesAnswers.resize(1);
        dialogs.openFilesAnswers.first() = FailureNumber::InvalidCall;
        window.PushButton1->click();
    } else if (handler == u"PushButton2_Click"_s) {
        window.jobs->AddJob(tree + u"/sub/clip.flv"_s);
        window.Option2->setChecked(true);
        window.PushButton2->click();
    } else if (handler == u"PushButton7_Click"_s) {
        window.jobs->AddJob(tree + u"/sub/clip.flv"_s);
        connect(window.jobs, &QAbstractItemModel::modelReset, &window,
                [] { throw Failure(FailureNumber::PermissionDenied, u"Permission denied"_s); });
        window.PushButton7->click();
    } else if (handler == u"GetSubDirectories2016"_s) {
        // The chosen folder goes away right after the walk looked it up, before it tests the
        // folder's attributes.
        QTimer firstTurn;
        firstTurn.setSingleShot(true);
        connect(&firstTurn, &QTimer::timeout, &window, [&] { QDir(tree).removeRecursively(); });
        firstTurn.start(0);
        dialogs.promptAnswers.enqueue(u"flv"_s);
        dialogs.folderAnswers.enqueue(tree);
        window.PushButton3->click();
    } else {
        damageStore();
        window.findChild<QPushButton*>(handler.left(11))->click();
    }

    const QStringList reports = dialogs.errorReports();
    QVERIFY(!reports.isEmpty());
    // The report's second line: the label, "at line " and the number.
    const QString report = reports.first();
    const qsizetype labelStart = report.indexOf(u"\r\n"_s) + 2;
    const qsizetype at = report.indexOf(u"at line "_s, labelStart);
    QVERIFY2(labelStart >= 2 && at > labelStart, qPrintable(report));
    QCOMPARE(report.mid(labelStart, at - labelStart), label);
    QCOMPARE(report.mid(at + 8, report.indexOf(u'\r', at) - at - 8), QString::number(line));
}

void ErrorReportTest::applicationTitle_data() {
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("title");
    QTest::newRow("one word is kept") << "Quillmere"
                                      << "Quillmere";
    QTest::newRow("three words") << "Quill Mere Pro"
                                 << "Quill Mere";
    QTest::newRow("long name cut by words")
        << "Alpha Beta Gamma Delta Epsilon Zeta Eta Theta Iota Kappa"
        << "Alpha Beta Gamma Delta Epsilon Zeta Eta";
    QTest::newRow("exactly 40 still loses a word") << "abcdefghij abcdefghij abcdefghij abcdefg"
                                                   << "abcdefghij abcdefghij abcdefghij";
}

void ErrorReportTest::applicationTitle() {
    QFETCH(QString, product);
    QFETCH(QString, title);
    QCOMPARE(DeriveApplicationTitle(product), title);
    QVERIFY(DeriveApplicationTitle(product).size() <= 40);
}

QUILLMERE_TEST_MAIN(ErrorReportTest)
#include "tst_errorreport.moc"
