// What the desktop learns of a conversion run in the real window, told to real services on
// private buses: the inhibition of suspending from the run's start to its end (the portal,
// else logind), the progress of the taskbar entry, the notice at the end when the window is
// not in front, and the window brought back when the notice is activated.

#include "DesktopBus.h"
#include "Fixtures.h"
#include "LogCapture.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Form1.h"
#include "convert/EmbeddedTranscoder.h"
#include "joblist/JobListModel.h"
#include "widgets/TextProgressBar.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kUri = u"application://org.quillmere.Quillmere.desktop"_s;

enum class WindowPlace { Front, Minimised, BehindAnother };

// A message shown during a run, with what the services had got by then and the bar's
// value (a fraction) then.
struct Seen {
    QString text;
    QStringList events;
    double bar = 0;
};

// Returns once the services have everything that this process sent before: its messages
// reach them in order, and they answer a call only after what came before it.
bool RoundTrip() {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
        u"org.freedesktop.Notifications"_s, u"GetCapabilities"_s));
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

Q_DECLARE_METATYPE(WindowPlace)

class DesktopNoticesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void suspendIsInhibitedForTheRun_data();
    void suspendIsInhibitedForTheRun();
    void everyRunHoldsAndReleasesItsOwn();
    void aPortalThatDoesNotAnswerIsClosedAtTheEnd();
    void taskbarShowsTheBarDuringTheRun();
    void noticeWhenTheWindowIsNotInFront_data();
    void noticeWhenTheWindowIsNotInFront();
    void activatingTheNoticeBringsTheWindowBack_data();
    void activatingTheNoticeBringsTheWindowBack();

private:
    // Copies of the clip (name "good…") or a text that is no video (name "bad…").
    QStringList sources(const QStringList& names);
    void place(WindowPlace where);
    // Runs "Start Converting"; at each message shown during it, the services' events as
    // they are then.
    QList<Seen> run();

    PrivateBuses buses_;
    QTemporaryDir media_;
    QString clip_;
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<Form1> form_;
    std::unique_ptr<QWidget> other_;
    std::unique_ptr<RecordingServices> services_;
};

void DesktopNoticesTest::initTestCase() {
    const QString why = buses_.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the private session bus is not reached");
    QVERIFY(media_.isValid());
    clip_ = media_.filePath(u"clip.flv"_s);
    QVERIFY(Fixtures::MakeFlv(clip_));
}

void DesktopNoticesTest::init() {
    work_ = std::make_unique<QTemporaryDir>();
    dialogs_ = std::make_unique<ScriptedDialogs>();
    form_ = std::make_unique<Form1>(*dialogs_, EmbeddedTranscoderBytes);
    form_->Option2->setChecked(true);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    services_ = std::make_unique<RecordingServices>();
}

void DesktopNoticesTest::cleanup() {
    form_.reset();
    other_.reset();
    dialogs_.reset();
    work_.reset();
    services_.reset();
}

QStringList DesktopNoticesTest::sources(const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) {
        const QString path = work_->filePath(name + u".flv"_s);
        if (name.startsWith(u"good"_s) ? QFile::copy(clip_, path)
                                       : Fixtures::WriteFile(path, "no video at all"))
            paths.append(path);
    }
    return paths;
}

void DesktopNoticesTest::place(WindowPlace where) {
    switch (where) {
    case WindowPlace::Front:
        form_->activateWindow();
        QTRY_VERIFY(form_->isActiveWindow());
        break;
    case WindowPlace::Minimised:
        form_->showMinimized();
        QTRY_VERIFY(form_->isMinimized());
        break;
    case WindowPlace::BehindAnother:
        other_ = std::make_unique<QWidget>();
        other_->resize(200, 100);
        other_->show();
        other_->activateWindow();
        QTRY_VERIFY(other_->isActiveWindow());
        QVERIFY(!form_->isActiveWindow());
        break;
    }
}

QList<Seen> DesktopNoticesTest::run() {
    QList<Seen> seen;
    dialogs_->whileShown = [&](const ScriptedDialogs::Shown& shown) {
        if (!RoundTrip())
            qWarning("The notification service did not answer");
        seen.append({shown.text, services_->settled(), form_->ProgressBar1->barValue() / 100});
    };
    form_->PushButton2->click();
    dialogs_->whileShown = nullptr;
    return seen;
}

void DesktopNoticesTest::suspendIsInhibitedForTheRun_data() {
    QTest::addColumn<bool>("withoutPortal");
    QTest::addColumn<bool>("withoutLogind");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the portal first") << false << false << QStringList{u"bad"_s, u"good"_s}
                                      << u"portal"_s << u"Converting 2 files"_s;
    QTest::newRow("logind without the portal")
        << true << false << QStringList{u"bad"_s} << u"logind"_s << u"Converting 1 file"_s;
    QTest::newRow("neither") << true << true << QStringList{u"bad"_s, u"good"_s, u"good2"_s}
                             << QString() << QString();
}

