// Answers like a desktop's services on the test's private buses and writes every call it gets,
// one line each (fields split by tabs), to its standard output:
//   ready                                  every name below is taken
//   portal-inhibit WINDOW FLAGS REASON HANDLE   (org.freedesktop.portal.Inhibit on the
//                                          session bus; HANDLE is its request object)
//   portal-close HANDLE                    the request object closed: the inhibition ends
//   logind-inhibit WHAT WHO WHY MODE       (org.freedesktop.login1 on the system bus)
//   logind-release                         the last copy of the lock's descriptor closed
//   launcher URI PROGRESS VISIBLE          a com.canonical.Unity.LauncherEntry Update signal
//   notify APP ID ICON SUMMARY BODY ACTIONS DESKTOP-ENTRY   (org.freedesktop.Notifications)
// A line "invoke ID" on its standard input activates the notification ID (ActionInvoked
// with "default") and records "invoked ID"; a line "mark N" is recorded as it is, after
// everything before it. --no-portal, --no-logind and --no-notifications leave that name out;
// with --silent-portal the portal makes its request but never answers the call.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

void Record(const QStringList& fields) {
    std::fputs((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString Field(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.isValid() ? value.toString() : QStringLiteral("-");
}

} // namespace

// The object that a portal request leaves behind: closing it ends the inhibition.
class PortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    explicit PortalRequest(QString path, QObject* parent)
        : QObject(parent), path_(std::move(path)) {}

public slots:
    void Close() {
        Record({QStringLiteral("portal-close"), path_});
        QDBusConnection::sessionBus().unregisterObject(path_);
        deleteLater();
    }

private:
    QString path_;
};

class Portal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    // A portal that makes the request but never answers the call, as one stuck in its start.
    bool silent = false;

public slots:
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options,
                            const QDBusMessage& message) {
        if (silent)
            message.setDelayedReply(true);
        // The path the portal documents for a caller's request with its token.
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        auto* request = new PortalRequest(path, this);
        QDBusConnection::sessionBus().registerObject(path, request,
                                                     QDBusConnection::ExportAllSlots);
        Record({QStringLiteral("portal-inhibit"), window, QString::number(flags),
                Field(options.value(QStringLiteral("reason"))), path});
        return QDBusObjectPath(path);
    }
};

class Logind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        Record({QStringLiteral("logind-inhibit"), what, who, why, mode});
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return {};
        // The caller's copy of the write end is the lock; the read end sees its last close.
        const QDBusUnixFileDescriptor lock(ends[1]);
        close(ends[1]);
        auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [notifier, fd = ends[0]] {
            char byte = 0;
            if (read(fd, &byte, 1) > 0)
                return;
            Record({QStringLiteral("logind-release")});
            notifier->setEnabled(false);
            close(fd);
            notifier->deleteLater();
        });
        return lock;
    }
};

class Notifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        Q_UNUSED(timeout);
        const uint id = replaces != 0 ? replaces : ++last_;
        Record({QStringLiteral("notify"), app, QString::number(id), icon, summary, body,
                actions.join(QLatin1Char(',')),
                Field(hints.value(QStringLiteral("desktop-entry")))});
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private:
    uint last_ = 0;
};

class LauncherListener : public QObject {
    Q_OBJECT
public slots:
    void update(const QString& uri, const QVariantMap& properties) {
        Record({QStringLiteral("launcher"), uri,
                Field(properties.value(QStringLiteral("progress"))),
                Field(properties.value(QStringLiteral("progress-visible")))});
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QDBusConnection session = QDBusConnection::sessionBus();
    QDBusConnection system = QDBusConnection::systemBus();
    if (!session.isConnected() || !system.isConnected()) {
        std::fputs("desktop_services: the private buses cannot be reached\n", stderr);
        return 1;
    }
    Portal portal;
    Logind logind;
    Notifications notifications;
    LauncherListener listener;
    bool ok =
        session.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                        QStringLiteral("Update"), &listener, SLOT(update(QString, QVariantMap)));
    portal.silent = arguments.contains(QStringLiteral("--silent-portal"));
    if (!arguments.contains(QStringLiteral("--no-portal")))
        ok = ok &&
             session.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                    QDBusConnection::ExportAllSlots) &&
             session.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    if (!arguments.contains(QStringLiteral("--no-logind")))
        ok = ok &&
             system.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                                   QDBusConnection::ExportAllSlots) &&
             system.registerService(QStringLiteral("org.freedesktop.login1"));
    if (!arguments.contains(QStringLiteral("--no-notifications")))
        ok = ok &&
             session.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                    &notifications, QDBusConnection::ExportAllSlots) &&
             session.registerService(QStringLiteral("org.freedesktop.Notifications"));
    if (!ok) {
        std::fputs("desktop_services: a name or object could not be registered\n", stderr);
        return 1;
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, count);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (words.size() == 2 && words[0] == "invoke") {
                QDBusMessage signal =
                    QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                               QStringLiteral("org.freedesktop.Notifications"),
                                               QStringLiteral("ActionInvoked"));
                signal << words[1].toUInt() << QStringLiteral("default");
                session.send(signal);
                Record({QStringLiteral("invoked"), QString::fromUtf8(words[1])});
            } else if (words.size() == 2 && words[0] == "mark") {
                Record({QStringLiteral("mark"), QString::fromUtf8(words[1])});
            }
        }
    });
    Record({QStringLiteral("ready")});
    return QCoreApplication::exec();
}

#include "desktop_services.moc"
