/*
 * Tests one output file outside any run: what discard removes once the hidden file it wrote has
 * been tampered with, and how RenameWithoutReplacing takes a target name. Each test gets its own
 * temporary folder from init. The discard tests build an OutputFile, which creates a hidden
 * ".quillmere-*.mp3" in the out folder, write through its descriptor, change the folder under it,
 * then discard. The rename tests open the source and target folders with O_PATH and call
 * RenameWithoutReplacing once for each way of avoiding a replace, expecting 0 or EEXIST and
 * checking that neither side changes on refusal.
 */
#include "Fixtures.h"
#include "TestMain.h"
#include "convert/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Encodes a path with Qt's file-name encoding for the POSIX calls below.
QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// The one hidden file of the program's in the folder; empty when there is none or more.
QString HiddenFileIn(const QString& folder) {
    // Hidden is needed for the leading dot, and System also lists entries that are neither plain
    // files nor folders.
    const QStringList names = QDir(folder).entryList(
        {u".quillmere-*.mp3"_s}, QDir::AllEntries | QDir::Hidden | QDir::System);
    // Two or more matches give an empty string, so a stray hidden file fails the test instead of
    // one being picked.
    return names.size() == 1 ? folder + u"/"_s + names[0] : QString();
}

// What is put at the hidden file's name after the transcoder wrote it.
enum class Swap { Nothing, LinkToAPrivateFile, AnotherFile, FolderMovedAway };

// How a name that may be taken is taken.
enum class Target { Free, RegularFile, LinkToNowhere, Folder };

} // namespace

// A row's output file on its own: what it removes when the row fails, and how it takes a
// name without replacing what is there, on file systems with and without the no-replace
// rename.
class OutputFileTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void discardRemovesOnlyTheFileItMade_data();
    void discardRemovesOnlyTheFileItMade();
    void takingANameNeverReplaces_data();
    void takingANameNeverReplaces();

private:
    std::unique_ptr<QTemporaryDir> work;
};

void OutputFileTest::init() {
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
}

void OutputFileTest::cleanup() {
    work.reset();
}

void OutputFileTest::discardRemovesOnlyTheFileItMade_data() {
    QTest::addColumn<Swap>("swap");
    QTest::newRow("left as it was: removed") << Swap::Nothing;
    QTest::newRow("swapped for a link to a private file: the link stays")
        << Swap::LinkToAPrivateFile;
    QTest::newRow("swapped for another program's file: that file stays") << Swap::AnotherFile;
    QTest::newRow("its folder moved away: removed from where the folder is now")
        << Swap::FolderMovedAway;
}

void OutputFileTest::discardRemovesOnlyTheFileItMade() {
    QFETCH(Swap, swap);
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    const QString source = work->filePath(u"clip.flv"_s);
    QVERIFY(Fixtures::WriteFile(source, "a video"));
    const QString victim = work->filePath(u"private.txt"_s);
    QVERIFY(Fixtures::WriteFile(victim, "the user's private notes"));
    // An empty optional means the source could not be examined, and OutputFile needs its identity.
    const std::optional<FileIdentity> sourceIdentity = FileIdentityOf(source);
    QVERIFY(sourceIdentity);

    // Constructing it creates the hidden file in out, which HiddenFileIn finds just below.
    OutputFile output(out + u"/clip.mp3"_s, *sourceIdentity, WrittenFiles(), {});
    // 13 is the byte length of the text, so a short write fails the check.
    QCOMPARE(::write(output.descriptor(), "half a result", 13), ssize_t(13));
    const QString hidden = HiddenFileIn(out);
    QVERIFY(!hidden.isEmpty());
    // Tracks where the output folder's contents are after the swap.
    QString folderNow = out;
    switch (swap) {
    case Swap::Nothing:
        break;
    case Swap::LinkToAPrivateFile:
        // The program's file is renamed aside first, freeing its name for the link to the private
        // file.
        QCOMPARE(::rename(Native(hidden).constData(), Native(hidden + u".moved"_s).constData()), 0);
        QVERIFY(QFile::link(victim, hidden));
        break;
    case Swap::AnotherFile:
        QVERIFY(Fixtures::WriteFile(out + u"/another"_s, "another program's file"));
        // rename puts a different file under the hidden name: the same name, but not the file the
        // program made.
        QCOMPARE(::rename(Native(out + u"/another"_s).constData(), Native(hidden).constData()), 0);
        break;
    case Swap::FolderMovedAway:
        folderNow = out + u".moved"_s;
        // A fresh empty folder takes the old name, so a removal by path would look in the wrong
        // folder.
        QVERIFY(QDir().rename(out, folderNow));
        QVERIFY(QDir().mkpath(out));
        break;
    }
    output.discard();

    // In every case the private file keeps its content.
    QCOMPARE(Fixtures::ReadFile(victim), QByteArray("the user's private notes"));
    const QString name = QFileInfo(hidden).fileName();
    switch (swap) {
    case Swap::Nothing:
        QCOMPARE(Fixtures::FolderEntries(out), QStringList());
        break;
    case Swap::FolderMovedAway:
        QCOMPARE(Fixtures::FolderEntries(folderNow), QStringList());
        // Both end empty: the hidden file was removed where it moved to, and nothing was put in
        // the new folder.
        QCOMPARE(Fixtures::FolderEntries(out), QStringList());
        break;
    case Swap::LinkToAPrivateFile:
        // The link put under the name is somebody else's; the moved file is no longer named
        // as the program made it.
        QCOMPARE(Fixtures::FolderEntries(out), QStringList({name, name + u".moved"_s}));
        QCOMPARE(QFileInfo(hidden).symLinkTarget(), victim);
        break;
    case Swap::AnotherFile:
        QCOMPARE(Fixtures::FolderEntries(out), QStringList{name});
        // The other program's file stays in place with its own content.
        QCOMPARE(Fixtures::ReadFile(hidden), QByteArray("another program's file"));
        break;
    }
}

