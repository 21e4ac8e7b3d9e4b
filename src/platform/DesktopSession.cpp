/*
 * Works with desktop services over D-Bus for the window: it holds off system suspend during a run,
 * shows run progress on the taskbar entry, posts notifications and reports a click on one. The
 * suspend hold asks the desktop portal on the session bus first and logind on the system bus
 * second. It keeps the portal request handle or the logind descriptor until releaseSuspend gives
 * it up. The destructor releases the hold and hides any progress still shown. Every blocking call
 * waits at most kCallTimeoutMs, and failures are logged to lcDesktop, not thrown.
 */
#include "platform/DesktopSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcDesktop, "quillmere.desktop")

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kNotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kLauncherEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

// The portal's inhibit flag for suspending; logout, user switch and idle stay allowed.
constexpr uint kPortalInhibitSuspend = 4;
// A desktop service that does not answer in this time is taken as missing: the window does
// not wait longer for it.
constexpr int kCallTimeoutMs = 2000;

QDBusConnection SessionBus() {
    return QDBusConnection::sessionBus();
}

// Calls and waits for the answer, at most the time-out; a failure comes back as an error
// reply.
QDBusMessage Call(const QDBusConnection& bus, const QDBusMessage& call) {
    // A blocking call holds up the calling thread until the answer or the time-out, so at most two
    // seconds per call.
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

// Where the portal puts the object of a request made with the token (its documented rule).
QString PortalRequestPath(const QDBusConnection& bus, const QString& token) {
    // The unique bus name ":1.42" becomes "1_42", giving a path ending in request/1_42/quillmere3
    // for the third token.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

QString ErrorText(const QDBusMessage& reply) {
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

} // namespace

DesktopSession::DesktopSession(QString desktopFileId, QString iconName, QObject* parent)
    : QObject(parent), desktopFileId_(std::move(desktopFileId)), iconName_(std::move(iconName)) {}

DesktopSession::~DesktopSession() {
    releaseSuspend();
    if (sentPermille_ >= 0)
        hideProgress();
}

void DesktopSession::inhibitSuspend(const QString& reason) {
    // Returns at once when suspendInhibited() is true; logind is asked only if the portal did not
    // take the hold.
    if (suspendInhibited())
        return;
    if (inhibitThroughPortal(reason) || inhibitThroughLogind(reason))
        return;
    qCWarning(lcDesktop) << "The system may suspend during the run: neither the desktop portal "
                            "nor logind took the inhibition";
}

bool DesktopSession::inhibitThroughPortal(const QString& reason) {
    const QDBusConnection bus = SessionBus();
    if (!bus.isConnected()) {
        qCWarning(lcDesktop) << "No session bus; the desktop portal is not asked:"
                             << bus.lastError().message();
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.Inhibit"),
        QStringLiteral("Inhibit"));
    // Each request gets a fresh token from the counter, so its request path differs from those of
    // earlier requests.
    const QString token = QStringLiteral("quillmere%1").arg(++requestCount_);
    const QVariantMap options{{QStringLiteral("reason"), reason},
                              {QStringLiteral("handle_token"), token}};
    // The empty string is the parent-window argument; the options carry the reason and the token
    // that decides the request path.
    call << QString() << kPortalInhibitSuspend << options;
    const QDBusMessage reply = Call(bus, call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(lcDesktop) << "The desktop portal did not inhibit suspending:"
                             << ErrorText(reply);
        // After a time-out the portal may still have made the request, so its predicted path is
        // kept for releaseSuspend to close.
        if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply"))
            unansweredHandle_ = PortalRequestPath(bus, token);
        return false;
    }
    // The first reply argument is the request object path, which stays the handle of the hold
    // until it is closed.
    portalHandle_ = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    if (portalHandle_.isEmpty()) {
        qCWarning(lcDesktop) << "The desktop portal answered the inhibition without a handle";
        return false;
    }
    return true;
}

bool DesktopSession::inhibitThroughLogind(const QString& reason) {
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCWarning(lcDesktop) << "No system bus; logind is not asked:" << bus.lastError().message();
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kLogindService, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    // The arguments are what, who, why and mode: a blocking lock on sleep only.
    call << QStringLiteral("sleep") << QStringLiteral("Quillmere") << reason
         << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = Call(bus, call);
    if (!reply.isValid() || !reply.value().isValid()) {
        qCWarning(lcDesktop) << "logind did not inhibit suspending:"
                             << reply.error().name() + QStringLiteral(": ") +
                                    reply.error().message();
        return false;
    }
    logindLock_ = reply.value();
    return true;
}

void DesktopSession::releaseSuspend() {
    // logind ends the inhibition when the last copy of its descriptor is closed.
    logindLock_ = QDBusUnixFileDescriptor();
    if (!unansweredHandle_.isEmpty()) {
        // Not waited for: the portal did not answer before either.
        const QString handle = std::exchange(unansweredHandle_, QString());
        if (!SessionBus().send(QDBusMessage::createMethodCall(
                kPortalService, handle, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Close"))))
            qCWarning(lcDesktop) << "The unanswered portal request could not be closed" << handle;
    }
    if (portalHandle_.isEmpty())
        return;
    // Cleared first, so even an unconfirmed close leaves no handle behind for the next release.
    const QString handle = std::exchange(portalHandle_, QString());
    const QDBusMessage reply =
        Call(SessionBus(),
             QDBusMessage::createMethodCall(kPortalService, handle,
                                            QStringLiteral("org.freedesktop.portal.Request"),
                                            QStringLiteral("Close")));
    if (reply.type() != QDBusMessage::ReplyMessage)
        qCWarning(lcDesktop) << "The desktop portal did not confirm the end of the inhibition"
                             << handle << ErrorText(reply);
}

void DesktopSession::showProgress(double fraction) {
    // Clamped and rounded to thousandths: 0.4567 gives 457 per mille and sends 0.457, and a repeat
    // of the same thousandth sends nothing.
    const int permille = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000));
    if (permille == sentPermille_)
        return;
    // sentPermille_ is -1 while no progress is shown, so the first update after a hide counts as
    // the first.
    const bool first = sentPermille_ < 0;
    sentPermille_ = permille;
    sendLauncherEntry(permille / 1000.0, true, first);
}

void DesktopSession::hideProgress() {
    // Reset before sending, so the next showProgress always sends, even with the value it sent
    // last.
    sentPermille_ = -1;
    sendLauncherEntry(0, false, false);
}

void DesktopSession::sendLauncherEntry(double fraction, bool visible, bool first) {
    QDBusConnection bus = SessionBus();
    if (!bus.isConnected()) {
        // Said once per run: the progress changes many times.
        if (first)
            qCWarning(lcDesktop) << "No session bus; the taskbar shows no progress";
        return;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/org/quillmere/Quillmere/LauncherEntry"),
                                   kLauncherEntryInterface, QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("progress"), fraction},
                                 {QStringLiteral("progress-visible"), visible}};
    // The launcher entry is addressed by the application's desktop file URI, followed by the
    // progress properties.
    signal << QStringLiteral("application://%1.desktop").arg(desktopFileId_) << properties;
    if (!bus.send(signal))
        qCWarning(lcDesktop) << "The taskbar progress could not be sent:"
                             << bus.lastError().message();
}

void DesktopSession::notify(const QString& summary, const QString& body) {
    QDBusConnection bus = SessionBus();
    if (!bus.isConnected()) {
        qCWarning(lcDesktop) << "No session bus; no notification:" << summary << body;
        return;
    }
    // The ActionInvoked subscription is made on the first notification; after a failed attempt the
    // flag stays false and the next notification tries again.
    if (!listeningForActions_) {
        listeningForActions_ = bus.connect(kNotificationsService, kNotificationsPath,
                                           kNotificationsService, QStringLiteral("ActionInvoked"),
                                           this, SLOT(onActionInvoked(uint, QString)));
        if (!listeningForActions_)
            qCWarning(lcDesktop) << "A notification cannot bring the window back:"
                                 << bus.lastError().message();
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kNotificationsService, kNotificationsPath, kNotificationsService, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopFileId_}};
    // notificationId_ goes as the replaces-id, so a new notification takes the place of the last
    // one shown; the action list pairs the key "default" with the label Show, and -1 leaves the
    // time-out to the server.
    call << QStringLiteral("Quillmere") << notificationId_ << iconName_ << summary << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Show")} << hints
         << static_cast<int>(-1);
    const QDBusReply<uint> reply = Call(bus, call);
    if (!reply.isValid()) {
        qCWarning(lcDesktop) << "The desktop showed no notification:" << reply.error().name()
                             << reply.error().message();
        return;
    }
    // Kept for the next replacement and for matching clicks in onActionInvoked.
    notificationId_ = reply.value();
}

void DesktopSession::flush() {
    // Waits for one round trip, so that messages sent earlier without waiting, such as progress
    // signals and the close of an unanswered request, have reached the bus.
    const QDBusConnection bus = SessionBus();
    if (!bus.isConnected())
        return;
    // Messages leave in order: once the bus answers, everything before has reached it.
    const QDBusMessage reply =
        Call(bus, QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                 QStringLiteral("/org/freedesktop/DBus"),
                                                 QStringLiteral("org.freedesktop.DBus.Peer"),
                                                 QStringLiteral("Ping")));
    if (reply.type() != QDBusMessage::ReplyMessage)
        qCWarning(lcDesktop) << "The session bus did not answer before the end:"
                             << ErrorText(reply);
}

void DesktopSession::onActionInvoked(uint id, const QString& action) {
    // Only the default action on the latest notification counts; clicks on older notifications or
    // on other actions are ignored, and an id of 0 never matches.
    if (id == notificationId_ && notificationId_ != 0 && action == QStringLiteral("default"))
        emit notificationActivated();
}
