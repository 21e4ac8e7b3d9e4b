/*
 * Checks the pointer picture files found in the program folder and the code that loads them. It
 * checks that each file reads as a 32 by 32 picture with transparency, where ReadPointerFile puts
 * each hot spot, and how LoadHandCursor installs the hand into a WindowPointer. A missing hand
 * file makes LoadHandCursor return false, while a present but bad or unreadable file makes it
 * throw a Failure; either way no custom cursor is set. Tests that need a missing or bad file use
 * an empty QTemporaryDir as the program folder.
 */
#include "Fixtures.h"
#include "TestMain.h"
#include "app/PointerFiles.h"
#include "platform/Failure.h"
#include "widgets/WindowPointer.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QWidget>

using namespace Qt::StringLiterals;

class PointerFilesTest : public QObject {
    Q_OBJECT
private slots:
    void builtFilesAreReadPictures_data();
    void builtFilesAreReadPictures();
    void handHotSpotIsOnTheFingertip();
    void dragPointerHotSpotIsTheCentre();
    void handCursorBecomesTheCustomPointer();
    void missingHandCursorChangesNothing();
    void badFilesFail_data();
    void badFilesFail();
    void unreadableHandCursorFails();

private:
    // Joins the program folder and a file name with a forward slash.
    static QString built(const QString& name) { return Fixtures::ProgramFolder() + u'/' + name; }
};

void PointerFilesTest::builtFilesAreReadPictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("hand cursor") << kHandCursorFile << QByteArray("cur");
    QTest::newRow("drag pointer") << kDragPointerFile << QByteArray("ico");
}

// Reads with an explicit format hint, then checks that the corners are fully transparent and a
// point in the middle is opaque.
void PointerFilesTest::builtFilesAreReadPictures() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QImageReader reader(built(name), format);
    const QImage picture = reader.read();
    QVERIFY2(!picture.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(picture.size(), QSize(32, 32));
    QVERIFY(picture.hasAlphaChannel());
    // Transparent around the drawing, drawn in the middle.
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(picture.pixel(31, 0)), 0);
    QCOMPARE(qAlpha(picture.pixel(16, 24)), 255);
    // Qt finds the format by the content alone, too.
    QCOMPARE(QImageReader(built(name)).format(), QByteArray("ico"));
}

// The hot spot must lie within the top three rows, and the pixel two rows below it must be opaque,
// so the spot sits at the tip of the drawing.
void PointerFilesTest::handHotSpotIsOnTheFingertip() {
    const QCursor hand = ReadPointerFile(built(kHandCursorFile));
    QCOMPARE(hand.shape(), Qt::BitmapCursor);
    const QImage picture = hand.pixmap().toImage();
    const QPoint tip = hand.hotSpot();
    QVERIFY2(tip.y() <= 2, "the tip of the raised finger is at the top");
    // Just below the hot spot lies the drawn finger.
    QCOMPARE(qAlpha(picture.pixel(tip + QPoint(0, 2))), 255);
}

void PointerFilesTest::dragPointerHotSpotIsTheCentre() {
    const QCursor drag = ReadPointerFile(built(kDragPointerFile));
    QCOMPARE(drag.shape(), Qt::BitmapCursor);
    // The centre of a 32 by 32 picture.
    QCOMPARE(drag.hotSpot(), QPoint(16, 16));
}

// Loading only makes the custom cursor available; the window's cursor changes once set(Custom) is
// called, and its hot spot must match the one read straight from the file.
void PointerFilesTest::handCursorBecomesTheCustomPointer() {
    QWidget window;
    WindowPointer pointer(&window);
    QVERIFY(LoadHandCursor(pointer, Fixtures::ProgramFolder()));
    QVERIFY(pointer.hasCustomCursor());
    pointer.set(WindowPointer::Custom);
    QCOMPARE(window.cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(window.cursor().hotSpot(), ReadPointerFile(built(kHandCursorFile)).hotSpot());
}

// An empty folder means no hand file: the call returns false without throwing.
void PointerFilesTest::missingHandCursorChangesNothing() {
    QTemporaryDir programFolder;
    QWidget window;
    WindowPointer pointer(&window);
    QVERIFY(!LoadHandCursor(pointer, programFolder.path()));
    QVERIFY(!pointer.hasCustomCursor());
}

// Each row is written as the hand cursor file, and every one must fail with InvalidPicture.
void PointerFilesTest::badFilesFail_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<FailureNumber>("number");
    QTest::newRow("empty") << QByteArray() << FailureNumber::InvalidPicture;
    QTest::newRow("text") << QByteArray("not a cursor at all, just some text")
                          << FailureNumber::InvalidPicture;
    // The first 40 bytes of the real cursor file, read by a lambda that runs at once.
    QTest::newRow("cut-off cursor") << [] {
        QFile cursor(built(kHandCursorFile));
        cursor.open(QIODevice::ReadOnly);
        return cursor.read(40);
    }() << FailureNumber::InvalidPicture;
    QTest::newRow("header of another type")
        << QByteArray("\0\0\3\0\1\0", 6) + QByteArray(300, 'x') << FailureNumber::InvalidPicture;
}

void PointerFilesTest::badFilesFail() {
    QFETCH(QByteArray, content);
    QFETCH(FailureNumber, number);
    QTemporaryDir programFolder;
    QVERIFY(Fixtures::WriteFile(programFolder.filePath(kHandCursorFile), content));
    QWidget window;
    WindowPointer pointer(&window);
    // If the call returns instead of throwing, QFAIL ends the row; otherwise the caught failure's
    // number is compared.
    try {
        LoadHandCursor(pointer, programFolder.path());
        QFAIL("a bad cursor file was taken");
    } catch (const Failure& failure) {
        QCOMPARE(failure.number(), number);
    }
    // A failed load must leave the pointer without a custom cursor.
    QVERIFY(!pointer.hasCustomCursor());
}

// Here only the throw is checked, not which failure number it carries.
void PointerFilesTest::unreadableHandCursorFails() {
    // A folder of that name exists but cannot be read as a file.
    QTemporaryDir programFolder;
    QVERIFY(QDir(programFolder.path()).mkdir(kHandCursorFile));
    QWidget window;
    WindowPointer pointer(&window);
    QVERIFY_THROWS_EXCEPTION(Failure, LoadHandCursor(pointer, programFolder.path()));
    QVERIFY(!pointer.hasCustomCursor());
}

QUILLMERE_TEST_MAIN(PointerFilesTest)
#include "tst_pointerfiles.moc"
