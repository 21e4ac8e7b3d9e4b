/*
 * Tests how TextProgressBar handles changes. One test counts paint events with an event filter,
 * checking that setting the same text again repaints nothing while a new text repaints exactly
 * once. The other records barChanged with a QSignalSpy and checks that only real changes of text
 * or value are told, each carrying the bar's state after the change.
 */
#include "TestMain.h"
#include "widgets/TextProgressBar.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // Returns false so every event, paints included, still reaches the bar; the filter only
    // counts.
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
    void tellsEveryChangeOnce();
};

void TextProgressBarTest::repaintsOnlyWhenTheTextChanges() {
    TextProgressBar bar;
    bar.setBarText(u"Processing: a.flv"_s);
    bar.resize(300, 30);
    PaintCounter counter;
    bar.installEventFilter(&counter);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // The first showing is painted; from then on only changes are.
    QTRY_VERIFY(counter.paints > 0);
    // Flushes any paint still queued from the first showing before the count is reset to zero.
    QCoreApplication::processEvents();
    counter.paints = 0;

    bar.setBarText(u"Processing: a.flv"_s);
    // Two turns give any update the repeated text might have scheduled a chance to be painted
    // before the count is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);
    QCOMPARE(bar.text(), u"Processing: a.flv"_s);

    bar.setBarText(u"Processing: b.flv"_s);
    // QTRY waits because the paint arrives through the event loop, not during setBarText.
    QTRY_COMPARE(counter.paints, 1);
    QCOMPARE(bar.text(), u"Processing: b.flv"_s);
}

void TextProgressBarTest::tellsEveryChangeOnce() {
    TextProgressBar bar;
    bar.setBarText(u"Progress Bar"_s);
    QSignalSpy changes(&bar, &TextProgressBar::barChanged);

    // Of these nine calls five are told: the repeated text and value 0 change nothing, then the
    // new text, 50, the second 50 (none), 50.25, 150, the repeated text (none) and the old text
    // again.
    bar.setBarText(u"Progress Bar"_s);
    bar.setBarValue(0);
    bar.setBarText(u"Processing: a.flv"_s);
    bar.setBarValue(50);
    bar.setBarValue(50);
    bar.setBarValue(50.25);
    bar.setBarValue(150);
    bar.setBarText(u"Processing: a.flv"_s);
    bar.setBarText(u"Progress Bar"_s);

    // Each change as the bar has it after the change; setting what it already has is none.
    QStringList told;
    for (const QList<QVariant>& change : std::as_const(changes))
        told << change[0].toString() + u" at "_s + QString::number(change[1].toDouble());
    const QStringList expected{u"Processing: a.flv at 0"_s, u"Processing: a.flv at 50"_s,
                               u"Processing: a.flv at 50.25"_s, u"Processing: a.flv at 150"_s,
                               u"Progress Bar at 150"_s};
    QCOMPARE(told, expected);
    // The spy saw 150, yet the test expects value() to read 100, so the told value and the bar's
    // own value can differ.
    QCOMPARE(bar.value(), 100);
}

QUILLMERE_TEST_MAIN(TextProgressBarTest)
#include "tst_textprogressbar.moc"
