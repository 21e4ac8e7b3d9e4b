/*
 * Tests the multi-file open dialog of QtDialogs in two ways: by showing the real QFileDialog and
 * acting in it from a callback once it is up, and by calling PackFileDialogResult directly on path
 * lists. RunOpenFiles arranges the action through ActWhenShown before calling openFiles, because
 * the dialog exists only while that call runs. The result text is the shared folder, then each
 * name relative to it, all joined by NUL characters. A single name comes back as one full path,
 * and cancelling gives empty text. The data rows cover the choice of shared folder and a length
 * limit near 30000 characters.
 */
#include "FileDialogDriver.h"
#include "Fixtures.h"
#include "TestMain.h"
#include "platform/Failure.h"
#include "platform/FileDialogResult.h"
#include "platform/QtDialogs.h"

#include <QFileDialog>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using namespace FileDialogDriver;

// Shows the real dialog and acts in it once it is up; the dialog's result.
QString RunOpenFiles(const QString& folder, SeenDialog& seen,
                     const std::function<void(QFileDialog*)>& act) {
    QtDialogs dialogs;
    // The action must be arranged first; once openFiles is called, control stays in the dialog
    // until it closes.
    ActWhenShown(folder, &seen, act);
    return dialogs.openFiles(u"Add File(s) - Hold Ctrl or Shift to select multiple files"_s,
                             u"FLV Files (*.flv)"_s);
}

} // namespace

class OpenFilesDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listsFlvFilesInAnyLetterCase();
    void severalPickedFilesComeBackInOneText();
    void typedNameThatDoesNotExistIsTaken();
    void cancelGivesEmptyText();
    void severalFolders_data();
    void severalFolders();
    void resultLimit_data();
    void resultLimit();

private:
    QTemporaryDir folder;
};

void OpenFilesDialogTest::initTestCase() {
    // The fixture has one matching name in each letter case, a text file the filter must hide, and
    // a subfolder.
    for (const QString& name : {u"a.flv"_s, u"clip.FLV"_s, u"notes.txt"_s})
        QVERIFY(Fixtures::WriteFile(folder.filePath(name)));
    QVERIFY(QDir(folder.path()).mkdir(u"sub"_s));
}

void OpenFilesDialogTest::listsFlvFilesInAnyLetterCase() {
    SeenDialog seen;
    RunOpenFiles(folder.path(), seen, [](QFileDialog* dialog) { dialog->reject(); });
    QCOMPARE(seen.title, u"Add File(s) - Hold Ctrl or Shift to select multiple files"_s);
    QCOMPARE(seen.nameFilters, QStringList{u"FLV Files (*.flv)"_s});
    // Both letter cases of the extension pass the filter and notes.txt does not, while the
    // subfolder is listed even though its name does not match.
    QCOMPARE(seen.listedNames, QStringList({u"a.flv"_s, u"clip.FLV"_s, u"sub"_s}));
}

void OpenFilesDialogTest::severalPickedFilesComeBackInOneText() {
    SeenDialog seen;
    bool pressed = false;
    const QString result = RunOpenFiles(folder.path(), seen, [&](QFileDialog* dialog) {
        Pick(dialog, {u"a.flv"_s, u"clip.FLV"_s});
        pressed = PressOpen(dialog);
    });
    QVERIFY(pressed);
    // Picking two files gives the folder first and then the bare names, for example
    // "<folder>\0a.flv\0clip.FLV", in the order they were picked.
    QCOMPARE(result, QStringList({folder.path(), u"a.flv"_s, u"clip.FLV"_s}).join(QChar(u'\0')));
}

void OpenFilesDialogTest::typedNameThatDoesNotExistIsTaken() {
    SeenDialog seen;
    bool pressed = false;
    const QString result = RunOpenFiles(folder.path(), seen, [&](QFileDialog* dialog) {
        Type(dialog, u"not there.mp4"_s);
        pressed = PressOpen(dialog);
    });
    QVERIFY(pressed);
    // A typed name that does not exist is still accepted, and a single file comes back as one full
    // path with no NUL in it.
    QCOMPARE(result, folder.filePath(u"not there.mp4"_s));
}

