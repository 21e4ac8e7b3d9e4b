// Builds the Debian package of this build with cpack into a temporary folder and checks it
// as Debian does: lintian finds no error and no warning beyond the ones listed here, and
// /usr/share/doc/quillmere holds a machine-readable copyright file that names the licences
// of the program and of the ffmpeg it embeds, and a changelog for the package's version.

#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Outcome of one command: exitCode stays -1 unless the process finished normally, and output holds
// its standard output, which with merged channels also carries standard error.
struct Run {
    int exitCode = -1;
    QByteArray output;
};

// Waits up to 300000 ms, five minutes; a command that cannot start, times out or crashes keeps
// exitCode at -1, while whatever output it wrote is still read. With SeparateChannels, standard
// error is left out of output, so it cannot spoil the text being parsed.
Run RunCommand(const QString& program, const QStringList& arguments,
               QProcess::ProcessChannelMode channels = QProcess::MergedChannels) {
    Run run;
    QProcess process;
    process.setProcessChannelMode(channels);
    process.start(program, arguments);
    if (process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    return run;
}

// The paragraphs of a Debian control-style file (copyright): fields by name, continuation
// lines joined with newlines.
QList<QMap<QString, QString>> Paragraphs(const QString& text) {
    // Starts with one empty paragraph so the first field has somewhere to go.
    QList<QMap<QString, QString>> paragraphs{QMap<QString, QString>()};
    QString field;
    for (const QString& line : text.split(u'\n')) {
        // A blank line ends the paragraph; a run of blank lines opens only one new paragraph, and
        // clearing field keeps a later indented line from joining a field of the paragraph before.
        if (line.trimmed().isEmpty()) {
            if (!paragraphs.last().isEmpty())
                paragraphs.append(QMap<QString, QString>());
            field.clear();
        } else if (line.startsWith(u' ') && !field.isEmpty()) {
            paragraphs.last()[field] += u'\n' + line.mid(1);
        } else if (const int colon = line.indexOf(u':'); colon > 0) {
            field = line.left(colon);
            paragraphs.last().insert(field, line.mid(colon + 1).trimmed());
        }
    }
    // Drops the empty paragraph left by trailing blank lines or by an empty text.
    if (paragraphs.last().isEmpty())
        paragraphs.removeLast();
    return paragraphs;
}

// The first line of a field value, which in a License field is the licence's short name.
QString FirstLine(const QString& text) {
    return text.section(u'\n', 0, 0).trimmed();
}

} // namespace

class DebianPackageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lintianFindsNoErrorAndNoUnlistedWarning();
    void copyrightNamesTheProgramAndTheEmbeddedTranscoder();
    void changelogIsForThePackagesVersion();
    void relationsNameWhatTheProgramUses_data();
    void relationsNameWhatTheProgramUses();

private:
    // Path of a file inside the tree that dpkg-deb extracted from the package.
    QString unpacked(const QString& relative) const {
        return folder_.filePath(u"root/"_s + relative);
    }
    QString fileText(const QString& relative) const;

    // Holds the built package and its extracted tree for all tests of the class.
    QTemporaryDir folder_;
    QString deb_;
};

