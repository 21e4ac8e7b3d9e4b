// The command line of the real program executable: `quillmere [OPTION]... [FILE|FOLDER]...`
// started on the offscreen platform, its exit status, its output and the rows its window
// shows once it waits for the user (read by the row probe loaded into it).

#include "Fixtures.h"
#include "ProgramRun.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The folder that the cases name as {root}.
QString gRoot;

QString Expand(const QString& text) {
    return QString(text).replace(u"{root}"_s, gRoot);
}

QStringList Expand(const QStringList& texts) {
    QStringList expanded;
    for (const QString& text : texts)
        expanded.append(Expand(text));
    return expanded;
}

QString Text(const QByteArray& bytes) {
    return QString::fromLocal8Bit(bytes);
}

const QString kUsage = u"Usage: quillmere [options] [FILE|FOLDER]..."_s;

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void forms_data();
    void forms();
    void namesNotValidUtf8AreLeftOut_data();
    void namesNotValidUtf8AreLeftOut();
    void answersNeedNoDisplay_data();
    void answersNeedNoDisplay();
    void closingWhileAFolderIsAddedEndsTheProgram();

private:
    QTemporaryDir root_;
};

// A small collection as a user keeps it: files beside each other and a folder tree with
// the names that a dropped folder leaves out ("~" names, hidden files).
void CommandLineTest::initTestCase() {
    QVERIFY(root_.isValid());
    gRoot = root_.path();
    QVERIFY(Fixtures::MakeFlv(root_.filePath(u"clip.flv"_s)));
    QVERIFY(Fixtures::MakeFlv(root_.filePath(u"-dash.flv"_s)));
    // Files named as Qt's own options, with and without a value after them.
    for (const QString& name : {u"-platform"_s, u"-style"_s, u"-reverse"_s})
        QVERIFY(Fixtures::MakeFlv(root_.filePath(name)));
    QVERIFY(Fixtures::WriteFile(root_.filePath(u"talk.mp4"_s)));
    QVERIFY(Fixtures::MakeFlv(root_.filePath(u"tree/a.flv"_s)));
    QVERIFY(Fixtures::WriteFile(root_.filePath(u"tree/notes.txt"_s)));
    QVERIFY(Fixtures::WriteFile(root_.filePath(u"tree/~draft.flv"_s)));
    QVERIFY(Fixtures::WriteFile(root_.filePath(u"tree/.hidden.flv"_s)));
    QVERIFY(Fixtures::MakeFlv(root_.filePath(u"tree/sub/b.flv"_s)));
    QVERIFY(Fixtures::WriteFile(root_.filePath(u"tree/sub/deeper/c.flv"_s)));

    // Names that are not valid UTF-8, beside the names that they would wrongly decode to
    // (U+FFFD in place of the bad byte), which must never be taken for them.
    const QByteArray root = QFile::encodeName(root_.path());
    QVERIFY(Fixtures::MakeFlv(root_.filePath(u"made.flv"_s)));
    QCOMPARE(std::rename((root + "/made.flv").constData(), (root + "/a\xff.flv").constData()), 0);
    QVERIFY(Fixtures::MakeFlv(root_.filePath(u"a\uFFFD.flv"_s)));
    QVERIFY(Fixtures::MakeFlv(root_.filePath(u"made/b.flv"_s)));
    QCOMPARE(std::rename((root + "/made").constData(), (root + "/dir\xfe").constData()), 0);
    QVERIFY(Fixtures::MakeFlv(root_.filePath(u"dir\uFFFD/c.flv"_s)));
    QVERIFY(Fixtures::MakeFlv(root_.filePath(u"made/d.flv"_s)));
    QCOMPARE(std::rename((root + "/made").constData(), (root + "/only\xfe").constData()), 0);
    QVERIFY(Fixtures::MakeFlv(root_.filePath(u"\u00e9t\u00e9.flv"_s)));
}

// The temporary folder removes only the names it can decode.
void CommandLineTest::cleanupTestCase() {
    const QByteArray root = QFile::encodeName(root_.path());
    for (const char* name : {"/a\xff.flv", "/dir\xfe/b.flv", "/only\xfe/d.flv"})
        QCOMPARE(::unlink((root + name).constData()), 0);
    for (const char* name : {"/dir\xfe", "/only\xfe"})
        QCOMPARE(::rmdir((root + name).constData()), 0);
}

