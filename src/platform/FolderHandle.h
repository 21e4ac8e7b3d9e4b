#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

// A folder held open by descriptor (O_PATH): names looked up, created, renamed and removed
// relative to it stay in this very folder, wherever it is moved meanwhile.
class FolderHandle {
public:
    FolderHandle() = default;
    explicit FolderHandle(int fd) : fd_(fd) {}
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // The folder's own status; nothing when it cannot be looked up.
    std::optional<struct stat> status() const;
    // Where the folder is now, for messages ("/proc/self/fd" tells); empty when unknown.
    QString currentPath() const;

private:
    int fd_ = -1;
};

// A name in an open folder: where a file is, or would be.
struct FolderPlace {
    FolderHandle folder;
    QByteArray name;
};

// A symbolic link that the link rule does not follow.
struct RefusedLink {
    QString path;
    uid_t owner;
    // "user NAME (uid N)", or "uid N" for an id without a name.
    QString ownerName() const;
    // Why the path was not followed, named as what it is ("The source", "The output path"):
    // "… FOLLOWED is a symbolic link of another user, OWNER, in a folder that others can write
    // to", or "… FOLLOWED goes through LINK, a symbolic link …" for a link on the way.
    QString why(const QString& named, const QString& followed) const;
};

// The link rule: in a folder that anyone but the user and root can write to (group or
// other write, sticky or not, or owned by another ordinary user), a symbolic link is
// followed only when it belongs to the user or to root. Elsewhere nobody else can have put
// the link there.
bool MayFollowLink(const struct stat& folder, const struct stat& link);

// Whether the last name of a path is followed when it is a symbolic link.
enum class LastLink { Follow, Keep };

// Reaches the place that the path names, one name at a time from "/" (or the working folder
// for a relative path): every folder is opened with O_NOFOLLOW, every symbolic link met on
// the way (and at the end, with LastLink::Follow) is read as bytes and followed only when
// MayFollowLink allows it. The last name need not exist; a link to nowhere gives the place
// where its file would be. Throws RefusedLink for a link the rule refuses, else a Failure
// with the system's reason (a folder missing on the way, too many links, a name too long).
// No path length limit applies: only each name must fit.
FolderPlace ReachPlace(const QByteArray& path, LastLink last);

// ReachPlace for a path relative to a folder held open; fromPath names that folder in
// messages.
FolderPlace ReachPlace(const FolderHandle& from, const QByteArray& fromPath, const QByteArray& path,
                       LastLink last);

// Reaches the folder that the path names (every link on the way under the rule).
FolderHandle ReachFolder(const QByteArray& path);
