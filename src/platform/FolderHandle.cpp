/*
 * Resolves a path one name at a time through open O_PATH folder descriptors, checking each
 * symbolic link before following it. Walk holds the folder reached, the names still to go and a
 * link count; a link's target names go in front of the rest. A refused link throws RefusedLink,
 * other trouble the errno's Failure.
 */
#include "platform/FolderHandle.h"

#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// The system's own limit on the links of one look-up.
constexpr int kMaxLinks = 40;

QString Shown(const QByteArray& path) {
    return QFile::decodeName(path);
}

FolderHandle OpenFolder(int at, const char* name) {
    // O_PATH serves only later *at look-ups and fstat; with O_DIRECTORY and O_NOFOLLOW anything
    // but a real folder fails, fd -1 and errno set.
    const int fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return FolderHandle(fd);
}

// The names of a path in order; "." and empty names (doubled or trailing "/") left out.
QList<QByteArray> NamesOf(const QByteArray& path) {
    // E.g. "/a//./b/" gives "a", "b"; ".." is kept.
    QList<QByteArray> names;
    for (const QByteArray& name : path.split('/'))
        if (!name.isEmpty() && name != ".")
            names.append(name);
    return names;
}

QByteArray ReadLink(int folder, const QByteArray& name, const QByteArray& shown) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(folder, name.constData(), target.data(), target.size());
    // readlinkat adds no NUL; a length that fills the buffer may be cut, so it fails as
    // ENAMETOOLONG.
    if (length < 0 || length >= target.size())
        throw FailureFromErrno(length < 0 ? errno : ENAMETOOLONG, Shown(shown));
    target.truncate(length);
    return target;
}

} // namespace

FolderHandle::~FolderHandle() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Other is left at -1, so its destructor closes nothing.
FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

std::optional<struct stat> FolderHandle::status() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0)
        return std::nullopt;
    return info;
}

// The kernel's name for the descriptor, which follows renames; empty when not open, unreadable or
// too long.
QString FolderHandle::currentPath() const {
    if (fd_ < 0)
        return {};
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd_);
    const ssize_t length = ::readlink(link.constData(), path.data(), path.size());
    if (length < 0 || length >= path.size())
        return {};
    path.truncate(length);
    return Shown(path);
}