void DesktopNoticesTest::suspendIsInhibitedForTheRun() {
    QFETCH(bool, withoutPortal);
    QFETCH(bool, withoutLogind);
    QFETCH(QStringList, rows);
    QFETCH(QString, holder);
    QFETCH(QString, reason);
    RecordingServices::Without without;
    without.portal = withoutPortal;
    without.logind = withoutLogind;
    const QString why = services_->start(without);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    form_->jobs->AddJobs(sources(rows));
    // Nothing is held while the window waits.
    QCOMPARE(services_->settled(), QStringList());

    const LogCapture log;
    const auto seen = run();
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[0].text.startsWith(u"Failed to convert"_s), qPrintable(seen[0].text));
    QCOMPARE(seen[1].text, u"Done."_s);

    const QList<QStringList> portal = services_->events(u"portal-inhibit"_s);
    const QList<QStringList> logind = services_->events(u"logind-inhibit"_s);
    if (holder == u"portal"_s) {
        QCOMPARE(portal.size(), 1);
        QCOMPARE(portal[0].mid(1, 3), QStringList({QString(), u"4"_s, reason}));
        QCOMPARE(logind.size(), 0);
        const QString handle = portal[0].value(4);
        // Held while a row fails in the middle of the run, released before "Done.".
        QVERIFY(seen[0].events.contains(portal[0].join(u'\t')));
        QVERIFY(!seen[0].events.contains(u"portal-close\t"_s + handle));
        QCOMPARE(seen[1].events.filter(u"portal-close"_s),
                 QStringList{u"portal-close\t"_s + handle});
    } else if (holder == u"logind"_s) {
        QCOMPARE(logind.size(), 1);
        QCOMPARE(logind[0].mid(1), QStringList({u"sleep"_s, u"Quillmere"_s, reason, u"block"_s}));
        QVERIFY(seen[0].events.contains(logind[0].join(u'\t')));
        // The lock's end is seen when its descriptor closes, not answered: wait for it.
        QTRY_COMPARE(services_->events(u"logind-release"_s).size(), 1);
    } else {
        QCOMPARE(portal.size() + logind.size(), 0);
        QVERIFY2(!log.warnings(u"quillmere.desktop"_s).filter(u"may suspend"_s).isEmpty(),
                 qPrintable(log.warnings(u"quillmere.desktop"_s).join(u'\n')));
    }
    // The run converted what it could, as without any desktop.
    for (const QString& row : rows)
        QCOMPARE(QFile::exists(work_->filePath(row + u".mp3"_s)), row.startsWith(u"good"_s));
}

void DesktopNoticesTest::everyRunHoldsAndReleasesItsOwn() {
    QVERIFY(services_->start({}).isEmpty());
    form_->jobs->AddJobs(sources({u"good"_s}));
    run();
    form_->jobs->AddJobs(sources({u"good2"_s}));
    const auto second = run();
    QCOMPARE(second.size(), 1);

    // The second run asks anew for two files, and each request is closed once.
    const QList<QStringList> inhibitions = services_->events(u"portal-inhibit"_s);
    QCOMPARE(inhibitions.size(), 2);
    QCOMPARE(inhibitions[0].value(3), u"Converting 1 file"_s);
    QCOMPARE(inhibitions[1].value(3), u"Converting 2 files"_s);
    QVERIFY(inhibitions[0].value(4) != inhibitions[1].value(4));
    QCOMPARE(second[0].events.filter(u"portal-close"_s),
             QStringList({u"portal-close\t"_s + inhibitions[0].value(4),
                          u"portal-close\t"_s + inhibitions[1].value(4)}));
    // Shown and hidden for each run.
    QCOMPARE(second[0].events.filter(u"\tfalse"_s).size(), 2);
}

void DesktopNoticesTest::aPortalThatDoesNotAnswerIsClosedAtTheEnd() {
    RecordingServices::Without without;
    without.portalAnswer = true;
    QVERIFY(services_->start(without).isEmpty());
    form_->jobs->AddJobs(sources({u"good"_s}));
    const auto seen = run();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].text, u"Done."_s);

    // logind held the run; the portal's late request is closed with it.
    const QList<QStringList> portal = services_->events(u"portal-inhibit"_s);
    QCOMPARE(portal.size(), 1);
    QCOMPARE(services_->events(u"logind-inhibit"_s).size(), 1);
    QTRY_COMPARE(services_->events(u"logind-release"_s).size(), 1);
    QTRY_COMPARE(services_->events(u"portal-close"_s),
                 QList<QStringList>({{u"portal-close"_s, portal[0].value(4)}}));
}

