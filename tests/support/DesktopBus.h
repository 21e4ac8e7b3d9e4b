#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Two private message buses of the test's own, a session bus and one that stands for the
// system bus, each a real dbus-daemon with its own configuration. start() points this
// process (DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS) and the programs it starts at
// them: call it before anything in the process reaches for a bus.
class PrivateBuses {
public:
    PrivateBuses() = default;
    ~PrivateBuses();
    PrivateBuses(const PrivateBuses&) = delete;
    PrivateBuses& operator=(const PrivateBuses&) = delete;

    // Empty when both buses run; else why not.
    QString start();

    QString sessionAddress() const { return sessionAddress_; }
    QString systemAddress() const { return systemAddress_; }

private:
    QString startDaemon(QProcess& daemon, const QString& name, QString& address);

    QTemporaryDir folder_;
    QProcess session_;
    QProcess system_;
    QString sessionAddress_;
    QString systemAddress_;
};

// The desktop's services on the private buses, as the helper desktop_services answers
// them: the portal's inhibition, logind, the notification server and a listener for the
// taskbar entry's progress. Each call they get is a line of events() (see the helper for
// the lines).
class RecordingServices {
public:
    struct Without {
        bool portal = false;
        // The portal takes the request but never answers.
        bool portalAnswer = false;
        bool logind = false;
        bool notifications = false;
    };

    RecordingServices() = default;
    ~RecordingServices();
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    // Empty once every name is taken; else why not.
    QString start(Without without);

    // What the services got so far (reads what has arrived).
    QStringList events();
    // What the services got before this call: everything that they answered or saw before
    // is in. A signal that another process sent after a call may still be on its way: wait
    // for it (QTRY_*).
    QStringList settled();
    // The events whose first field is kind, split into their fields.
    QList<QStringList> events(const QString& kind);
    // Activates the notification of that id, as a click on it does.
    void invoke(uint id);

private:
    QProcess process_;
    QByteArray pending_;
    QStringList events_;
    int marks_ = 0;
};
