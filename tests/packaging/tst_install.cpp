// Installs this build with `cmake --install` into a temporary prefix and checks the
// install tree: the program folder, the bin link, the desktop entry, the AppStream file,
// the manual page and the icon theme files; then starts the installed program through the
// link and sees it find its program folder and add a file named on its command line. The
// build folder and cmake come from packaging/Packaging.cmake.

#include "Fixtures.h"
#include "ProgramRun.h"
#include "TestMain.h"
#include "app/ApplicationIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QStringList FolderEntries(const QString& path) {
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The link text itself (not its resolved target).
QString LinkText(const QString& path) {
    char buffer[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(buffer, int(length)));
}

// The keys of the [Desktop Entry] group of a desktop file.
QMap<QString, QString> DesktopEntry(const QString& path) {
    QMap<QString, QString> entry;
    bool inGroup = false;
    for (const QByteArray& rawLine : Fixtures::ReadFile(path).split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
        } else if (inGroup && line.contains(QLatin1Char('=')) &&
                   !line.startsWith(QLatin1Char('#'))) {
            const int equals = line.indexOf(QLatin1Char('='));
            entry.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return entry;
}

// Runs a tool that checks a file; its merged output, or nothing when the tool is missing.
struct ToolRun {
    bool found = false;
    int exitCode = -1;
    QByteArray output;
};

ToolRun RunTool(const QString& name, const QStringList& arguments) {
    ToolRun run;
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty())
        return run;
    run.found = true;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.output = process.readAll();
    return run;
}

// The elements of an XML file by their path below the root ("provides/mediatype"), each
// with its text and, under "@name", its attributes; the first of each path counts.
QMap<QString, QString> XmlValues(const QString& path) {
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QXmlStreamReader xml(&file);
    QStringList trail;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            trail.append(xml.name().toString());
            const QString key = trail.mid(1).join(u'/');
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                const QString attributeKey = key + u'@' + attribute.name().toString();
                if (!values.contains(attributeKey))
                    values.insert(attributeKey, attribute.value().toString());
            }
            if (!values.contains(key))
                values.insert(key, QString());
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            const QString key = trail.mid(1).join(u'/');
            if (values.value(key).isEmpty())
                values.insert(key, xml.text().toString().trimmed());
        } else if (xml.isEndElement()) {
            trail.removeLast();
        }
    }
    if (xml.hasError())
        values.insert(u"error"_s, xml.errorString());
    return values;
}

QString SnapshotSetting(const QString& settingsFile) {
    return QSettings(settingsFile, QSettings::IniFormat).value(u"Quillmere/Snapshot"_s).toString();
}

} // namespace

class InstallTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void programFolderHoldsExactlyTheProgramFiles();
    void programFilesMatchTheBuild_data();
    void programFilesMatchTheBuild();
    void binLinkIsRelativeAndResolvesToTheProgram();
    void iconIsInstalledInTheTheme_data();
    void iconIsInstalledInTheTheme();
    void desktopEntryStartsTheInstalledProgram();
    void desktopEntryValidates();
    void metainfoDescribesTheDesktopEntry();
    void metainfoValidates();
    void manualPageDocumentsEveryOption();
    void startedThroughLinkFindsItsProgramFolder();
    void startedWithAFileAddsThatRow();

private:
    QString installed(const QString& relative) const { return prefix_.filePath(relative); }
    QString desktopEntry() const {
        return installed(u"share/applications/org.quillmere.Quillmere.desktop"_s);
    }
    QString metainfo() const {
        return installed(u"share/metainfo/org.quillmere.Quillmere.metainfo.xml"_s);
    }
    QString programFolder() const {
        return installed(QStringLiteral(QUILLMERE_INSTALL_PROGRAM_DIR));
    }

    QTemporaryDir prefix_;
};

