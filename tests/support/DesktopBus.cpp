/*
 * Starts test helpers as child processes and talks to them over their standard streams.
 * PrivateBuses writes one configuration per bus into its temporary folder and starts a dbus-daemon
 * with it. It reads the address each daemon prints, and only when both daemons run does it export
 * the two addresses to the environment. RecordingServices starts the desktop_services helper and
 * waits for its "ready" line. events() turns the helper's output into one string per line.
 * settled() writes a numbered mark and waits until the same mark comes back, so every line printed
 * before it has been read.
 */
#include "DesktopBus.h"

#include <QDeadlineTimer>
#include <QFile>

namespace {

// One deadline shared by the daemon's address, the helper's "ready" line and each settled() mark.
constexpr int kStartTimeoutMs = 20000;

// A bus that lets every local client of the test's user own any name and talk to anyone.
QByteArray Configuration(const QString& socketFolder) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir=" +
           socketFolder.toUtf8() +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

} // namespace

// Kills and waits for both daemons, including one that never started.
PrivateBuses::~PrivateBuses() {
    for (QProcess* daemon : {&session_, &system_}) {
        daemon->kill();
        daemon->waitForFinished();
    }
}

// Starts the system bus only after the session bus is up, and sets the environment only when both
// are running.
QString PrivateBuses::start() {
    if (!folder_.isValid())
        return QStringLiteral("no temporary folder");
    QString why = startDaemon(session_, QStringLiteral("session"), sessionAddress_);
    if (why.isEmpty())
        why = startDaemon(system_, QStringLiteral("system"), systemAddress_);
    if (!why.isEmpty())
        return why;
    qputenv("DBUS_SESSION_BUS_ADDRESS", sessionAddress_.toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", systemAddress_.toUtf8());
    return {};
}

// --print-address=1 makes the daemon print its address on standard output, and standard error goes
// to the test's own output. Both daemons listen in the same folder, so unix:dir lets each pick its
// own socket name.
QString PrivateBuses::startDaemon(QProcess& daemon, const QString& name, QString& address) {
    const QString configuration = folder_.filePath(name + QStringLiteral(".conf"));
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly) || file.write(Configuration(folder_.path())) < 0)
        return QStringLiteral("cannot write ") + configuration;
    file.close();
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + configuration, QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted())
        return QStringLiteral("dbus-daemon did not start (scripts/setup installs it)");
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // A read may bring part of a line, so the loop waits until a whole line is in or the deadline
    // passes.
    while (!daemon.canReadLine()) {
        if (deadline.hasExpired() || !daemon.waitForReadyRead(deadline.remainingTime()))
            return QStringLiteral("the %1 bus gave no address").arg(name);
    }
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    return {};
}

RecordingServices::~RecordingServices() {
    process_.kill();
    process_.waitForFinished();
}

// Each flag in Without becomes one option of the helper. The "ready" line is removed once seen, so
// events() holds only the calls the services received.
QString RecordingServices::start(Without without) {
    QStringList arguments;
    if (without.portal)
        arguments << QStringLiteral("--no-portal");
    if (without.portalAnswer)
        arguments << QStringLiteral("--silent-portal");
    if (without.logind)
        arguments << QStringLiteral("--no-logind");
    if (without.notifications)
        arguments << QStringLiteral("--no-notifications");
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(QUILLMERE_DESKTOP_SERVICES), arguments);
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!events().contains(QStringLiteral("ready"))) {
        if (deadline.hasExpired() || !process_.waitForReadyRead(deadline.remainingTime()))
            return QStringLiteral("the desktop's services did not start");
    }
    events_.removeAll(QStringLiteral("ready"));
    return {};
}

// Complete lines move to events_, and a partial tail waits in pending_. For example, "a\tb\nmar"
// yields "a\tb" and keeps "mar".
QStringList RecordingServices::events() {
    pending_ += process_.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = pending_.indexOf('\n')) >= 0) {
        events_.append(QString::fromUtf8(pending_.left(end)));
        pending_.remove(0, end + 1);
    }
    return events_;
}

// On timeout it warns and returns what has arrived. In every case the mark line itself is dropped
// from events_.
QStringList RecordingServices::settled() {
    const QString mark = QStringLiteral("mark\t%1").arg(++marks_);
    process_.write("mark " + QByteArray::number(marks_) + '\n');
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!events().contains(mark)) {
        if (deadline.hasExpired() || !process_.waitForReadyRead(deadline.remainingTime())) {
            qWarning("The desktop's services did not answer");
            break;
        }
    }
    events_.removeAll(mark);
    return events_;
}

QList<QStringList> RecordingServices::events(const QString& kind) {
    QList<QStringList> found;
    for (const QString& line : events()) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.constFirst() == kind)
            found.append(fields);
    }
    return found;
}

// Waits until the command is written, so it reaches the helper before the test goes on.
void RecordingServices::invoke(uint id) {
    process_.write("invoke " + QByteArray::number(id) + '\n');
    process_.waitForBytesWritten();
}
