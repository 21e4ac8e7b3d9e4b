#include "BuildConfig.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/ApplicationTitle.h"
#include "core/ErrorReport.h"
#include "core/LocationLabels.h"
#include "core/ProtectedSteps.h"
#include "platform/Failure.h"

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
    void applicationTitle_data();
    void applicationTitle();
};

void ErrorReportTest::reportText() {
    const QString text = ErrorReportText("File not found", LocationLabel::FormLoad, 136);
    QCOMPARE(text, "File not found\r\nin Tarnwick2021/08/31.Form1.Form_Load at line 136\r\r"
                   "Please email screenshot of this message to " +
                       QString::fromUtf8(BuildConfig::kSupportEmail));
    QCOMPARE(text.count('\n'), 1);
    QCOMPARE(text.count('\r'), 3);
}

void ErrorReportTest::reportIsShownAsErrorBox() {
    ScriptedDialogs dialogs;
    ShowErrorReport(dialogs, "Boom", LocationLabel::ClearList, 100);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, ScriptedDialogs::Kind::ErrorReport);
    QCOMPARE(dialogs.shown[0].title, "Application Error");
    QVERIFY(dialogs.shown[0].text.startsWith(
        "Boom\r\nin Tarnwick2021/08/31.Form1.PushButton7_Click at line 100"));
}

void ErrorReportTest::twoFailuresGiveTwoReportsInOrder() {
    ScriptedDialogs dialogs;
    ProtectedSteps steps(dialogs, LocationLabel::StartConverting);
    QStringList done;
    steps.run(100, [&] { done << "100"; });
    steps.run(102, [&] { throw Failure(53, "first"); });
    steps.run(104, [&] { done << "104"; });
    steps.run(106, [&] {
        done << "106 began";
        throw Failure(5, "second");
    });
    steps.run(108, [&] { done << "108"; });
    QCOMPARE(done, QStringList({"100", "104", "106 began", "108"}));
    const QStringList reports = dialogs.errorReports();
    QCOMPARE(reports.size(), 2);
    QVERIFY(reports[0].startsWith("first\r\n" + LocationLabel::StartConverting + "at line 102"));
    QVERIFY(reports[1].startsWith("second\r\n" + LocationLabel::StartConverting + "at line 106"));
}

void ErrorReportTest::failingBlockTestEntersTheBlock() {
    ScriptedDialogs dialogs;
    ProtectedSteps steps(dialogs, LocationLabel::FormLoad);
    bool entered = false;
    if (steps.testOrEnter(104, [&]() -> bool { throw Failure(5, "test failed"); }))
        entered = true;
    QVERIFY(entered);
    QCOMPARE(dialogs.errorReports().size(), 1);
    QVERIFY(dialogs.errorReports()[0].contains("at line 104"));
}

void ErrorReportTest::failingOneLineTestSkipsItsAction() {
    ScriptedDialogs dialogs;
    ProtectedSteps steps(dialogs, LocationLabel::AddFolder);
    bool stopped = false;
    if (steps.testOrSkip(102, [&]() -> bool { throw Failure(5, "test failed"); }))
        stopped = true;
    QVERIFY(!stopped);
    QCOMPARE(dialogs.errorReports().size(), 1);
}

void ErrorReportTest::failureInsideACalledOperationUsesTheCallersLine() {
    ScriptedDialogs dialogs;
    ProtectedSteps steps(dialogs, LocationLabel::LoadSamples);
    const auto inner = [] { throw Failure(9, "Subscript out of range"); };
    const auto outer = [&] { inner(); };
    steps.run(100, outer);
    QCOMPARE(dialogs.errorReports().size(), 1);
    QVERIFY(dialogs.errorReports()[0].startsWith(
        "Subscript out of range\r\nin Tarnwick2021/08/31.Form1.PushButton8_Click at line 100"));
}

void ErrorReportTest::valueStepKeepsTheEarlierValue() {
    ScriptedDialogs dialogs;
    ProtectedSteps steps(dialogs, LocationLabel::StartConverting);
    QString source = "earlier";
    source = steps.value(
        122, [&]() -> QString { throw Failure(9, "gone"); }, source);
    QCOMPARE(source, "earlier");
    source = steps.value(
        122, [&] { return QStringLiteral("later"); }, source);
    QCOMPARE(source, "later");
    QCOMPARE(dialogs.errorReports().size(), 1);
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