void OutputFileTest::takingANameNeverReplaces_data() {
    QTest::addColumn<NoReplace>("how");
    QTest::addColumn<Target>("target");
    QTest::addColumn<int>("error");
    // Each of the four targets is tried with both ways, eight rows; any taken name, whether file,
    // dangling link or folder, must give EEXIST.
    for (const NoReplace how : {NoReplace::Rename, NoReplace::LinkThenUnlink}) {
        const char* way =
            how == NoReplace::Rename ? "no-replace rename" : "file system without it: link";
        QTest::addRow("%s, free name", way) << how << Target::Free << 0;
        QTest::addRow("%s, a file there", way) << how << Target::RegularFile << int(EEXIST);
        QTest::addRow("%s, a link to nowhere there", way)
            << how << Target::LinkToNowhere << int(EEXIST);
        QTest::addRow("%s, a folder there", way) << how << Target::Folder << int(EEXIST);
    }
}

void OutputFileTest::takingANameNeverReplaces() {
    QFETCH(NoReplace, how);
    QFETCH(Target, target);
    QFETCH(int, error);
    const QString from = work->filePath(u"from/.quillmere-result.mp3"_s);
    QVERIFY(Fixtures::WriteFile(from, "the result"));
    const QString to = work->filePath(u"to/clip (2).mp3"_s);
    QVERIFY(QDir().mkpath(work->filePath(u"to"_s)));
    switch (target) {
    case Target::Free:
        break;
    case Target::RegularFile:
        QVERIFY(Fixtures::WriteFile(to, "the user's own file"));
        break;
    case Target::LinkToNowhere:
        QVERIFY(QFile::link(work->filePath(u"nowhere.mp3"_s), to));
        break;
    case Target::Folder:
        QVERIFY(QDir().mkpath(to));
        break;
    }
    // The folders are passed as O_PATH descriptors and the file names relative to them.
    const int fromFolder = ::open(Native(work->filePath(u"from"_s)).constData(), O_PATH);
    const int toFolder = ::open(Native(work->filePath(u"to"_s)).constData(), O_PATH);
    QVERIFY(fromFolder >= 0 && toFolder >= 0);
    const int result = RenameWithoutReplacing(fromFolder, ".quillmere-result.mp3", toFolder,
                                              Native(u"clip (2).mp3"_s), how);
    ::close(fromFolder);
    ::close(toFolder);

    // 0 means the name was taken; otherwise the result is the error number, here EEXIST.
    QCOMPARE(result, error);
    if (error == 0) {
        QCOMPARE(Fixtures::ReadFile(to), QByteArray("the result"));
        // A successful take leaves nothing at the old name with either way, link-then-unlink
        // included.
        QVERIFY(!QFileInfo::exists(from));
        return;
    }
    // On refusal the result stays at its old name, untouched.
    QCOMPARE(Fixtures::ReadFile(from), QByteArray("the result"));
    switch (target) {
    case Target::RegularFile:
        QCOMPARE(Fixtures::ReadFile(to), QByteArray("the user's own file"));
        break;
    case Target::LinkToNowhere:
        QVERIFY(QFileInfo(to).isSymLink());
        // The link is still there and was not followed: nothing was made at its target.
        QVERIFY(!QFileInfo::exists(work->filePath(u"nowhere.mp3"_s)));
        break;
    case Target::Folder:
        QVERIFY(QFileInfo(to).isDir());
        // The folder was neither replaced nor filled.
        QCOMPARE(Fixtures::FolderEntries(to), QStringList());
        break;
    case Target::Free:
        break;
    }
}

QUILLMERE_TEST_MAIN(OutputFileTest)
#include "tst_outputfile.moc"