QString RefusedLink::ownerName() const {
    struct passwd entry {};
    struct passwd* found = nullptr;
    QByteArray buffer(16384, Qt::Uninitialized);
    // A missing entry or too small a buffer falls back to the uid alone.
    if (::getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QStringLiteral("user %1 (uid %2)")
            .arg(QString::fromLocal8Bit(found->pw_name))
            .arg(owner);
    return QStringLiteral("uid %1").arg(owner);
}

QString RefusedLink::why(const QString& named, const QString& followed) const {
    // Cleaned, "/tmp/x/" matches "/tmp/x": the refused link is the named path itself; otherwise it
    // lies on the way.
    if (QDir::cleanPath(path) == QDir::cleanPath(followed))
        return QStringLiteral("%1 %2 is a symbolic link of another user, %3, in a folder that "
                              "others can write to")
            .arg(named, followed, ownerName());
    return QStringLiteral("%1 %2 goes through %3, a symbolic link of another user, %4, in a "
                          "folder that others can write to")
        .arg(named, followed, path, ownerName());
}

bool MayFollowLink(const struct stat& folder, const struct stat& link) {
    const uid_t user = ::geteuid();
    if (link.st_uid == user || link.st_uid == 0)
        return true;
    // Another user's link is refused when its folder is group- or world-writable or owned by
    // anyone but the user or root: a root-owned 1777 folder refuses it, the user's own 0755 folder
    // does not.
    const bool othersWrite = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
                             (folder.st_uid != user && folder.st_uid != 0);
    return !othersWrite;
}

namespace {

// One look-up of ReachPlace: the folder reached so far and the names still to go.
class Walk {
public:
    // A relative path starts at the folder from, named fromPath in messages.
    Walk(int from, const QByteArray& fromPath, const QByteArray& path, LastLink last)
        : path_(path), last_(last) {
        if (path.isEmpty())
            throw FailureFromErrno(ENOENT, QString());
        const bool absolute = path.startsWith('/');
        // walked_ names the folder in messages: "" for "/", so names build to "/a/b", else
        // fromPath.
        folder_ = OpenFolder(absolute ? AT_FDCWD : from, absolute ? "/" : ".");
        walked_ = absolute ? QByteArray() : fromPath;
        if (!folder_.isOpen())
            throw FailureFromErrno(errno, Shown(absolute ? QByteArray("/") : walked_));
        names_ = NamesOf(path);
    }

    // The place at the end; an empty name stands for the folder itself (a path of "/", or
    // one that ends in "..").
    FolderPlace run() {
        while (!names_.isEmpty()) {
            const QByteArray name = names_.takeFirst();
            // ".." is entered, never taken as a link; a path ending there or in "." yields the
            // empty name of the folder itself.
            if (name == "..")
                enter("..");
            else if (const std::optional<QByteArray> last = step(name))
                return {std::move(folder_), *last};
        }
        return {std::move(folder_), QByteArray()};
    }

private:
    // One name: a folder entered, a link followed; the name itself when the walk ends there.
    std::optional<QByteArray> step(const QByteArray& name) {
        const QByteArray here = walked_ + '/' + name;
        const bool isLast = names_.isEmpty();
        if (name.size() > NAME_MAX)
            throw FailureFromErrno(ENAMETOOLONG, Shown(here));
        struct stat info {};
        if (::fstatat(folder_.fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // A missing last name is handed back for the caller to create; a missing folder on the
            // way throws 76.
            if (isLast && errno == ENOENT)
                return name;
            throw FailureFromErrno(errno, Shown(here));
        }
        // A link on the way is always followed; the last only with LastLink::Follow, else the link
        // is the answer.
        if (S_ISLNK(info.st_mode) && (!isLast || last_ == LastLink::Follow)) {
            follow(name, info, here);
            return std::nullopt;
        }
        if (isLast)
            return name;
        if (!S_ISDIR(info.st_mode))
            throw FailureFromErrno(ENOTDIR, Shown(here));
        enter(name);
        return std::nullopt;
    }

    // O_NOFOLLOW: a folder swapped for a link since the look-up is not entered. ".." is the
    // parent of the folder held, wherever it is now, as the system walks it.
    void enter(const QByteArray& name) {
        const QByteArray here = walked_ + '/' + name;
        FolderHandle next = OpenFolder(folder_.fd(), name.constData());
        if (!next.isOpen())
            throw FailureFromErrno(errno, Shown(here));
        folder_ = std::move(next);
        // ".." stays as text, so messages read "/a/b/.." not "/a".
        walked_ = here;
    }

    void follow(const QByteArray& name, const struct stat& link, const QByteArray& here) {
        // Counted over the whole walk: the 41st link throws ELOOP with the given path.
        if (++links_ > kMaxLinks)
            throw FailureFromErrno(ELOOP, Shown(path_));
        const std::optional<struct stat> holder = folder_.status();
        if (!holder)
            throw FailureFromErrno(errno, Shown(walked_));
        if (!MayFollowLink(*holder, link))
            throw RefusedLink{Shown(here), link.st_uid};
        // The target stays bytes: a name that is no valid text still names that file.
        const QByteArray target = ReadLink(folder_.fd(), name, here);
        // A relative target resolves from the link's folder: "a/l/c" with l to "../d" leaves "..",
        // "d", "c" to walk inside a.
        names_ = NamesOf(target) + names_;
        if (target.startsWith('/')) {
            folder_ = OpenFolder(AT_FDCWD, "/");
            walked_.clear();
        }
    }

    const QByteArray& path_;
    LastLink last_;
    FolderHandle folder_;
    QByteArray walked_;
    QList<QByteArray> names_;
    int links_ = 0;
};

} // namespace

FolderPlace ReachPlace(const QByteArray& path, LastLink last) {
    return ReachPlace(FolderHandle(), ".", path, last);
}

FolderPlace ReachPlace(const FolderHandle& from, const QByteArray& fromPath, const QByteArray& path,
                       LastLink last) {
    FolderPlace place = Walk(from.isOpen() ? from.fd() : AT_FDCWD, fromPath, path, last).run();
    // A path ending on a folder, "/" or "a/..", fails as EISDIR, number 75.
    if (place.name.isEmpty())
        throw FailureFromErrno(EISDIR, Shown(path));
    return place;
}

FolderHandle ReachFolder(const QByteArray& path) {
    FolderPlace place = Walk(AT_FDCWD, ".", path, LastLink::Follow).run();
    if (place.name.isEmpty())
        return std::move(place.folder);
    // A last link is already followed; a file here gives ENOTDIR, a missing name ENOENT, both 76.
    FolderHandle folder = OpenFolder(place.folder.fd(), place.name.constData());
    if (!folder.isOpen())
        throw FailureFromErrno(errno, Shown(path));
    return folder;
}
