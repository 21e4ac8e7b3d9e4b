#include "joblist/FolderWalk.h"

#include "core/LocationLabels.h"
#include "core/Logging.h"
#include "core/PathHelpers.h"
#include "core/ProtectedSteps.h"
#include "joblist/Wildcard.h"
#include "platform/EventPump.h"
#include "platform/Failure.h"
#include "platform/FileAttributes.h"
#include "platform/FileStatus.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace {

// The platform's limits: a path with its terminating NUL fits PATH_MAX bytes, a name has
// at most NAME_MAX bytes.
constexpr qsizetype kPathLimit = 4096;
constexpr size_t kNameLimit = 255;

// Hidden system folders and hidden system links are neither walked nor listed (the system
// bit is never set here, so this only matters where a platform sets it).
constexpr FileAttributes kHiddenSystemFolder =
    FileAttribute::Hidden | FileAttribute::System | FileAttribute::Folder;
constexpr FileAttributes kHiddenSystemLink = kHiddenSystemFolder | FileAttribute::ReparsePoint;

bool IsRefusedFolder(FileAttributes attributes) {
    return attributes == kHiddenSystemFolder || attributes == kHiddenSystemLink;
}

bool IsRootFolder(const QString& folder) {
    return !folder.isEmpty() &&
           std::all_of(folder.cbegin(), folder.cend(), [](QChar c) { return c == u'/'; });
}

// A real folder, whatever path reached it.
struct FolderIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

struct FolderIdentityHash {
    size_t operator()(const FolderIdentity& identity) const {
        return std::hash<dev_t>()(identity.device) * 31 ^ std::hash<ino_t>()(identity.inode);
    }
};

FolderIdentity LookUpFolder(const QString& folder) {
    const std::optional<struct stat> info = FileStatus(folder);
    if (!info)
        throw FailureFromErrno(errno, folder);
    if (!S_ISDIR(info->st_mode))
        throw FailureFromErrno(ENOTDIR, folder);
    return {info->st_dev, info->st_ino};
}

// The folder's identity, or nothing when the path is not a folder (links followed).
std::optional<FolderIdentity> FindFolder(const QString& folder) {
    const std::optional<struct stat> info = FileStatus(folder);
    if (!info || !S_ISDIR(info->st_mode))
        return std::nullopt;
    return FolderIdentity{info->st_dev, info->st_ino};
}

struct DirectoryCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

// The entry kind comes from readdir; only links and entries of unknown kind need a stat.
bool IsSubfolderEntry(DIR* dir, const dirent* entry) {
    switch (entry->d_type) {
    case DT_DIR:
        return true;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat info {};
        return ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
    }
    default:
        return false;
    }
}

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool IsAcceptedSubfolderName(const char* nativeName, const QString& name) {
    if (std::strlen(nativeName) > kNameLimit)
        return false;
    if (HasBadNameCharacter(name))
        return false;
    // A name that did not decode; the character the walk refuses by itself.
    if (name.contains(QChar::ReplacementCharacter))
        return false;
    return name != QLatin1String(".") && name != QLatin1String("..");
}

