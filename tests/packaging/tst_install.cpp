// Installs this build with `cmake --install` into a temporary prefix and checks the
// install tree: the program folder, the bin link, the desktop entry and the icon theme
// files; then starts the installed program through the link and sees it find its
// program folder. The build folder and cmake come from packaging/Packaging.cmake.

#include "Fixtures.h"
#include "TestMain.h"
#include "app/ApplicationIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    for (const QByteArray& rawLine : FileBytes(path).split('\n')) {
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

QString SnapshotSetting(const QString& settingsFile) {
    return QSettings(settingsFile, QSettings::IniFormat)
        .value(QStringLiteral("Quillmere/Snapshot"))
        .toString();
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
    void startedThroughLinkFindsItsProgramFolder();

private:
    QString installed(const QString& relative) const { return prefix_.filePath(relative); }
    QString programFolder() const {
        return installed(QStringLiteral(QUILLMERE_INSTALL_PROGRAM_DIR));
    }

    QTemporaryDir prefix_;
};

void InstallTest::initTestCase() {
    QVERIFY(prefix_.isValid());
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DESTDIR"));
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(QUILLMERE_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(QUILLMERE_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix_.path()});
    QVERIFY(install.waitForFinished(300000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
}

void InstallTest::programFolderHoldsExactlyTheProgramFiles() {
    QStringList expected{QStringLiteral("HAND-M.CUR"), QStringLiteral("Samples"),
                         QStringLiteral("drag.ico"), QStringLiteral("quillmere")};
    if (QUILLMERE_INSTALL_SKIN)
        expected << QStringLiteral("x");
    expected.sort();
    QStringList actual = FolderEntries(programFolder());
    actual.sort();
    QCOMPARE(actual, expected);

    const QStringList samples = FolderEntries(programFolder() + QStringLiteral("/Samples"));
    QVERIFY(!samples.isEmpty());
    QCOMPARE(samples, FolderEntries(Fixtures::ProgramFolder() + QStringLiteral("/Samples")));

    const QFileInfo executable(programFolder() + QStringLiteral("/quillmere"));
    QVERIFY(executable.isFile());
    QVERIFY(!executable.isSymLink());
    QVERIFY(executable.isExecutable());
    QVERIFY(executable.permissions() & QFile::ExeOther);
}

void InstallTest::programFilesMatchTheBuild_data() {
    QTest::addColumn<QString>("relative");
    QTest::newRow("hand cursor") << QStringLiteral("HAND-M.CUR");
    QTest::newRow("drag picture") << QStringLiteral("drag.ico");
    const QStringList samples =
        FolderEntries(Fixtures::ProgramFolder() + QStringLiteral("/Samples"));
    for (const QString& sample : samples)
        QTest::newRow(qPrintable(sample)) << QStringLiteral("Samples/") + sample;
    if (QUILLMERE_INSTALL_SKIN)
        QTest::newRow("skin") << QStringLiteral("x/o.cjs");
}

void InstallTest::programFilesMatchTheBuild() {
    QFETCH(QString, relative);
    const QByteArray built = FileBytes(Fixtures::ProgramFolder() + u'/' + relative);
    QVERIFY2(!built.isEmpty(), "the build did not produce it");
    QCOMPARE(FileBytes(programFolder() + u'/' + relative), built);
    // Everyone may read what an installed program reads from its folder.
    QVERIFY(QFileInfo(programFolder() + u'/' + relative).permissions() & QFile::ReadOther);
}

void InstallTest::binLinkIsRelativeAndResolvesToTheProgram() {
    const QString link = installed(QStringLiteral("bin/quillmere"));
    QVERIFY(QFileInfo(link).isSymLink());
    const QString text = LinkText(link);
    QVERIFY2(!text.isEmpty() && !text.startsWith(QLatin1Char('/')), qPrintable(text));
    QCOMPARE(QFileInfo(link).canonicalFilePath(),
             QFileInfo(programFolder() + QStringLiteral("/quillmere")).canonicalFilePath());
}

void InstallTest::iconIsInstalledInTheTheme_data() {
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void InstallTest::iconIsInstalledInTheTheme() {
    QFETCH(int, size);
    const QString path =
        installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/quillmere.png").arg(size));
    QImage icon;
    QVERIFY2(icon.load(path, "PNG"), qPrintable(path));
    QCOMPARE(icon.size(), QSize(size, size));
    QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32),
             ApplicationIconImage(size).convertToFormat(QImage::Format_ARGB32));
}

void InstallTest::desktopEntryStartsTheInstalledProgram() {
    const QMap<QString, QString> entry =
        DesktopEntry(installed(QStringLiteral("share/applications/quillmere.desktop")));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Quillmere"));
    QCOMPARE(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
    // Exec names the program in the prefix's bin folder (found on the search path),
    // Icon the name of the theme's icon files.
    const QString exec = entry.value(QStringLiteral("Exec"));
    QCOMPARE(QFileInfo(installed(QStringLiteral("bin/") + exec)).canonicalFilePath(),
             QFileInfo(programFolder() + QStringLiteral("/quillmere")).canonicalFilePath());
    const QString icon = entry.value(QStringLiteral("Icon"));
    QVERIFY(!icon.isEmpty());
    QVERIFY(QFileInfo::exists(
        installed(QStringLiteral("share/icons/hicolor/48x48/apps/%1.png").arg(icon))));
}

void InstallTest::desktopEntryValidates() {
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is missing (Debian package desktop-file-utils)");
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {installed(QStringLiteral("share/applications/quillmere.desktop"))});
    QVERIFY(validate.waitForFinished(60000));
    const QByteArray output = validate.readAll();
    QVERIFY2(validate.exitCode() == 0 && output.trimmed().isEmpty(), output.constData());
}

// The first start records the files of its "Samples" folder under "Snapshot"; a
// non-empty value shows that the program, started through bin/quillmere, looked in the
// installed program folder, where its cursors sit beside the samples.
void InstallTest::startedThroughLinkFindsItsProgramFolder() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("temp"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("TEMP"), home.filePath(QStringLiteral("temp")));
    const QString settingsFile = home.filePath(QStringLiteral("config/Halvenor.ini"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(installed(QStringLiteral("bin/quillmere")), {});
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(30000);
    });

    // The kernel's view of the running executable, which is where the program looks for
    // its folder.
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(program.processId())).symLinkTarget(),
             QFileInfo(programFolder() + QStringLiteral("/quillmere")).canonicalFilePath());

    QTRY_VERIFY2_WITH_TIMEOUT(!SnapshotSetting(settingsFile).isEmpty() ||
                                  program.state() == QProcess::NotRunning,
                              "no \"Snapshot\" recorded: the program did not find the "
                              "Samples folder beside its executable",
                              15000);
    QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());
    QVERIFY(!SnapshotSetting(settingsFile).isEmpty());
}

QUILLMERE_TEST_MAIN(InstallTest)
#include "tst_install.moc"
