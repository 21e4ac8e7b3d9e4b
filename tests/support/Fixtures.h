#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace Fixtures {

// Writes a real FLV file with ffmpeg: a test picture and, unless audio is false, a sine
// tone. Fails the calling test (QVERIFY) through the returned flag.
bool MakeFlv(const QString& path, double seconds = 1.0, bool audio = true, int toneHz = 440);

// The codec of the first audio stream as ffprobe reports it ("mp3"), or empty.
QString AudioCodec(const QString& path);

// The duration of the first audio stream in seconds as ffprobe reports it, or -1.
double AudioSeconds(const QString& path);

// The transcoders (processes of an executable named ffmpeg) at work on the file: its path on
// their command line, or the file open (the conversion run hands it over open).
QList<qint64> Transcoders(const QString& path);

// Every entry of a folder, hidden ones included, sorted by name.
QStringList FolderEntries(const QString& folder);

// The bytes of the file, or none when it cannot be read.
QByteArray ReadFile(const QString& path);

// Writes a text file (creating its folder).
bool WriteFile(const QString& path, const QByteArray& content = "x");

// Writes the bytes at the start of the file, creating it (owner-only) when absent, through
// the program's own write-all loop. Throws the failure for what the system refused.
void WriteBytesToFile(const QByteArray& bytes, const QString& path);

// The settings file that the program's store writes in this test process.
QString SettingsFilePath();
// Removes every stored setting, for a first start.
void ClearSettings();

// While it lives, the program's settings store is a new, empty one in a folder of its own:
// a store that this run of the program has not yet failed to write (such a failure is told
// once per store).
class StoreOfItsOwn {
public:
    StoreOfItsOwn();
    ~StoreOfItsOwn();
    StoreOfItsOwn(const StoreOfItsOwn&) = delete;
    StoreOfItsOwn& operator=(const StoreOfItsOwn&) = delete;

private:
    QTemporaryDir folder_;
    QByteArray previous_;
};

// Runs a program as an unprivileged user (nobody) and returns its exit code; used where a
// test needs a permission to be refused while the tests run as root. A program still
// running after the time limit is killed, and gives -1.
int RunUnprivileged(const QString& program, const QStringList& arguments,
                    QByteArray* output = nullptr, int timeoutMs = 120000);
bool IsRoot();
// Lets a test program started as another user load the shared library of the program's
// layers: the build tree may lie in a folder that only this user may enter (a clone under
// /root), so the library is copied once into a folder anyone may read and named first in
// the environment's library path.
void LetOtherUsersLoadTheLayers(QProcessEnvironment& environment);

// The folder of the test programs' build (where the program's executable folder sits).
QString ProgramFolder();

} // namespace Fixtures
