#pragma once

#include "platform/Dialogs.h"
#include "search/FolderWalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// Builders of real folder trees for the tests of the ways of adding files, and a probe
// that counts the turns of the event loop while a long action runs.
namespace WalkFixtures {

// Creates the entries below root: names ending in '/' are folders, others small files.
inline bool MakeTree(const QString& root, const QStringList& entries) {
    for (const QString& entry : entries) {
        const QString path = root + QLatin1Char('/') + entry;
        if (entry.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
            return false;
    }
    return true;
}

// A folder whose name is given as raw bytes (names that are not UTF-8 or hold control
// characters), with a folder and a file inside it. Returns its native path.
inline QByteArray MakeRawFolder(const QString& parent, const QByteArray& rawName) {
    const QByteArray path = QFile::encodeName(parent) + '/' + rawName;
    if (::mkdir(path.constData(), 0755) != 0 || ::mkdir((path + "/inner").constData(), 0755) != 0)
        return {};
    // Written through the native path: the decoded name would not find the folder again.
    for (const char* file : {"/x.flv", "/inner/y.flv"}) {
        FILE* stream = ::fopen((path + file).constData(), "w");
        if (!stream)
            return {};
        ::fclose(stream);
    }
    return path;
}

// Removes a tree that QTemporaryDir cannot: names that do not decode, paths too deep.
inline void RemoveTree(const QString& path) {
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), path});
}

inline bool MakeLink(const QString& target, const QString& link) {
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) ==
           0;
}

// Counts the turns of the event loop: each turn delivers exactly one of its events, which
// posts the next. onTurn runs inside the turn, as any handler of the window would.
class EventLoopProbe : public QObject {
public:
    std::function<void(int turn)> onTurn;

    void start() {
        running_ = true;
        QCoreApplication::postEvent(this, new QEvent(kType));
    }
    void stop() { running_ = false; }
    int turns() const { return turns_; }

protected:
    bool event(QEvent* event) override {
        if (event->type() != kType)
            return QObject::event(event);
        if (!running_)
            return true;
        ++turns_;
        if (onTurn)
            onTurn(turns_);
        QCoreApplication::postEvent(this, new QEvent(kType));
        return true;
    }

private:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 61);
    bool running_ = false;
    int turns_ = 0;
};

// A tree of the folders first/ and second/sub/, walked from first/ and second/ while first/
// is removed at the walk's first turn of the event loop: right after the walk looked it up,
// as a user might remove it.
class FirstFolderRemovedAtFirstTurn {
public:
    // Makes the tree; false when it could not.
    bool make() {
        return root_.isValid() &&
               MakeTree(root_.path(), {QStringLiteral("first/"), QStringLiteral("second/sub/")});
    }
    // Walks the two folders and their subfolders; returns the folders the walk kept.
    QStringList walk(Dialogs& dialogs) {
        EventLoopProbe probe;
        probe.onTurn = [this](int turn) {
            if (turn == 1)
                QDir(first()).removeRecursively();
        };
        QStringList folders{first(), second()};
        probe.start();
        GetSubDirectories2016(folders, true, dialogs);
        probe.stop();
        return folders;
    }
    QString first() const { return root_.filePath(QStringLiteral("first/")); }
    QString second() const { return root_.filePath(QStringLiteral("second/")); }
    // What a walk keeps when first/ is gone: second/ and its subfolder.
    QStringList withoutFirst() const {
        return {second(), root_.filePath(QStringLiteral("second/sub/"))};
    }

private:
    QTemporaryDir root_;
};

} // namespace WalkFixtures
