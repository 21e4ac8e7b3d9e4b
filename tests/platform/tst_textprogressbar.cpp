/*
 * Checks that TextProgressBar repaints only when its text actually changes. An event filter counts
 * paint events. After the first showing settles, setting the same text must cause no paint, and
 * setting a new text must cause exactly one.
 */
#include "TestMain.h"
#include "platform/TextProgressBar.h"

namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // The filter returns false so that every paint still reaches the bar; it only counts.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TextProgressBarTest : public QObject {
    Q_OBJECT
private slots:
    void repaintsOnlyWhenTheTextChanges();
};

void TextProgressBarTest::repaintsOnlyWhenTheTextChanges() {
    TextProgressBar bar;
    bar.setBarText(QStringLiteral("Processing: a.flv"));
    bar.resize(300, 30);
    PaintCounter counter;
    bar.installEventFilter(&counter);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // The first showing is painted; from then on only changes are.
    QTRY_VERIFY(counter.paints > 0);
    // Paints still queued from the first showing are drained here before the counter is reset.
    QCoreApplication::processEvents();
    counter.paints = 0;

    bar.setBarText(QStringLiteral("Processing: a.flv"));
    QCoreApplication::processEvents();
    // Two passes give any queued update a chance to be painted, so a count of zero means none was
    // scheduled.
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);
    QCOMPARE(bar.text(), QStringLiteral("Processing: a.flv"));

    bar.setBarText(QStringLiteral("Processing: b.flv"));
    // QTRY waits for the one paint the new text should cause, and fails if a second one arrives.
    QTRY_COMPARE(counter.paints, 1);
    QCOMPARE(bar.text(), QStringLiteral("Processing: b.flv"));
}

QUILLMERE_TEST_MAIN(TextProgressBarTest)
#include "tst_textprogressbar.moc"
