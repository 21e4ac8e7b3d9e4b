#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "convert/ConversionRun.h"
#include "convert/EmbeddedTranscoder.h"
#include "joblist/JobListModel.h"
#include "platform/TextProgressBar.h"
#include "platform/WindowPointer.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/statvfs.h>

using namespace Qt::StringLiterals;

// Conversion runs where the system refuses something: a folder the user cannot write to,
// and a temporary folder whose files cannot be executed. Both need rights that a test
// running as root does not lack, so this test program runs itself again, confined: as an
// unprivileged user, or inside a mount namespace with a noexec temporary folder. The
// confined run is told its files through the environment.
class ConversionConfinedTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void unwritableOutputFolderFailsTheRow();
    void noexecTemporaryFolderRetriesFromTheCache();

private:
    struct Result {
        QStringList messages;
        QStringList details;
        QStringList reports;
        bool busy;
    };
    static Result Convert(const QString& source, const QString& outputFolder);
    static bool Confined() { return qEnvironmentVariableIsSet("QUILLMERE_CONFINED_SOURCE"); }

    QTemporaryDir work;
    QString source;
};

ConversionConfinedTest::Result ConversionConfinedTest::Convert(const QString& source,
                                                               const QString& outputFolder) {
    ScriptedDialogs dialogs;
    JobListModel jobs;
    QWidget frame;
    auto* option1 = new QRadioButton(&frame);
    auto* option2 = new QRadioButton(&frame);
    (outputFolder.isEmpty() ? option2 : option1)->setChecked(true);
    QLineEdit text1(outputFolder);
    TextProgressBar bar;
    WindowPointer pointer(&frame);
    bool busy = false;
    jobs.AddJob(source);
    PushButton2_Click(busy, {jobs, *option1, *option2, text1, bar, pointer, dialogs});
    Result result{dialogs.messages(), {}, dialogs.errorReports(), busy};
    for (const auto& shown : dialogs.ofKind(ScriptedDialogs::Kind::Message))
        result.details << shown.details;
    return result;
}

void ConversionConfinedTest::initTestCase() {
    if (Confined())
        return;
    QVERIFY(work.isValid());
    // The unprivileged run must reach the source and its folders.
    QVERIFY(QFile::setPermissions(work.path(), QFileDevice::Permissions(0x7755)));
    source = work.filePath(u"clip.flv"_s);
    QVERIFY(Fixtures::MakeFlv(source));
}

void ConversionConfinedTest::unwritableOutputFolderFailsTheRow() {
    if (Confined()) {
        if (!qEnvironmentVariableIsSet("QUILLMERE_CONFINED_OUTPUT"))
            QSKIP("only in the unprivileged run");
        const QString confinedSource = qEnvironmentVariable("QUILLMERE_CONFINED_SOURCE");
        const Result result =
            Convert(confinedSource, qEnvironmentVariable("QUILLMERE_CONFINED_OUTPUT"));
        QCOMPARE(result.messages,
                 QStringList({u"Failed to convert "_s + confinedSource + u"."_s, u"Done."_s}));
        QVERIFY2(result.details[0].contains(u"Permission denied"_s), qPrintable(result.details[0]));
        QVERIFY(result.reports.isEmpty());
        QVERIFY(!result.busy);
        QVERIFY(!QFileInfo::exists(TranscoderPath()));
        return;
    }
    const QString out = work.filePath(u"locked"_s);
    QVERIFY(QDir().mkpath(out));
    // Read and search only, for everybody; root's folder besides.
    QVERIFY(QFile::setPermissions(out, QFileDevice::Permissions(0x5555)));
    qputenv("QUILLMERE_CONFINED_SOURCE", QFile::encodeName(source));
    qputenv("QUILLMERE_CONFINED_OUTPUT", QFile::encodeName(out));
    QByteArray output;
    const int code = Fixtures::RunUnprivileged(QCoreApplication::applicationFilePath(),
                                               {u"unwritableOutputFolderFailsTheRow"_s}, &output);
    qunsetenv("QUILLMERE_CONFINED_SOURCE");
    qunsetenv("QUILLMERE_CONFINED_OUTPUT");
    QVERIFY2(code == 0, output.constData());
    QVERIFY2(output.contains("PASS   : ConversionConfinedTest::unwritableOutputFolderFailsTheRow"),
             output.constData());
    QVERIFY(QDir(out).isEmpty());
}

void ConversionConfinedTest::noexecTemporaryFolderRetriesFromTheCache() {
    if (Confined()) {
        if (!qEnvironmentVariableIsSet("QUILLMERE_CONFINED_NOEXEC"))
            QSKIP("only in the noexec run");
        const QString noexec = qEnvironmentVariable("QUILLMERE_CONFINED_NOEXEC");
        struct statvfs volume {};
        QCOMPARE(::statvfs(QFile::encodeName(noexec).constData(), &volume), 0);
        QVERIFY2(volume.f_flag & ST_NOEXEC, "the temporary folder must be mounted noexec");
        QTemporaryDir cache;
        qputenv("TEMP", QFile::encodeName(noexec));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        const QString confinedSource = qEnvironmentVariable("QUILLMERE_CONFINED_SOURCE");
        const Result result = Convert(confinedSource, {});
        QCOMPARE(result.messages, QStringList{u"Done."_s});
        QVERIFY(result.reports.isEmpty());
        QString output = confinedSource;
        output.replace(u".flv"_s, u".mp3"_s);
        QCOMPARE(Fixtures::AudioCodec(output), u"mp3"_s);
        // Both copies are gone: the refused one and the one in the cache folder.
        QVERIFY(QDir(noexec).isEmpty());
        QVERIFY(QDir(cache.filePath(u"quillmere"_s)).isEmpty());
        return;
    }
    if (!Fixtures::IsRoot() || QStandardPaths::findExecutable(u"unshare"_s).isEmpty())
        QSKIP("mounting a noexec folder needs root and unshare");
    // Inside a chroot the root is no mount point and cannot be made private.
    if (QProcess::execute(u"unshare"_s,
                          {u"--mount"_s, u"--propagation"_s, u"private"_s, u"true"_s}) != 0)
        QSKIP("this machine cannot make a private mount namespace");
    const QString mountPoint = work.filePath(u"noexec"_s);
    QVERIFY(QDir().mkpath(mountPoint));
    QProcess confined;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUILLMERE_CONFINED_SOURCE"_s, source);
    environment.insert(u"QUILLMERE_CONFINED_NOEXEC"_s, mountPoint);
    confined.setProcessEnvironment(environment);
    confined.setProcessChannelMode(QProcess::MergedChannels);
    confined.start(u"unshare"_s, {u"--mount"_s, u"--propagation"_s, u"private"_s, u"sh"_s, u"-c"_s,
                                  u"mount -t tmpfs -o noexec,mode=0700 quillmere-test \"$1\" && "_s
                                  u"exec \"$2\" noexecTemporaryFolderRetriesFromTheCache"_s,
                                  u"sh"_s, mountPoint, QCoreApplication::applicationFilePath()});
    QVERIFY(confined.waitForFinished(120000));
    const QByteArray output = confined.readAll();
    QVERIFY2(confined.exitStatus() == QProcess::NormalExit && confined.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains(
                 "PASS   : ConversionConfinedTest::noexecTemporaryFolderRetriesFromTheCache"),
             output.constData());
    QCOMPARE(Fixtures::AudioCodec(work.filePath(u"clip.mp3"_s)), u"mp3"_s);
}

QUILLMERE_TEST_MAIN(ConversionConfinedTest)
#include "tst_conversionconfined.moc"