void InstallTest::initTestCase() {
    QVERIFY(prefix_.isValid());
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DESTDIR"_s);
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(
        QStringLiteral(QUILLMERE_CMAKE_COMMAND),
        {u"--install"_s, QStringLiteral(QUILLMERE_BUILD_DIR), u"--prefix"_s, prefix_.path()});
    QVERIFY(install.waitForFinished(300000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
}

void InstallTest::programFolderHoldsExactlyTheProgramFiles() {
    QStringList expected{u"HAND-M.CUR"_s, u"Samples"_s, u"drag.ico"_s, u"quillmere"_s};
    if (QUILLMERE_INSTALL_SKIN)
        expected << u"x"_s;
    expected.sort();
    QStringList actual = FolderEntries(programFolder());
    actual.sort();
    QCOMPARE(actual, expected);

    const QStringList samples = FolderEntries(programFolder() + u"/Samples"_s);
    QVERIFY(!samples.isEmpty());
    QCOMPARE(samples, FolderEntries(Fixtures::ProgramFolder() + u"/Samples"_s));

    const QFileInfo executable(programFolder() + u"/quillmere"_s);
    QVERIFY(executable.isFile());
    QVERIFY(!executable.isSymLink());
    QVERIFY(executable.isExecutable());
    QVERIFY(executable.permissions() & QFile::ExeOther);
}

void InstallTest::programFilesMatchTheBuild_data() {
    QTest::addColumn<QString>("relative");
    QTest::newRow("hand cursor") << u"HAND-M.CUR"_s;
    QTest::newRow("drag picture") << u"drag.ico"_s;
    const QStringList samples = FolderEntries(Fixtures::ProgramFolder() + u"/Samples"_s);
    for (const QString& sample : samples)
        QTest::newRow(qPrintable(sample)) << u"Samples/"_s + sample;
    if (QUILLMERE_INSTALL_SKIN)
        QTest::newRow("skin") << u"x/o.cjs"_s;
}

void InstallTest::programFilesMatchTheBuild() {
    QFETCH(QString, relative);
    const QByteArray built = Fixtures::ReadFile(Fixtures::ProgramFolder() + u'/' + relative);
    QVERIFY2(!built.isEmpty(), "the build did not produce it");
    QCOMPARE(Fixtures::ReadFile(programFolder() + u'/' + relative), built);
    // Everyone may read what an installed program reads from its folder.
    QVERIFY(QFileInfo(programFolder() + u'/' + relative).permissions() & QFile::ReadOther);
}

void InstallTest::binLinkIsRelativeAndResolvesToTheProgram() {
    const QString link = installed(u"bin/quillmere"_s);
    QVERIFY(QFileInfo(link).isSymLink());
    const QString text = LinkText(link);
    QVERIFY2(!text.isEmpty() && !text.startsWith(QLatin1Char('/')), qPrintable(text));
    QCOMPARE(QFileInfo(link).canonicalFilePath(),
             QFileInfo(programFolder() + u"/quillmere"_s).canonicalFilePath());
}

void InstallTest::iconIsInstalledInTheTheme_data() {
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void InstallTest::iconIsInstalledInTheTheme() {
    QFETCH(int, size);
    const QString path = installed(u"share/icons/hicolor/%1x%1/apps/quillmere.png"_s.arg(size));
    QImage icon;
    QVERIFY2(icon.load(path, "PNG"), qPrintable(path));
    QCOMPARE(icon.size(), QSize(size, size));
    QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32),
             ApplicationIconImage(size).convertToFormat(QImage::Format_ARGB32));
}

void InstallTest::desktopEntryStartsTheInstalledProgram() {
    const QMap<QString, QString> entry = DesktopEntry(desktopEntry());
    QCOMPARE(entry.value(u"Type"_s), u"Application"_s);
    QCOMPARE(entry.value(u"Name"_s), u"Quillmere"_s);
    QCOMPARE(entry.value(u"Terminal"_s), u"false"_s);
    // Exec names the program in the prefix's bin folder (found on the search path) and
    // takes the files that the file manager opens with it, several at once; Icon names the
    // theme's icon files.
    const QStringList exec = entry.value(u"Exec"_s).split(u' ');
    QCOMPARE(exec.size(), 2);
    QCOMPARE(exec.at(1), u"%F"_s);
    QCOMPARE(QFileInfo(installed(u"bin/"_s + exec.at(0))).canonicalFilePath(),
             QFileInfo(programFolder() + u"/quillmere"_s).canonicalFilePath());
    // The shared MIME database's type for FLV files.
    QCOMPARE(entry.value(u"MimeType"_s), u"video/x-flv;"_s);
    const QString icon = entry.value(u"Icon"_s);
    QVERIFY(!icon.isEmpty());
    QVERIFY(QFileInfo::exists(installed(u"share/icons/hicolor/48x48/apps/%1.png"_s.arg(icon))));
}

void InstallTest::desktopEntryValidates() {
    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is missing (Debian package desktop-file-utils)");
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {desktopEntry()});
    QVERIFY(validate.waitForFinished(60000));
    const QByteArray output = validate.readAll();
    QVERIFY2(validate.exitCode() == 0 && output.trimmed().isEmpty(), output.constData());
}

// Software centres find the program by its id, which must name the desktop entry; and it
// opens what the desktop entry says it opens.
void InstallTest::metainfoDescribesTheDesktopEntry() {
    QVERIFY2(QFileInfo(metainfo()).isFile(), qPrintable(metainfo()));
    const QMap<QString, QString> component = XmlValues(metainfo());
    QVERIFY2(!component.contains(u"error"_s), qPrintable(component.value(u"error"_s)));
    QCOMPARE(component.value(u"@type"_s), u"desktop-application"_s);
    const QString id = component.value(u"id"_s);
    QCOMPARE(QFileInfo(desktopEntry()).fileName(), id + u".desktop"_s);
    QCOMPARE(component.value(u"launchable"_s), id + u".desktop"_s);
    QCOMPARE(component.value(u"project_license"_s), u"GPL-3.0-or-later"_s);
    QCOMPARE(component.value(u"provides/mediatype"_s) + u';',
             DesktopEntry(desktopEntry()).value(u"MimeType"_s));
    QVERIFY(component.contains(u"content_rating@type"_s));
    QCOMPARE(component.value(u"releases/release@version"_s), QStringLiteral(QUILLMERE_VERSION));
}