void CommandLineTest::forms_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("workingFolder");
    // Rows of the shown window; "none" when no window may open at all.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");

    const QStringList none{u"none"_s};
    const QStringList tree{u"{root}/tree/a.flv"_s, u"{root}/tree/notes.txt"_s,
                           u"{root}/tree/sub/b.flv"_s, u"{root}/tree/sub/deeper/c.flv"_s};

    QTest::newRow("no argument") << QStringList() << QString() << QStringList() << 0 << QString()
                                 << QString();
    QTest::newRow("file") << QStringList{u"{root}/clip.flv"_s} << QString()
                          << QStringList{u"{root}/clip.flv"_s} << 0 << QString() << QString();
    QTest::newRow("folder") << QStringList{u"{root}/tree"_s} << QString() << tree << 0 << QString()
                            << QString();
    QTest::newRow("several, in order")
        << QStringList{u"{root}/talk.mp4"_s, u"{root}/tree/"_s, u"{root}/clip.flv"_s} << QString()
        << QStringList{u"{root}/talk.mp4"_s} + tree + QStringList{u"{root}/clip.flv"_s} << 0
        << QString() << QString();
    QTest::newRow("same file twice")
        << QStringList{u"{root}/clip.flv"_s, u"{root}/clip.flv"_s} << QString()
        << QStringList{u"{root}/clip.flv"_s, u"{root}/clip.flv"_s} << 0 << QString() << QString();
    QTest::newRow("relative to the current folder")
        << QStringList{u"sub"_s, u"./a.flv"_s, u"../clip.flv"_s} << u"{root}/tree"_s
        << QStringList{u"{root}/tree/sub/b.flv"_s, u"{root}/tree/sub/deeper/c.flv"_s,
                       u"{root}/tree/a.flv"_s, u"{root}/tree/../clip.flv"_s}
        << 0 << QString() << QString();
    QTest::newRow("missing, named and left out")
        << QStringList{u"{root}/clip.flv"_s, u"ghost.flv"_s, u"talk.mp4"_s} << u"{root}"_s
        << QStringList{u"{root}/clip.flv"_s, u"{root}/talk.mp4"_s} << 0 << QString()
        << u"quillmere: ghost.flv: No such file or directory\n"_s;
    QTest::newRow("only missing")
        << QStringList{u"{root}/gone/clip.flv"_s} << QString() << QStringList() << 0 << QString()
        << u"quillmere: {root}/gone/clip.flv: No such file or directory\n"_s;
    QTest::newRow("name like an option after --")
        << QStringList{u"--"_s, u"-dash.flv"_s} << u"{root}"_s << QStringList{u"{root}/-dash.flv"_s}
        << 0 << QString() << QString();
    // Qt's own options are read only before "--": after it they are the user's files. A
    // platform of that name would end the program; a style would take the next name away;
    // right-to-left would leave out the name itself.
    for (const QString& option : {u"-platform"_s, u"-style"_s, u"-reverse"_s})
        QTest::newRow(qPrintable(u"file named "_s + option + u" after --"_s))
            << QStringList{u"--"_s, option, u"clip.flv"_s} << u"{root}"_s
            << QStringList{u"{root}/"_s + option, u"{root}/clip.flv"_s} << 0 << QString()
            << QString();
    QTest::newRow("Qt's own option before --, a file named as one after it")
        << QStringList{u"-style"_s, u"fusion"_s, u"--"_s, u"-style"_s, u"{root}/clip.flv"_s}
        << u"{root}"_s << QStringList{u"{root}/-style"_s, u"{root}/clip.flv"_s} << 0 << QString()
        << QString();
    QTest::newRow("Qt's own option beside a file")
        << QStringList{u"-style"_s, u"fusion"_s, u"clip.flv"_s} << u"{root}"_s
        << QStringList{u"{root}/clip.flv"_s} << 0 << QString() << QString();
    QTest::newRow("--help") << QStringList{u"--help"_s, u"{root}/clip.flv"_s} << QString() << none
                            << 0 << kUsage << QString();
    QTest::newRow("-h") << QStringList{u"-h"_s} << QString() << none << 0 << kUsage << QString();
    QTest::newRow("--help after Qt's own option")
        << QStringList{u"-style"_s, u"fusion"_s, u"--help"_s} << QString() << none << 0 << kUsage
        << QString();
    const QString version = u"quillmere "_s + QStringLiteral(QUILLMERE_VERSION) + u'\n';
    QTest::newRow("--version") << QStringList{u"--version"_s} << QString() << none << 0 << version
                               << QString();
    QTest::newRow("-v") << QStringList{u"-v"_s} << QString() << none << 0 << version << QString();
    QTest::newRow("unknown option")
        << QStringList{u"--bogus"_s, u"{root}/clip.flv"_s} << QString() << none << 2 << QString()
        << u"quillmere: Unknown option 'bogus'.\n"_s + kUsage;
    QTest::newRow("unknown short option")
        << QStringList{u"-x"_s} << QString() << none << 2 << QString()
        << u"quillmere: Unknown option 'x'.\n"_s + kUsage;
}