void OpenFilesDialogTest::cancelGivesEmptyText() {
    SeenDialog seen;
    const QString result = RunOpenFiles(folder.path(), seen, [](QFileDialog* dialog) {
        Type(dialog, u"a.flv"_s);
        dialog->reject();
    });
    QVERIFY(result.isEmpty());
    // The typed name is dropped on reject, while the listing still held both FLV files and the
    // subfolder.
    QCOMPARE(seen.listedNames.size(), 3);
}

void OpenFilesDialogTest::severalFolders_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("parts");
    // The input order is kept: b.flv stays before a.flv, so the names are not sorted.
    QTest::newRow("one folder") << QStringList{u"/m/clips/b.flv"_s, u"/m/clips/a.flv"_s}
                                << QStringList{u"/m/clips"_s, u"b.flv"_s, u"a.flv"_s};
    QTest::newRow("a folder and its subfolder")
        << QStringList{u"/m/clips/a.flv"_s, u"/m/clips/old/b.flv"_s}
        << QStringList{u"/m/clips"_s, u"a.flv"_s, u"old/b.flv"_s};
    // "/m/clips" and "/m/clips2" share the characters "/m/clips", but the shared folder is "/m",
    // so the prefix is taken by whole path parts.
    QTest::newRow("folders whose names start alike")
        << QStringList{u"/m/clips/a.flv"_s, u"/m/clips2/b.flv"_s}
        << QStringList{u"/m"_s, u"clips/a.flv"_s, u"clips2/b.flv"_s};
    // When only the root is shared, the folder part is "/" and each name keeps its own subfolders.
    QTest::newRow("nothing shared but the root")
        << QStringList{u"/a/x.flv"_s, u"/b/y.flv"_s, u"/z.flv"_s}
        << QStringList{u"/"_s, u"a/x.flv"_s, u"b/y.flv"_s, u"z.flv"_s};
}

void OpenFilesDialogTest::severalFolders() {
    QFETCH(QStringList, paths);
    QFETCH(QStringList, parts);
    // Splitting at NUL turns the packed text back into the folder followed by the names.
    QCOMPARE(PackFileDialogResult(paths).split(QChar(u'\0')), parts);
}

void OpenFilesDialogTest::resultLimit_data() {
    QTest::addColumn<int>("resultSize");
    QTest::addColumn<bool>("fits");
    // The buffer holds 30000 characters, and one is kept for the end mark, so 29999 is the longest
    // result that fits.
    QTest::newRow("one character short of the buffer, room for the end mark") << 29999 << true;
    QTest::newRow("as long as the buffer") << 30000 << false;
    QTest::newRow("far beyond") << 90000 << false;
}

void OpenFilesDialogTest::resultLimit() {
    QFETCH(int, resultSize);
    QFETCH(bool, fits);
    // "/f" and NUL-led names of 100 characters, the last one filling up to the size.
    QStringList paths;
    // The size starts at 2 for the shared "/f", and each path adds a NUL plus its name. For 29999
    // the loop makes 297 names of 100 characters each: 2 + 297 × 101 = 29999.
    int size = 2;
    while (size < resultSize) {
        const int length = qMin(100, resultSize - size - 1);
        paths.append(u"/f/"_s + QString(length, u'n'));
        size += 1 + length;
    }
    // At least two paths are needed so the result takes the folder-then-names form rather than a
    // single full path.
    QVERIFY(paths.size() > 1);
    try {
        const QString result = PackFileDialogResult(paths);
        QVERIFY(fits);
        QCOMPARE(result.size(), resultSize);
    } catch (const Failure& failure) {
        QVERIFY(!fits);
        QCOMPARE(failure.number(), FailureNumber::BufferTooSmall);
    }
}

QUILLMERE_TEST_MAIN(OpenFilesDialogTest)
#include "tst_openfilesdialog.moc"