void InstallTest::metainfoValidates() {
    const ToolRun validate =
        RunTool(u"appstreamcli"_s, {u"validate"_s, u"--no-net"_s, u"--pedantic"_s, metainfo()});
    if (!validate.found)
        QSKIP("appstreamcli is missing (Debian package appstream)");
    QVERIFY2(validate.exitCode == 0, validate.output.constData());
    // Pedantic notes aside, not a single issue: the id's capital follows the desktop's
    // custom for reverse-DNS ids.
    for (const QByteArray& line : validate.output.split('\n'))
        QVERIFY2(!QRegularExpression(u"^[EWI]: "_s).match(QString::fromUtf8(line)).hasMatch(),
                 validate.output.constData());
}

// The installed manual page, as `man` shows it, names every option that the installed
// program's help lists, and has the sections a user looks for.
void InstallTest::manualPageDocumentsEveryOption() {
    const QString page = installed(u"share/man/man1/quillmere.1.gz"_s);
    QVERIFY(QFileInfo(page).isFile());
    QVERIFY(Fixtures::ReadFile(page).startsWith("\x1f\x8b"));
    const ToolRun man = RunTool(u"man"_s, {u"--warnings"_s, u"-l"_s, page});
    if (!man.found)
        QSKIP("man is missing (Debian package man-db)");
    QCOMPARE(man.exitCode, 0);
    const QString shown = QString::fromUtf8(man.output);
    for (const QString& heading :
         {u"NAME"_s, u"SYNOPSIS"_s, u"OPTIONS"_s, u"FILES"_s, u"ENVIRONMENT"_s})
        QVERIFY2(shown.contains(u'\n' + heading + u'\n'), qPrintable(heading));
    for (const QString& word : {u"Halvenor.ini"_s, u"TEMP"_s, u"XDG_CONFIG_HOME"_s,
                                QStringLiteral(QUILLMERE_INSTALL_PROGRAM_DIR)})
        QVERIFY2(shown.contains(word), qPrintable(word));

    const ProgramRun help = RunProgram(installed(u"bin/quillmere"_s), {u"--help"_s});
    QCOMPARE(help.exitCode, 0);
    const QRegularExpression option(u"^  (-\\w, --[\\w-]+)"_s, QRegularExpression::MultilineOption);
    int options = 0;
    for (const QRegularExpressionMatch& match :
         option.globalMatch(QString::fromLocal8Bit(help.standardOutput))) {
        ++options;
        QVERIFY2(shown.contains(match.captured(1)), qPrintable(match.captured(1)));
    }
    QCOMPARE(options, 2);
    // The formatter found nothing to warn about.
    QVERIFY2(!shown.contains(u"troff:"_s), qPrintable(shown));
}

// The first start records the files of its "Samples" folder under "Snapshot"; a
// non-empty value shows that the program, started through bin/quillmere, looked in the
// installed program folder, where its cursors sit beside the samples.
void InstallTest::startedThroughLinkFindsItsProgramFolder() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir().mkpath(home.filePath(u"temp"_s)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    environment.insert(u"TEMP"_s, home.filePath(u"temp"_s));
    const QString settingsFile = home.filePath(u"config/Halvenor.ini"_s);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(installed(u"bin/quillmere"_s), {});
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(30000);
    });

    // The kernel's view of the running executable, which is where the program looks for
    // its folder.
    QCOMPARE(QFileInfo(u"/proc/%1/exe"_s.arg(program.processId())).symLinkTarget(),
             QFileInfo(programFolder() + u"/quillmere"_s).canonicalFilePath());

    QTRY_VERIFY2_WITH_TIMEOUT(!SnapshotSetting(settingsFile).isEmpty() ||
                                  program.state() == QProcess::NotRunning,
                              "no \"Snapshot\" recorded: the program did not find the "
                              "Samples folder beside its executable",
                              15000);
    QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());
    QVERIFY(!SnapshotSetting(settingsFile).isEmpty());
}

// "Open With" from the file manager starts the installed program with the file.
void InstallTest::startedWithAFileAddsThatRow() {
    QTemporaryDir videos;
    QVERIFY(videos.isValid());
    const QString clip = videos.filePath(u"holiday clip.flv"_s);
    QVERIFY(Fixtures::MakeFlv(clip));
    const ProgramRun run = RunProgram(installed(u"bin/quillmere"_s), {clip});
    QVERIFY2(run.finished, run.standardError.constData());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.rows, run.standardError.constData());
    QCOMPARE(*run.rows, QStringList{clip});
}

QUILLMERE_TEST_MAIN(InstallTest)
#include "tst_install.moc"
