#include "BuildConfig.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/ApplicationTitle.h"
#include "core/ErrorReport.h"
#include "core/LocationLabels.h"
#include "core/ProtectedSteps.h"
#include "platform/Failure.h"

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
    void locationLabels_data();
    void locationLabels();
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
    QCOMPARE(dialogs.shown[0].title, u"Application Error"_s);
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
        122, [&] { return QStringLiteral("later"); }, source);
    QCOMPARE(source, u"later"_s);
    QCOMPARE(dialogs.errorReports().size(), 1);
}

void ErrorReportTest::locationLabels_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("start-up") << LocationLabel::FormLoad
                              << "in Tarnwick2021/08/31.Form1.Form_Load ";
    QTest::newRow("add files") << LocationLabel::AddFiles
                               << "in Tarnwick2021/08/31.Form1.PushButton1_Click ";
    QTest::newRow("start converting")
        << LocationLabel::StartConverting << "in Tarnwick2021/08/31.Form1.PushButton2_Click ";
    QTest::newRow("add folder") << LocationLabel::AddFolder
                                << "in Tarnwick2021/08/31.Form1.PushButton3_Click ";
    QTest::newRow("browse, in Form2")
        << LocationLabel::BrowseOutputFolder << "in Tarnwick2021/08/31.Form2.PushButton4_Click ";
    QTest::newRow("clear list") << LocationLabel::ClearList
                                << "in Tarnwick2021/08/31.Form1.PushButton7_Click ";
    QTest::newRow("load samples") << LocationLabel::LoadSamples
                                  << "in Tarnwick2021/08/31.Form1.PushButton8_Click ";
    QTest::newRow("folder walk") << LocationLabel::FolderWalk
                                 << "in DorrinTitle2021/08/31.AddFolder.GetSubDirectories2016 ";
}

void ErrorReportTest::locationLabels() {
    QFETCH(QString, label);
    QFETCH(QString, text);
    QCOMPARE(label, text);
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