void CommandLineTest::forms() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, workingFolder);
    QFETCH(QStringList, rows);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errors);

    ProgramRunOptions options;
    options.workingFolder = Expand(workingFolder);
    const ProgramRun run = RunProgram(BuiltProgram(), Expand(arguments), options);
    QVERIFY2(run.finished, run.standardError.constData());
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, exitCode);

    if (rows == QStringList{u"none"_s}) {
        QVERIFY2(!run.rows, "a window was opened");
    } else {
        QVERIFY2(run.rows, run.standardError.constData());
        QCOMPARE(*run.rows, Expand(rows));
    }

    const QString standardOutput = Text(run.standardOutput);
    if (output.isEmpty())
        QCOMPARE(standardOutput, QString());
    else if (output.endsWith(u'\n'))
        QCOMPARE(standardOutput, output);
    else
        QVERIFY2(standardOutput.startsWith(output + u'\n'), qPrintable(standardOutput));

    // The program's own messages start with its name; the platform may add notes of its own.
    const QString standardError = Text(run.standardError);
    QStringList ownLines;
    for (const QString& line : standardError.split(u'\n'))
        if (line.startsWith(u"quillmere: "_s))
            ownLines.append(line);
    if (errors.isEmpty()) {
        QVERIFY2(ownLines.isEmpty(), qPrintable(standardError));
    } else if (exitCode == 2) {
        QVERIFY2(standardError.startsWith(Expand(errors) + u'\n'), qPrintable(standardError));
        QVERIFY2(standardError.contains(u"--version"_s), qPrintable(standardError));
    } else {
        QCOMPARE(ownLines.join(u'\n') + u'\n', Expand(errors));
    }
}

// A name that is not valid UTF-8 has no text that names its file: decoded, it names another
// one (here one that exists). It is left out, named on standard error with its bytes, and
// the other arguments are added.
void CommandLineTest::namesNotValidUtf8AreLeftOut_data() {
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QString>("workingFolder");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("errors");

    const QByteArray root = QFile::encodeName(gRoot);
    QTest::newRow("file") << QByteArrayList{root + "/a\xff.flv"} << QString() << QStringList()
                          << u"quillmere: {root}/a\\xff.flv: name is not valid UTF-8, left out\n"_s;
    QTest::newRow("folder") << QByteArrayList{root + "/dir\xfe"} << QString() << QStringList()
                            << u"quillmere: {root}/dir\\xfe: name is not valid UTF-8, left out\n"_s;
    QTest::newRow("folder without a look-alike")
        << QByteArrayList{root + "/only\xfe"} << QString() << QStringList()
        << u"quillmere: {root}/only\\xfe: name is not valid UTF-8, left out\n"_s;
    QTest::newRow("among others, relative")
        << QByteArrayList{"clip.flv", "a\xff.flv", "dir\xfe/", "\xc3\xa9t\xc3\xa9.flv", "talk.mp4"}
        << u"{root}"_s
        << QStringList{u"{root}/clip.flv"_s, u"{root}/\u00e9t\u00e9.flv"_s, u"{root}/talk.mp4"_s}
        << u"quillmere: a\\xff.flv: name is not valid UTF-8, left out\n"
           u"quillmere: dir\\xfe/: name is not valid UTF-8, left out\n"_s;
    QTest::newRow("like an option, after --")
        << QByteArrayList{"--", "-\xe9.flv", "clip.flv"} << u"{root}"_s
        << QStringList{u"{root}/clip.flv"_s}
        << u"quillmere: -\\xe9.flv: name is not valid UTF-8, left out\n"_s;
}

void CommandLineTest::namesNotValidUtf8AreLeftOut() {
    QFETCH(QByteArrayList, arguments);
    QFETCH(QString, workingFolder);
    QFETCH(QStringList, rows);
    QFETCH(QString, errors);

    ProgramRunOptions options;
    options.workingFolder = Expand(workingFolder);
    const ProgramRun run = RunProgram(BuiltProgram(), arguments, options);
    QVERIFY2(run.finished, run.standardError.constData());
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.rows, run.standardError.constData());
    QCOMPARE(*run.rows, Expand(rows));
    QStringList ownLines;
    for (const QString& line : Text(run.standardError).split(u'\n'))
        if (line.startsWith(u"quillmere: "_s))
            ownLines.append(line);
    QCOMPARE(ownLines.join(u'\n') + u'\n', Expand(errors));
}

// A terminal without a display (over ssh, a text console) still answers help, version and
// mistakes; starting the window there fails, which shows that no display was within reach.
void CommandLineTest::answersNeedNoDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << kUsage;
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << u"quillmere "_s;
    QTest::newRow("unknown option") << QStringList{u"--bogus"_s} << 2 << QString();
    QTest::newRow("the window") << QStringList() << -1 << QString();
}

void CommandLineTest::answersNeedNoDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    ProgramRunOptions options;
    options.withoutDisplay = true;
    const ProgramRun run = RunProgram(BuiltProgram(), arguments, options);
    QVERIFY(run.finished);
    QVERIFY(!run.rows);
    if (exitCode < 0) {
        QVERIFY(run.exitStatus != QProcess::NormalExit || run.exitCode != 0);
        return;
    }
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(Text(run.standardOutput).startsWith(output), run.standardOutput.constData());
    if (exitCode == 2)
        QVERIFY2(Text(run.standardError).contains(kUsage), run.standardError.constData());
}

// The window closed while a folder on the command line is still being walked: the program
// ends once the walk is over instead of waiting on without a window.
void CommandLineTest::closingWhileAFolderIsAddedEndsTheProgram() {
    ProgramRunOptions options;
    options.closeWhenShown = true;
    options.timeoutMs = 30000;
    const ProgramRun run = RunProgram(BuiltProgram(), {root_.filePath(u"tree"_s)}, options);
    QVERIFY2(run.finished, "the program went on without its window");
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.rows);
}

QUILLMERE_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
