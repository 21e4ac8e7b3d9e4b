/*
 * Test helpers that make real FLV media with ffmpeg and read it back with ffprobe, find ffmpeg
 * processes working on a file by scanning /proc, read and write files, and point the program's
 * settings store at a chosen folder through XDG_CONFIG_HOME. SettingsFilePath reads that variable
 * at each call, so it follows a StoreOfItsOwn, which replaces the variable for its lifetime and
 * restores the earlier value when destroyed. RunUnprivileged switches users through setpriv only
 * when IsRoot holds, and then calls LetOtherUsersLoadTheLayers, whose copy of the library is made
 * once per test process.
 */
#include "Fixtures.h"

#include "platform/Failure.h"
#include "platform/FileContent.h"
#include "platform/FileStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace Fixtures {

bool MakeFlv(const QString& path, double seconds, bool audio, int toneHz) {
    // The folder is made first because ffmpeg does not create missing folders for its output.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The picture comes from a lavfi test source of 160x120 at 15 frames per second; the duration
    // is printed as given, so seconds = 1.5 gives duration=1.5.
    QStringList arguments{QStringLiteral("-hide_banner"),
                          QStringLiteral("-loglevel"),
                          QStringLiteral("error"),
                          QStringLiteral("-nostdin"),
                          QStringLiteral("-y"),
                          QStringLiteral("-f"),
                          QStringLiteral("lavfi"),
                          QStringLiteral("-i"),
                          QStringLiteral("testsrc=size=160x120:rate=15:duration=%1").arg(seconds)};
    // The tone is a second lavfi input, so the output holds a video stream and an audio stream of
    // the same length.
    if (audio)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=%1:duration=%2").arg(toneHz).arg(seconds);
    arguments << QStringLiteral("-c:v") << QStringLiteral("flv1");
    if (audio)
        arguments << QStringLiteral("-c:a") << QStringLiteral("adpcm_swf") << QStringLiteral("-ar")
                  << QStringLiteral("22050");
    arguments << QStringLiteral("-f") << QStringLiteral("flv") << path;
    QProcess ffmpeg;
    // ffmpeg's errors reach the test's own output, where a failed run can be read.
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    // Success needs all of these: an end within 60 s, a normal exit, exit code 0 and a non-empty
    // output file.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
}

// One entry of the first audio stream, as ffprobe prints it; empty when there is none.
static QString ProbeAudioStream(const QString& path, const QString& entry) {
    // With csv=p=0 ffprobe prints only the value, and trimming removes its line end; when there is
    // no audio stream nothing is printed, so the result is empty.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                 QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=") + entry, QStringLiteral("-of"),
                 QStringLiteral("csv=p=0"), path});
    probe.waitForFinished(60000);
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

QString AudioCodec(const QString& path) {
    return ProbeAudioStream(path, QStringLiteral("codec_name"));
}

double AudioSeconds(const QString& path) {
    bool ok = false;
    // Empty or non-numeric output fails the conversion and gives -1, which no real duration can
    // be.
    const double seconds = ProbeAudioStream(path, QStringLiteral("duration")).toDouble(&ok);
    return ok ? seconds : -1;
}

// True when one of the process's open files is the path (the transcoder gets its files
// open, so its command line names none of them).
static bool HasOpen(const QString& processFolder, const QString& path) {
    // Each entry under /proc/<pid>/fd is a link to what the descriptor has open. The match
    // compares texts exactly, so path must be in the same absolute form as the link targets.
    QDirIterator fds(processFolder + QStringLiteral("/fd"), QDir::Files | QDir::System);
    while (fds.hasNext()) {
        if (QFileInfo(fds.next()).symLinkTarget() == path)
            return true;
    }
    return false;
}

// Lists every process whose name is exactly ffmpeg, except this test process, that names the path
// on its command line or has it open.
QList<qint64> Transcoders(const QString& path) {
    QList<qint64> found;
    // The command line is matched on raw bytes as a substring, so a file whose path begins with
    // the same text matches too: a search for /t/a.flv also finds a process naming /t/a.flv.mp3.
    const QByteArray needle = QFile::encodeName(path);
    QDirIterator proc(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (proc.hasNext()) {
        const QString entry = proc.next();
        bool isNumber = false;
        const qint64 pid = QFileInfo(entry).fileName().toLongLong(&isNumber);
        if (!isNumber || pid == QCoreApplication::applicationPid())
            continue;
        QFile name(entry + QStringLiteral("/comm"));
        // A process that ended after the folder was listed can no longer be opened and is skipped.
        if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "ffmpeg")
            continue;
        QFile commandLine(entry + QStringLiteral("/cmdline"));
        if ((commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(needle)) ||
            HasOpen(entry, path))
            found.append(pid);
    }
    return found;
}