void DebianPackageTest::initTestCase() {
    QVERIFY(folder_.isValid());
    // The cpack command and build folder come from build-time macros; -B puts the package in
    // folder_.
    const Run cpack = RunCommand(QStringLiteral(QUILLMERE_CPACK_COMMAND),
                                 {u"-G"_s, u"DEB"_s, u"-B"_s, folder_.path(), u"--config"_s,
                                  QStringLiteral(QUILLMERE_BUILD_DIR) + u"/CPackConfig.cmake"_s});
    QVERIFY2(cpack.exitCode == 0, cpack.output.constData());
    // Exactly one quillmere_*.deb is expected, the package of this build.
    const QStringList debs = QDir(folder_.path()).entryList({u"quillmere_*.deb"_s}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    deb_ = folder_.filePath(debs.first());
    // Extracts the package's files under root, where unpacked finds them.
    const Run unpack = RunCommand(u"dpkg-deb"_s, {u"-x"_s, deb_, folder_.filePath(u"root"_s)});
    QVERIFY2(unpack.exitCode == 0, unpack.output.constData());
}

QString DebianPackageTest::fileText(const QString& relative) const {
    QFile file(unpacked(relative));
    // A .gz file is read through gzip -dc; any failure gives an empty string, which the callers
    // reject.
    if (relative.endsWith(u".gz"_s)) {
        const Run gunzip =
            RunCommand(u"gzip"_s, {u"-dc"_s, unpacked(relative)}, QProcess::SeparateChannels);
        return gunzip.exitCode == 0 ? QString::fromUtf8(gunzip.output) : QString();
    }
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void DebianPackageTest::lintianFindsNoErrorAndNoUnlistedWarning() {
    const QString lintian = QStandardPaths::findExecutable(u"lintian"_s);
    if (lintian.isEmpty())
        QSKIP("lintian is missing (Debian package lintian)");
    // initial-upload-closes-no-bugs: the package is not meant for Debian's archive, so
    // there is no bug asking for it that its first changelog entry could close.
    const QStringList allowedWarnings{u"initial-upload-closes-no-bugs"_s};
    // lintian's exit code is not required to be 0; its tag lines decide the result.
    const Run run = RunCommand(
        lintian, {u"--pedantic"_s, u"--display-info"_s, u"--display-experimental"_s, deb_});
    const QString output = QString::fromUtf8(run.output);
    // Matches lintian's tag lines for the package, capturing the level letter and the tag name;
    // other lines are passed over.
    const QRegularExpression tagLine(u"^([EWIPXO]): quillmere[^:]*: (\\S+)"_s,
                                     QRegularExpression::MultilineOption);
    int tags = 0;
    for (const QRegularExpressionMatch& match : tagLine.globalMatch(output)) {
        ++tags;
        const QString level = match.captured(1);
        // Any error fails the test and prints all of lintian's output.
        QVERIFY2(level != u"E"_s, qPrintable(output));
        QVERIFY2(level != u"W"_s || allowedWarnings.contains(match.captured(2)),
                 qPrintable(output));
    }
    // lintian ran and looked at the package: it names the listed warning.
    QVERIFY2(tags > 0 && run.exitCode >= 0, qPrintable(output));
}

void DebianPackageTest::copyrightNamesTheProgramAndTheEmbeddedTranscoder() {
    const QString text = fileText(u"usr/share/doc/quillmere/copyright"_s);
    QVERIFY(!text.isEmpty());
    const QList<QMap<QString, QString>> paragraphs = Paragraphs(text);
    // A header paragraph and at least two more.
    QVERIFY(paragraphs.size() >= 3);
    // The first paragraph is the header of the machine-readable format.
    QCOMPARE(paragraphs.first().value(u"Format"_s),
             u"https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"_s);
    QCOMPARE(paragraphs.first().value(u"Upstream-Name"_s), u"Quillmere"_s);

    QMap<QString, QString> licenceOfFiles;
    QMap<QString, QMap<QString, QString>> filesParagraph;
    QStringList licenceTexts;
    // Paragraphs with Files map their file pattern to their licence and to the whole paragraph;
    // the others are standalone licence paragraphs carrying a licence's text.
    for (const QMap<QString, QString>& paragraph : paragraphs.mid(1)) {
        const QString licence = FirstLine(paragraph.value(u"License"_s));
        QVERIFY2(!licence.isEmpty(), qPrintable(text));
        if (paragraph.contains(u"Files"_s)) {
            QVERIFY(!paragraph.value(u"Copyright"_s).isEmpty());
            licenceOfFiles.insert(paragraph.value(u"Files"_s), licence);
            filesParagraph.insert(paragraph.value(u"Files"_s), paragraph);
        } else {
            licenceTexts.append(licence);
            // Debian's own copy of the licence, which lintian wants named for the GPL.
            const QString number = licence.mid(4, 1);
            QVERIFY2(paragraph.value(u"License"_s)
                         .contains(u"/usr/share/common-licenses/GPL-"_s + number),
                     qPrintable(licence));
            // That file must also exist on the machine running the test.
            QVERIFY(QFile::exists(u"/usr/share/common-licenses/GPL-"_s + number));
        }
    }
    // The program's own licence, the one of LICENSE.
    QCOMPARE(licenceOfFiles.value(u"*"_s), u"GPL-3+"_s);
    // The embedded ffmpeg: GPL in Debian's build, and the version that this build embeds.
    QCOMPARE(licenceOfFiles.value(u"transcoder/ffmpeg"_s), u"GPL-2+"_s);
    const Run version = RunCommand(QStringLiteral(QUILLMERE_TRANSCODER_SOURCE),
                                   {u"-hide_banner"_s, u"-version"_s}, QProcess::SeparateChannels);
    const QRegularExpressionMatch banner =
        QRegularExpression(u"^ffmpeg version (\\S+) Copyright \\(c\\) (.+)$"_s,
                           QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(version.output));
    QVERIFY(banner.hasMatch());
    QVERIFY(text.contains(u"(version "_s + banner.captured(1) + u')'));
    QCOMPARE(filesParagraph.value(u"transcoder/ffmpeg"_s).value(u"Copyright"_s),
             banner.captured(2));
    // The embedded build was configured with --enable-gpl, which matches the GPL-2+ licence above.
    QVERIFY(QString::fromUtf8(RunCommand(QStringLiteral(QUILLMERE_TRANSCODER_SOURCE),
                                         {u"-hide_banner"_s, u"-buildconf"_s})
                                  .output)
                .contains(u"--enable-gpl"_s));
    // Every licence named has its text.
    licenceTexts.sort();
    // Exactly the two licences used above have a text paragraph.
    QCOMPARE(licenceTexts, (QStringList{u"GPL-2+"_s, u"GPL-3+"_s}));
    // The text of the program's licence, as LICENSE holds it, is Debian's GPL-3.
    QFile licence(QStringLiteral(QUILLMERE_SOURCE_DIR) + u"/LICENSE"_s);
    QFile common(u"/usr/share/common-licenses/GPL-3"_s);
    QVERIFY(licence.open(QIODevice::ReadOnly) && common.open(QIODevice::ReadOnly));
    // The two files must match byte for byte.
    QCOMPARE(licence.readAll(), common.readAll());
}

void DebianPackageTest::changelogIsForThePackagesVersion() {
    const QString changelog = fileText(u"usr/share/doc/quillmere/changelog.Debian.gz"_s);
    QVERIFY(!changelog.isEmpty());
    const Run field =
        RunCommand(u"dpkg-deb"_s, {u"--field"_s, deb_, u"Version"_s}, QProcess::SeparateChannels);
    const QString version = QString::fromUtf8(field.output).trimmed();
    // The program's version followed by a Debian revision after a hyphen.
    QVERIFY(version.startsWith(QStringLiteral(QUILLMERE_VERSION) + u'-'));
    // The first changelog line starts with the package name and that version in brackets.
    QVERIFY2(changelog.startsWith(u"quillmere ("_s + version + u") "_s), qPrintable(changelog));
    // dpkg reads it as a changelog.
    QTemporaryDir folder;
    // dpkg-parsechangelog reads a plain file, so the unzipped text is written out first.
    QFile plain(folder.filePath(u"changelog"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write(changelog.toUtf8()) > 0);
    plain.close();
    const Run parsed =
        RunCommand(u"dpkg-parsechangelog"_s, {u"-l"_s, plain.fileName(), u"-S"_s, u"Version"_s},
                   QProcess::SeparateChannels);
    // The version dpkg parses out of the changelog is the package's own.
    QCOMPARE(QString::fromUtf8(parsed.output).trimmed(), version);
}

void DebianPackageTest::relationsNameWhatTheProgramUses_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("package");
    // Each row names a field of the package's control data and a package that must appear in it.
    QTest::newRow("the transcoder's libraries") << u"Depends"_s << u"ffmpeg"_s;
    QTest::newRow("the window") << u"Depends"_s << u"libqt6widgets6"_s;
    QTest::newRow("the desktop's message bus") << u"Depends"_s << u"libqt6dbus6"_s;
    QTest::newRow("a native window on Wayland") << u"Recommends"_s << u"qt6-wayland"_s;
}

void DebianPackageTest::relationsNameWhatTheProgramUses() {
    QFETCH(QString, field);
    QFETCH(QString, package);
    const Run relations =
        RunCommand(u"dpkg-deb"_s, {u"--field"_s, deb_, field}, QProcess::SeparateChannels);
    QCOMPARE(relations.exitCode, 0);
    QStringList names;
    // Relations are split at commas and each keeps only its first word, so a version constraint in
    // brackets after a name is dropped and only the package name is compared.
    for (const QString& relation : QString::fromUtf8(relations.output).split(u','))
        names.append(relation.trimmed().section(u' ', 0, 0));
    QVERIFY2(names.contains(package), relations.output.constData());
}

QUILLMERE_TEST_MAIN(DebianPackageTest)
#include "tst_debianpackage.moc"