void DesktopNoticesTest::taskbarShowsTheBarDuringTheRun() {
    QVERIFY(services_->start({}).isEmpty());
    form_->jobs->AddJobs(sources({u"good"_s, u"bad"_s, u"good2"_s, u"good3"_s}));
    const auto seen = run();
    QCOMPARE(seen.size(), 2);

    // While the second row fails, the entry shows what the bar shows.
    const QStringList duringRow2 = seen[0].events.filter(u"launcher\t"_s);
    QVERIFY(!duringRow2.isEmpty());
    const QStringList shown = duringRow2.constLast().split(u'\t');
    QCOMPARE(shown.value(3), u"true"_s);
    QVERIFY2(qAbs(shown.value(2).toDouble() - seen[0].bar) < 0.001,
             qPrintable(shown.value(2) + u" "_s + QString::number(seen[0].bar)));
    QVERIFY(seen[0].bar >= 0.5 && seen[0].bar < 0.75);

    // Every value in order and shown until the end, hidden before "Done.".
    QList<double> values;
    const QList<QStringList> updates = services_->events(u"launcher"_s);
    for (qsizetype i = 0; i < updates.size(); ++i) {
        const QStringList& update = updates[i];
        QCOMPARE(update.value(1), kUri);
        if (i + 1 < updates.size()) {
            QCOMPARE(update.value(3), u"true"_s);
            values.append(update.value(2).toDouble());
        }
    }
    QCOMPARE(updates.constLast().value(3), u"false"_s);
    QCOMPARE(seen[1].events.filter(u"launcher\t"_s).constLast(), updates.constLast().join(u'\t'));
    QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
    for (const double expected : {0.0, 0.25, 0.5, 0.75, 1.0})
        QVERIFY2(values.contains(expected), qPrintable(QString::number(expected)));
}

void DesktopNoticesTest::noticeWhenTheWindowIsNotInFront_data() {
    QTest::addColumn<WindowPlace>("where");
    QTest::addColumn<QStringList>("rows");
    // The notice's text; none when no notice is expected.
    QTest::addColumn<QString>("body");
    QTest::newRow("in front") << WindowPlace::Front << QStringList{u"good"_s} << QString();
    QTest::newRow("minimised") << WindowPlace::Minimised << QStringList{u"good"_s, u"good2"_s}
                               << u"2 files converted, 0 failed."_s;
    QTest::newRow("behind another window")
        << WindowPlace::BehindAnother << QStringList{u"bad"_s, u"good"_s, u"bad2"_s}
        << u"1 file converted, 2 failed."_s;
}

void DesktopNoticesTest::noticeWhenTheWindowIsNotInFront() {
    QFETCH(WindowPlace, where);
    QFETCH(QStringList, rows);
    QFETCH(QString, body);
    QVERIFY(services_->start({}).isEmpty());
    form_->jobs->AddJobs(sources(rows));
    place(where);
    const auto seen = run();
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.constLast().text, u"Done."_s);

    // The notice has gone out by the time "Done." is shown.
    const QStringList notices = seen.constLast().events.filter(u"notify\t"_s);
    if (body.isEmpty()) {
        QCOMPARE(notices, QStringList());
        return;
    }
    QCOMPARE(notices.size(), 1);
    const QStringList fields = notices[0].split(u'\t');
    QCOMPARE(fields.value(1), u"Quillmere"_s);
    QCOMPARE(fields.mid(3), QStringList({u"quillmere"_s, u"Done."_s, body, u"default,Show"_s,
                                         u"org.quillmere.Quillmere"_s}));
}

void DesktopNoticesTest::activatingTheNoticeBringsTheWindowBack_data() {
    QTest::addColumn<WindowPlace>("where");
    QTest::newRow("minimised") << WindowPlace::Minimised;
    QTest::newRow("behind another window") << WindowPlace::BehindAnother;
}

void DesktopNoticesTest::activatingTheNoticeBringsTheWindowBack() {
    QFETCH(WindowPlace, where);
    QVERIFY(services_->start({}).isEmpty());
    form_->jobs->AddJobs(sources({u"good"_s}));
    place(where);
    run();
    const QList<QStringList> notices = services_->events(u"notify"_s);
    QCOMPARE(notices.size(), 1);
    const auto inFront = [&] { return form_->isActiveWindow() && !form_->isMinimized(); };
    QVERIFY(!inFront());

    // Another id is not this window's notice: once its signal has come (the bus's answer to
    // a call after it), the window is where it was.
    services_->invoke(notices[0].value(2).toUInt() + 1);
    QCOMPARE(services_->settled().filter(u"invoked\t"_s).size(), 1);
    QVERIFY(RoundTrip());
    QCoreApplication::processEvents();
    QVERIFY(!inFront());

    services_->invoke(notices[0].value(2).toUInt());
    QTRY_VERIFY(inFront());
}

QUILLMERE_TEST_MAIN(DesktopNoticesTest)
#include "tst_desktopnotices.moc"