// Appends the accepted subfolders of the folder to found, in natural order of their names,
// and hands every other entry to the handler, if any. A failure part-way keeps what was read
// so far, then throws.
void ListSubfolders(const QString& folder, QStringList& found, const FolderEntryHandler* handler) {
    const DirectoryHandle dir(::opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        throw FailureFromErrno(errno, folder);
    QStringList names;
    int failure = 0;
    for (;;) {
        // The event pump below may change errno.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            failure = errno;
            break;
        }
        if (IsDotOrDotDot(entry->d_name))
            continue;
        if (!IsSubfolderEntry(dir.get(), entry)) {
            if (handler)
                handler->entry(folder, ::dirfd(dir.get()), *entry);
            continue;
        }
        DoEvents();
        const QString name = QFile::decodeName(entry->d_name);
        if (IsAcceptedSubfolderName(entry->d_name, name))
            names.append(name);
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    for (const QString& name : names)
        found.append(folder + name + QLatin1Char('/'));
    if (handler)
        handler->listed(folder, failure == 0);
    if (failure != 0)
        throw FailureFromErrno(failure, folder);
}

// The steps of one level's listing. Until the first folder of the level has passed the
// attribute test, a failing step is reported and the walk goes on with the next step; from
// then on a failure is a listing failure of the folder at hand and reaches the caller.
class LevelSteps {
public:
    explicit LevelSteps(ProtectedSteps& reported) : reported_(reported) {}

    void startListing() { listing_ = true; }

    template <typename Test> bool testOrEnter(int line, Test&& condition) {
        return listing_ ? condition() : reported_.testOrEnter(line, condition);
    }
    template <typename Test> bool testOrSkip(int line, Test&& condition) {
        return listing_ ? condition() : reported_.testOrSkip(line, condition);
    }
    template <typename Step, typename T> T value(int line, Step&& step, T fallback) {
        return listing_ ? step() : reported_.value(line, step, std::move(fallback));
    }
    template <typename Step> void run(int line, Step&& step) {
        if (listing_)
            step();
        else
            reported_.run(line, step);
    }

private:
    ProtectedSteps& reported_;
    bool listing_ = false;
};

class FolderWalk {
public:
    FolderWalk(Dialogs& dialogs, const FolderEntryHandler* handler)
        : steps_(dialogs, LocationLabel::FolderWalk), handler_(handler) {}

    // Lists the subfolders of every entry of the level and returns them. Entries whose
    // listing was refused, and entries whose real folder was walked before, are removed.
    QStringList listLevel(QStringList& level);

    // Appends the folders of found that still exist and are not refused.
    void collect(const QStringList& found, QStringList& folders);

private:
    // What the listing found out about a folder: whether it exists and whether it was refused.
    // On a tree that does not change during the walk, collecting gives the same answers as
    // looking the folder up again, so it reuses them.
    struct Checked {
        bool exists;
        bool refused;
    };

    ProtectedSteps steps_;
    const FolderEntryHandler* handler_;
    std::unordered_set<FolderIdentity, FolderIdentityHash> walked_;
    QHash<QString, Checked> checked_;
};

QStringList FolderWalk::listLevel(QStringList& level) {
    LevelSteps steps(steps_);
    QStringList found;
    std::vector<bool> leftOut(static_cast<size_t>(level.size()), false);
    const auto leaveOutFirstEqual = [&](const QString& folder) {
        for (qsizetype j = 0; j < level.size(); ++j) {
            if (!leftOut[static_cast<size_t>(j)] && level.at(j) == folder) {
                leftOut[static_cast<size_t>(j)] = true;
                return;
            }
        }
    };

    for (qsizetype i = 0; i < level.size(); ++i) {
        const QString folder = level.at(i);
        try {
            // One look-up tells whether the folder exists and which real folder it is.
            std::optional<FolderIdentity> lookedUp;
            if (steps.testOrSkip(108, [&] {
                    lookedUp = FindFolder(folder);
                    return !lookedUp;
                })) {
                checked_.insert(folder, {false, false});
                continue;
            }
            if (steps.testOrSkip(110,
                                 [&] { return QFile::encodeName(folder).size() >= kPathLimit; }))
                continue;
            const std::optional<FolderIdentity> identity = steps.value(
                112,
                [&] {
                    return lookedUp ? lookedUp
                                    : std::optional<FolderIdentity>(LookUpFolder(folder));
                },
                std::optional<FolderIdentity>());
            steps.run(114, DoEvents);
            // Reached again through a link: listing it again would repeat its files, and a
            // link to an ancestor would never end.
            if (identity && walked_.count(*identity)) {
                leftOut[static_cast<size_t>(i)] = true;
                continue;
            }
            std::optional<bool> refused;
            const bool skip = steps.testOrSkip(116, [&] {
                refused = !IsRootFolder(folder) && IsRefusedFolder(GetAttr(folder));
                return *refused;
            });
            if (lookedUp && refused)
                checked_.insert(folder, {true, *refused});
            if (skip)
                continue;
            steps.startListing();
            if (identity)
                walked_.insert(*identity);
            ListSubfolders(folder, found, handler_);
        } catch (const Failure& failure) {
            const bool leaveOut = failure.number() == FailureNumber::PermissionDenied ||
                                  failure.number() == FailureNumber::PathNotFound;
            qCWarning(lcJobList).noquote()
                << "The walk cannot list" << folder << "-" << failure.description()
                << (leaveOut ? "(left out)" : "(kept)");
            if (leaveOut)
                leaveOutFirstEqual(folder);
        } catch (const std::exception& failure) {
            // Any other listing failure keeps the folder.
            qCWarning(lcJobList).noquote()
                << "The walk cannot list" << folder << "-" << failure.what() << "(kept)";
        }
    }

    QStringList kept;
    kept.reserve(level.size());
    for (qsizetype i = 0; i < level.size(); ++i)
        if (!leftOut[static_cast<size_t>(i)])
            kept.append(level.at(i));
    level = std::move(kept);
    return found;
}

void FolderWalk::collect(const QStringList& found, QStringList& folders) {
    for (const QString& folder : found) {
        const auto known = checked_.constFind(folder);
        const bool listed = known != checked_.constEnd();
        if (steps_.testOrEnter(154,
                               [&] { return listed ? known->exists : FolderExists(folder); })) {
            steps_.run(156, DoEvents);
            if (steps_.testOrSkip(158, [&] {
                    return listed ? !known->refused
                                  : IsRootFolder(folder) || !IsRefusedFolder(GetAttr(folder));
                }))
                folders.append(folder);
        }
    }
}

} // namespace

bool HasBadNameCharacter(const QString& name) {
    for (const QChar character : name) {
        const char16_t code = character.unicode();
        if (code < 32 || (code >= 127 && code <= 159) || character == QChar::ReplacementCharacter)
            return true;
    }
    return false;
}

void GetSubDirectories2016(QStringList& folders, bool recurse, Dialogs& dialogs,
                           const FolderEntryHandler* handler) {
    FolderWalk walk(dialogs, handler);
    QStringList level = walk.listLevel(folders);
    // Every level below the entries, in level order; a level's listing removes its own
    // refused entries, so a level joins only after it was listed.
    QStringList below;
    while (!level.isEmpty()) {
        QStringList next = recurse ? walk.listLevel(level) : QStringList();
        below += level;
        level = std::move(next);
    }
    walk.collect(below, folders);
}
