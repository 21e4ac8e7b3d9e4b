/*
 * Runs the full conversion of one row with a small shell script in place of the real transcoder,
 * then checks the verdict on that row. Each data row pairs a script with the reason the details
 * must start with; an empty reason means the row must succeed. A failed row must leave the older
 * result at the output name, and a succeeding row must replace it. In both cases the output folder
 * must end up holding only clip.mp3.
 */
#include "Fixtures.h"
#include "RunFixture.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A transcoder that does what the body says, with out set to the file it is to write (its
// last argument).
QByteArray TranscoderScript(const QByteArray& body) {
    // The empty loop body leaves out holding the last argument, for example the output path after
    // all options.
    return "#!/bin/sh\nfor out; do :; done\n" + body + "\n";
}

} // namespace

// Whether a row counts as converted, through the real run with small transcoders in place
// of ffmpeg: each way of failing is caught, and only a clean run with a real file counts.
class RowVerdictTest : public QObject {
    Q_OBJECT
private slots:
    // init runs before every data row, so each row gets a fresh folder with no files from the row
    // before.
    void init();
    void onlyACleanRunWithARealFileCounts_data();
    void onlyACleanRunWithARealFileCounts();

private:
    // unique_ptr lets init replace the folder; the old one is removed when it is reset.
    std::unique_ptr<QTemporaryDir> work;
};

void RowVerdictTest::init() {
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
}

void RowVerdictTest::onlyACleanRunWithARealFileCounts_data() {
    QTest::addColumn<QByteArray>("transcoder");
    QTest::addColumn<QString>("reason");
    // A complete output does not save a nonzero exit code.
    QTest::newRow("code 3 after a whole output")
        << TranscoderScript("printf 'new result' > \"$out\"; exit 3")
        << "The transcoder converting %1 ended with code 3.";
    QTest::newRow("code 0 and nothing written")
        << TranscoderScript(": > \"$out\"; exit 0") << "The transcoder wrote nothing for %1.";
    // An error line on stderr about the output turns exit code 0 into a failure.
    QTest::newRow("code 0 after telling of a failed write")
        << TranscoderScript("printf 'new result' > \"$out\"\n"
                            "echo \"Error writing trailer of $out: No space left on device\" >&2\n"
                            "exit 0")
        << "The transcoder converting %1 could not write its output.";
    QTest::newRow("killed by a signal")
        << TranscoderScript("printf 'new result' > \"$out\"; kill -9 $$")
        << "The transcoder converting %1 was stopped by signal 9";
    QTest::newRow("code 0 after telling of a failed close")
        << TranscoderScript("printf 'new result' > \"$out\"\n"
                            "echo \"Error closing file $out: No space left on device\" >&2\n"
                            "exit 0")
        << "The transcoder converting %1 could not write its output.";
    QTest::newRow("format refused")
        << TranscoderScript("printf 'new result' > \"$out\"\n"
                            "echo \"[hls @ 0x1] Format not on whitelist 'flv'\" >&2; exit 1")
        << "%1 is an HLS playlist (hls), which reads other files or the network: it is not "
           "converted.";
    QTest::newRow("format on neither list refused")
        << TranscoderScript("echo \"[newformat @ 0x5f] Format not on whitelist 'flv'\" >&2\n"
                            "exit 1")
        << "%1 is in a format that this program does not know (newformat): it is not converted.";
    QTest::newRow("protocol refused")
        << TranscoderScript("echo \"[http @ 0x2] Protocol 'http' not on whitelist 'file'!\" >&2\n"
                            "exit 1")
        << "%1 asks the transcoder to open a 'http' address, which is not the file itself: it is "
           "not converted.";
    // Refusal words inside an indented tag line are not read as a refusal, so the plain exit-code
    // reason applies.
    QTest::newRow("refusal's words in a tag, then code 1")
        << TranscoderScript("echo '    title           : Format not on whitelist' >&2; exit 1")
        << "The transcoder converting %1 ended with code 1.";
    QTest::newRow("refusal line in a tag, then code 1")
        << TranscoderScript(
               "echo \"    title           : [hls @ 0x1] Format not on whitelist 'flv'\" >&2\n"
               "exit 1")
        << "The transcoder converting %1 ended with code 1.";
    // A refusal line after a tag line is ignored when the run ends with code 0 and a whole file.
    QTest::newRow("refusal line in a tag, then code 0 and a whole output")
        << TranscoderScript("echo '    title           : x' >&2\n"
                            "echo \"[hls @ 0x1] Format not on whitelist 'flv'\" >&2\n"
                            "printf 'new result' > \"$out\"; exit 0")
        << "";
    // The script treats out as a symbolic link and removes its target before exiting with code 0.
    QTest::newRow("its file removed while it wrote")
        << TranscoderScript("printf 'new result' > \"$out\"; rm \"$(readlink \"$out\")\"; exit 0")
        << "The output of %1 was replaced or removed";
    // Bytes without a script header cannot be started as a program.
    QTest::newRow("no program at all")
        << QByteArray("not a program") << "The transcoder could not be started for %1.";
    QTest::newRow("code 0 and a whole output")
        << TranscoderScript("printf 'new result' > \"$out\"; exit 0") << "";
}

void RowVerdictTest::onlyACleanRunWithARealFileCounts() {
    QFETCH(QByteArray, transcoder);
    QFETCH(QString, reason);
    const QString source = work->filePath(u"src/clip.flv"_s);
    QVERIFY(Fixtures::WriteFile(source, "a source"));
    const QString out = work->filePath(u"out"_s);
    const QString output = out + u"/clip.mp3"_s;
    // Seeds the output name so the test can see whether a failed row left it alone.
    QVERIFY(Fixtures::WriteFile(output, "an older result"));

    // The fixture takes a function that yields the transcoder's bytes.
    RunFixture run([transcoder] { return transcoder; });
    run.text1.setText(out);
    run.jobs.AddJob(source);
    run.run();

    if (reason.isEmpty()) {
        QCOMPARE(run.dialogs.messages(), QStringList{u"Done."_s});
        QCOMPARE(Fixtures::ReadFile(output), QByteArray("new result"));
    } else {
        // A failure adds one message naming the source before the final "Done.".
        QCOMPARE(run.dialogs.messages(),
                 QStringList({u"Failed to convert "_s + source + u"."_s, u"Done."_s}));
        // The details say why first, naming the source.
        const QString details = run.dialogs.shown[0].details;
        QVERIFY2(details.startsWith(reason.arg(source)), qPrintable(details));
        QCOMPARE(Fixtures::ReadFile(output), QByteArray("an older result"));
    }
    // No hidden or numbered leftovers remain beside the result.
    QCOMPARE(Fixtures::FolderEntries(out), QStringList{u"clip.mp3"_s});
}

QUILLMERE_TEST_MAIN(RowVerdictTest)
#include "tst_rowverdict.moc"
