#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Form1.h"
#include "convert/EmbeddedTranscoder.h"
#include "core/Settings.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"
#include "samples/SampleFiles.h"
#include "samples/Scramble.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

enum class Action { Drop, SampleLoad, RunAfterNestedFolderAdd };
enum class Gesture { DeleteKey, DoubleClick, ClearList, ButtonHover, ListHover };

QStringList Rows(const JobListModel& jobs) {
    QStringList rows;
    for (int position = 1; position <= jobs.JobCount(); ++position)
        rows.append(jobs.JobPath(position));
    return rows;
}

bool BeginsWith(const QStringList& rows, const QStringList& first) {
    return rows.mid(0, first.size()) == first;
}

// A pointer move without any button held, delivered as the window system would.
void MoveOver(QWidget* widget, const QPoint& point) {
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

QPoint FirstRowPoint(const JobListView& list) {
    return list.visualRect(list.model()->index(0, 0)).center();
}

} // namespace

// Removal, Clear List, the buttons' hover reaction and the row drag's pointer ask for the
// busy pointer: a drop and the sample load show none and leave them working. Removal and
// Clear List also refuse while a conversion run is under way, even after a folder add inside
// the run has taken the busy pointer away.
class BusyPointerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void handlersDuringLongActions_data();
    void handlersDuringLongActions();

private:
    // Starts the action and returns once it has ended; during runs when the action has let
    // the window handle its events.
    void runAction(Action action, const std::function<void()>& during);

    QTemporaryDir dir_;
    ScriptedDialogs* dialogs_ = nullptr;
    Form1* window_ = nullptr;
};

void BusyPointerTest::init() {
    Fixtures::ClearSettings();
    dialogs_ = new ScriptedDialogs;
    window_ = new Form1(*dialogs_, EmbeddedTranscoderBytes);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
}

void BusyPointerTest::cleanup() {
    delete window_;
    delete dialogs_;
}

void BusyPointerTest::runAction(Action action, const std::function<void()>& during) {
    // Fires at every turn of the event loop, also inside the action's own.
    QTimer turns;
    turns.setInterval(0);
    bool done = false;
    connect(&turns, &QTimer::timeout, this, [&] {
        if (done || !window_->longActionUnderWay())
            return;
        done = true;
        turns.stop();
        during();
    });
    turns.start();
    switch (action) {
    case Action::Drop:
        emit window_->ListView1->filesDropped({dir_.filePath(u"tree"_s)});
        QTRY_VERIFY(done && !window_->longActionUnderWay());
        break;
    case Action::SampleLoad:
        dialogs_->yesNoAnswers.enqueue(false);
        window_->PushButton8->click();
        break;
    case Action::RunAfterNestedFolderAdd:
        window_->PushButton2->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialogs_->messages().contains(u"Done."_s), 120000);
        break;
    }
    QVERIFY(done);
}

void BusyPointerTest::handlersDuringLongActions_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<bool>("removalRefused");
    const struct {
        const char* name;
        Action action;
        bool removalRefused;
    } actions[] = {{"a drop", Action::Drop, false},
                   {"the sample load", Action::SampleLoad, false},
                   {"a run after a folder add in it", Action::RunAfterNestedFolderAdd, true}};
    const struct {
        const char* name;
        Gesture gesture;
    } gestures[] = {{"Delete key", Gesture::DeleteKey},
                    {"double-click", Gesture::DoubleClick},
                    {"Clear List", Gesture::ClearList},
                    {"hover over a button", Gesture::ButtonHover},
                    {"pointer move over the list", Gesture::ListHover}};
    for (const auto& a : actions)
        for (const auto& g : gestures)
            QTest::addRow("%s during %s", g.name, a.name)
                << a.action << g.gesture << a.removalRefused;
}

