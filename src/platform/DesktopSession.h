#pragma once

#include <QDBusUnixFileDescriptor>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

// quillmere.desktop: what the program tells the desktop session (suspend, taskbar progress,
// notifications) and what of it the desktop does not offer.
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)

// What the program tells the desktop it runs on, over D-Bus: that the system is not to
// suspend for idleness, a progress on the application's taskbar entry, a notification.
// Whatever the desktop does not offer (no session bus, a service missing or refusing) is
// skipped with a log line; nothing here fails the caller.
class DesktopSession : public QObject {
    Q_OBJECT
public:
    // desktopFileId: the name of the application's desktop file without ".desktop".
    explicit DesktopSession(QString desktopFileId, QString iconName, QObject* parent = nullptr);
    ~DesktopSession() override;
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Keeps the system from suspending for idleness until releaseSuspend(), through the
    // desktop portal, else logind. The screen may still blank and lock. A second call
    // while one is held does nothing.
    void inhibitSuspend(const QString& reason);
    void releaseSuspend();
    bool suspendInhibited() const { return !portalHandle_.isEmpty() || logindLock_.isValid(); }

    // The taskbar entry's progress, a fraction from 0 to 1; hidden again by hideProgress().
    void showProgress(double fraction);
    void hideProgress();

    // A notification with the program's icon; notificationActivated() when the user
    // activates it.
    void notify(const QString& summary, const QString& body);

    // Returns once everything sent so far has reached the session bus, for a program that
    // ends at once after it.
    void flush();

signals:
    void notificationActivated();

private slots:
    void onActionInvoked(uint id, const QString& action);

private:
    bool inhibitThroughPortal(const QString& reason);
    bool inhibitThroughLogind(const QString& reason);
    void sendLauncherEntry(double fraction, bool visible, bool first);

    QString desktopFileId_;
    QString iconName_;
    // The portal's request object of the inhibition held, or logind's lock.
    QString portalHandle_;
    QDBusUnixFileDescriptor logindLock_;
    // The request of a portal that did not answer in time: it may still take the
    // inhibition, so it is closed at the release too.
    QString unansweredHandle_;
    // The last progress sent, so that the bar's creeping does not flood the bus.
    int sentPermille_ = -1;
    bool listeningForActions_ = false;
    uint notificationId_ = 0;
    int requestCount_ = 0;
};