QStringList FolderEntries(const QString& folder) {
    // System includes entries such as pipes and sockets, which AllEntries alone would leave out.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& content) {
    // The write counts as done only when every byte was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// Without O_TRUNC an existing longer file keeps its tail: writing "ab" over "xyz" leaves "abz".
// The mode 0600 applies only when the file is created.
void WriteBytesToFile(const QByteArray& bytes, const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw FailureFromErrno(errno, path);
    const int error = WriteAll(fd, bytes);
    // WriteAll returns the error number itself, so it is passed on directly; the descriptor is
    // closed before throwing so it does not stay open.
    if (error != 0) {
        ::close(fd);
        throw FailureFromErrno(error, path);
    }
    // A failing close can still report an error for the data written, so it is thrown too.
    if (::close(fd) != 0)
        throw FailureFromErrno(errno, path);
}

QString SettingsFilePath() {
    // Read at each call: a test may point the store at a folder of its own.
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Halvenor.ini"));
}

// The sync writes the empty store to the file now, before the program under test reads it.
void ClearSettings() {
    QSettings store(SettingsFilePath(), QSettings::IniFormat);
    store.clear();
    store.sync();
}

// The temporary folder is made before the body runs, so its path can be set in the variable at
// once.
StoreOfItsOwn::StoreOfItsOwn() : previous_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_.path()));
}

StoreOfItsOwn::~StoreOfItsOwn() {
    qputenv("XDG_CONFIG_HOME", previous_);
}

// When not root, the program runs as the current user; the setpriv argument list is built either
// way but used only under root.
int RunUnprivileged(const QString& program, const QStringList& arguments, QByteArray* output,
                    int timeoutMs) {
    QProcess process;
    // Merged channels put both standard output and standard error into output, in the order they
    // were written.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The other user may not use this user's display; the program needs none.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (IsRoot())
        LetOtherUsersLoadTheLayers(environment);
    process.setProcessEnvironment(environment);
    QStringList all{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups"), program};
    all += arguments;
    if (IsRoot())
        process.start(QStringLiteral("setpriv"), all);
    else
        process.start(program, arguments);
    // On timeout the process is killed and reaped so no child outlives the test; a timeout or a
    // crash gives -1 rather than an exit code.
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    if (output)
        *output = process.readAll();
    return finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void LetOtherUsersLoadTheLayers(QProcessEnvironment& environment) {
    // The lambda runs only on the first call; the folder path and the static QTemporaryDir holding
    // the copy last until the process ends.
    static const QString folder = [] {
        Dl_info library{};
        // A function of the layers' shared library names the file it was loaded from.
        if (::dladdr(reinterpret_cast<void*>(&FileKindName), &library) == 0 || !library.dli_fname ||
            !QByteArray(library.dli_fname).contains("libquillmere_layers"))
            qFatal("The shared library of the layers cannot be found");
        static QTemporaryDir copy;
        const QString name = QFileInfo(QFile::decodeName(library.dli_fname)).fileName();
        // The folder gets rwx for its owner and rx for others so other users can enter it; the
        // copied file gets r-x for its owner and for others. Any failed step stops the run.
        if (!copy.isValid() ||
            !QFile::setPermissions(copy.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::ExeOther) ||
            !QFile::copy(QFile::decodeName(library.dli_fname), copy.filePath(name)) ||
            !QFile::setPermissions(copy.filePath(name), QFile::ReadOwner | QFile::ExeOwner |
                                                            QFile::ReadOther | QFile::ExeOther))
            qFatal("The shared library of the layers cannot be copied for another user");
        return copy.path();
    }();
    const QString path = environment.value(QStringLiteral("LD_LIBRARY_PATH"));
    // The copy's folder goes first, so it is searched before the rest: an existing "/opt/lib"
    // becomes "<copy folder>:/opt/lib".
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
                       path.isEmpty() ? folder : folder + QLatin1Char(':') + path);
}

bool IsRoot() {
    // Only the effective user id counts, which decides the process's permissions.
    return ::geteuid() == 0;
}

QString ProgramFolder() {
    // The folder is fixed when the tests are built.
    return QStringLiteral(QUILLMERE_PROGRAM_DIR);
}

} // namespace Fixtures