void BusyPointerTest::handlersDuringLongActions() {
    QFETCH(Action, action);
    QFETCH(Gesture, gesture);
    QFETCH(bool, removalRefused);

    // Rows that are in the list before the action starts.
    QStringList before;
    if (action == Action::RunAfterNestedFolderAdd) {
        // Long enough that the run is still converting when the folder add ends.
        for (const QString& name : {u"a.flv"_s, u"b.flv"_s, u"c.flv"_s}) {
            if (!QFile::exists(dir_.filePath(name)))
                QVERIFY(Fixtures::MakeFlv(dir_.filePath(name), 8.0));
            before.append(dir_.filePath(name));
        }
        window_->Option2->setChecked(true);
        QVERIFY(QDir().mkpath(dir_.filePath(u"empty"_s)));
    } else {
        before = QStringList({u"/v/a.flv"_s, u"/v/b.flv"_s, u"/v/c.flv"_s});
        // Enough folders that the drop's walk hands control to the window many times.
        for (int folder = 0; folder < 30; ++folder)
            QVERIFY(Fixtures::WriteFile(dir_.filePath(u"tree/f%1/notes.txt"_s.arg(folder))));
        // A stored sample list long enough that unscrambling it hands control to the window;
        // none of its files exists.
        QStringList samples;
        for (int i = 0; i < 2000; ++i)
            samples.append(u"/nowhere/sample %1.flv"_s.arg(i));
        SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::Snapshot,
                    ScrambleText(samples.join(u'|'), kSampleKey));
    }
    window_->jobs->AddJobs(before);

    struct {
        QStringList rowsBefore;
        QStringList rowsAfter;
        WindowPointer::Shape pointerBefore = WindowPointer::Busy;
        WindowPointer::Shape pointerAfter = WindowPointer::Busy;
        bool underWay = false;
    } seen;
    runAction(action, [&] {
        if (action == Action::RunAfterNestedFolderAdd) {
            dialogs_->promptAnswers.enqueue(u"flv"_s);
            dialogs_->folderAnswers.enqueue(dir_.filePath(u"empty"_s));
            window_->PushButton3->click();
        }
        seen.underWay = window_->longActionUnderWay();
        seen.rowsBefore = Rows(*window_->jobs);
        JobListView* list = window_->ListView1;
        switch (gesture) {
        case Gesture::DeleteKey:
            list->selectPosition(1);
            QTest::keyClick(list, Qt::Key_Delete);
            break;
        case Gesture::DoubleClick:
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, FirstRowPoint(*list));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, FirstRowPoint(*list));
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, FirstRowPoint(*list));
            break;
        case Gesture::ClearList:
            window_->PushButton7->click();
            break;
        case Gesture::ButtonHover:
            seen.pointerBefore = window_->pointer().value();
            MoveOver(window_->PushButton1, window_->PushButton1->rect().center());
            break;
        case Gesture::ListHover:
            // The hand, left over from a button.
            window_->pointer().set(WindowPointer::Custom);
            seen.pointerBefore = window_->pointer().value();
            MoveOver(list->viewport(), FirstRowPoint(*list));
            break;
        }
        seen.rowsAfter = Rows(*window_->jobs);
        seen.pointerAfter = window_->pointer().value();
    });

    // The action was under way, and the rows from before it were all there.
    QVERIFY(seen.underWay);
    QVERIFY(BeginsWith(seen.rowsBefore, before));
    // Rows that the action itself adds meanwhile come after them.
    switch (gesture) {
    case Gesture::DeleteKey:
    case Gesture::DoubleClick:
        if (removalRefused)
            QVERIFY(BeginsWith(seen.rowsAfter, before));
        else
            QVERIFY(BeginsWith(seen.rowsAfter, before.mid(1)));
        break;
    case Gesture::ClearList:
        if (removalRefused)
            QVERIFY(BeginsWith(seen.rowsAfter, before));
        else
            QVERIFY(!seen.rowsAfter.contains(before.first()) &&
                    !seen.rowsAfter.contains(before.last()));
        break;
    case Gesture::ButtonHover:
        QCOMPARE(seen.pointerBefore, WindowPointer::Default);
        QCOMPARE(seen.pointerAfter, WindowPointer::Custom);
        break;
    case Gesture::ListHover:
        QCOMPARE(seen.pointerAfter, WindowPointer::Default);
        break;
    }
    QVERIFY(dialogs_->errorReports().isEmpty());
}

QUILLMERE_TEST_MAIN(BusyPointerTest)
#include "tst_busypointer.moc"
