#include "search/FolderWalk.h"

#include "core/LocationLabels.h"
#include "core/Logging.h"
#include "core/PathHelpers.h"
#include "core/ProtectedSteps.h"
#include "platform/EventPump.h"
#include "platform/Failure.h"
#include "platform/FileAttributes.h"
#include "platform/FileIdentity.h"
#include "platform/FileNames.h"
#include "platform/FileStatus.h"
#include "platform/FolderReading.h"
#include "search/Wildcard.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The platform's limits: a path with its terminating NUL fits PATH_MAX bytes, a name has
// at most NAME_MAX bytes.
constexpr qsizetype kPathLimit = 4096;
constexpr qsizetype kNameLimit = 255;

bool IsRootFolder(const QString& folder) {
    return !folder.isEmpty() &&
           std::all_of(folder.cbegin(), folder.cend(), [](QChar c) { return c == u'/'; });
}

// What the walk has found out about one of its folders by the end of the folder's listing.
// On a tree that does not change during the walk, collecting the folder gives the same
// answers as looking it up again, so the collection reuses them.
enum class Checked { NotYet, Missing, Accepted, Refused };

// A folder of the walk: its entry in the folder list (ending in '/'); for a subfolder that
// the walk found, also its parent's entry and its name there (in the platform's bytes, with
// a trailing '/' so that it is looked up exactly as the whole path is).
struct Folder {
    QString path;
    QString parent;
    QByteArray name;
    Checked checked = Checked::NotYet;
};
using Level = std::vector<Folder>;

bool IsAcceptedSubfolderName(qsizetype nativeLength, const QString& name) {
    if (nativeLength > kNameLimit)
        return false;
    if (HasBadNameCharacter(name))
        return false;
    return name != QLatin1String(".") && name != QLatin1String("..");
}

// The subfolder's name as text, or nothing when its bytes are not a valid name: decoded
// anyhow, it would name another folder, so it is left out with everything below it.
std::optional<QString> SubfolderName(const QString& folder, const char* nativeName,
                                     qsizetype nativeLength) {
    QString name;
    if (DecodeFileName(nativeName, nativeLength, name))
        return name;
    qCWarning(lcJobList).noquote()
        << "The walk leaves out a folder whose name is not UTF-8 -"
        << folder + EscapedFileName(QByteArray(nativeName, nativeLength));
    return std::nullopt;
}

// Steps 7 to 16 for one folder: reads its entries, lets the window handle its events for
// every subfolder, appends the accepted subfolders to found in natural order of their names,
// and hands every other entry to the handler, if any. A failure part-way keeps what was read
// so far, then throws.
void ListSubfolders(const Folder& folder, const FilePlace& place, Level& found,
                    const FolderEntryHandler* handler) {
    FolderReader reader(place, folder.path);
    std::vector<std::pair<QString, QByteArray>> subfolders;
    while (const dirent* entry = reader.next()) {
        if (!reader.isFolder(*entry)) {
            if (handler)
                handler->entry(folder.path, reader.fd(), *entry);
            continue;
        }
        DoEvents();
        const auto nativeLength = static_cast<qsizetype>(std::strlen(entry->d_name));
        std::optional<QString> name = SubfolderName(folder.path, entry->d_name, nativeLength);
        if (name && IsAcceptedSubfolderName(nativeLength, *name))
            subfolders.emplace_back(std::move(*name),
                                    QByteArray(entry->d_name, nativeLength) + '/');
    }
    std::sort(subfolders.begin(), subfolders.end(), [](const auto& left, const auto& right) {
        return NaturalLess(left.first, right.first);
    });
    for (auto& [name, native] : subfolders)
        found.push_back({folder.path + name + QLatin1Char('/'), folder.path, std::move(native)});
    if (handler)
        handler->listed(folder.path, reader.error() == 0);
    if (reader.error() != 0)
        throw FailureFromErrno(reader.error(), folder.path);
}

// How a failing step of a level's listing is handled, by the phase the level is in.
enum class LevelPhase {
    // Until the first folder of the level has passed its attribute test: the failure is
    // reported with the step's line and the walk goes on with the next step.
    LookingUp,
    // From then on until the collection: the failure is a listing failure of the folder at
    // hand; it ends the handling of that folder and reaches the level's loop.
    Listing,
};

// The steps of one level's listing, run as the level's phase says.
class LevelSteps {
public:
    explicit LevelSteps(ProtectedSteps& reported) : reported_(reported) {}

    void enter(LevelPhase phase) { phase_ = phase; }

    template <typename Test> bool testOrSkip(int line, Test&& condition) {
        return phase_ == LevelPhase::Listing ? condition() : reported_.testOrSkip(line, condition);
    }
    template <typename Step, typename T> T value(int line, Step&& step, T fallback) {
        return phase_ == LevelPhase::Listing ? step()
                                             : reported_.value(line, step, std::move(fallback));
    }
    template <typename Step> void run(int line, Step&& step) {
        if (phase_ == LevelPhase::Listing)
            step();
        else
            reported_.run(line, step);
    }

private:
    ProtectedSteps& reported_;
    LevelPhase phase_ = LevelPhase::LookingUp;
};

// What the look-up of one folder of a level decides.
enum class LookUp {
    // Go on with the next folder; this one stays in the folder list.
    Skip,
    // Its real folder was walked before: it leaves the folder list.
    LeaveOut,
    // List its subfolders.
    List,
};

class FolderWalk {
public:
    FolderWalk(Dialogs& dialogs, const FolderEntryHandler* handler)
        : steps_(dialogs, LocationLabel::FolderWalk), handler_(handler) {}

    // Phase 1 for one level: lists the subfolders of every folder of the level and returns
    // them. Folders whose listing was refused, and folders whose real folder was walked
    // before, leave the level.
    Level listLevel(Level& level);

    // Phase 2: appends the folders of found that still exist and are not refused.
    void collect(const Level& found, QStringList& folders);

private:
    LookUp handle(Folder& folder, LevelSteps& steps, Level& found);
    LookUp lookUp(Folder& folder, const FilePlace& place, LevelSteps& steps,
                  std::optional<FileIdentity>& identity);
    bool isCollected(const Folder& folder);

    ProtectedSteps steps_;
    const FolderEntryHandler* handler_;
    // The real folders walked so far, whatever path reached them.
    QSet<FileIdentity> walked_;
    // The parent of the folders being looked up. The folders of a level come grouped by
    // parent, so each parent is opened once for all its subfolders. On a tree that does not
    // change during the walk that gives the same answers as looking up the whole path.
    OpenParentFolder parent_;
};

// Steps 2 to 6 for one folder: whether it exists, the length of its path, its identity, a
// turn of the event loop and its attribute test.
LookUp FolderWalk::lookUp(Folder& folder, const FilePlace& place, LevelSteps& steps,
                          std::optional<FileIdentity>& identity) {
    // One look-up tells whether the folder exists and which real folder it is.
    std::optional<FileIdentity> lookedUp;
    if (steps.testOrSkip(108, [&] {
            lookedUp = FindFolder(place);
            return !lookedUp;
        })) {
        folder.checked = Checked::Missing;
        return LookUp::Skip;
    }
    if (steps.testOrSkip(110, [&] { return QFile::encodeName(folder.path).size() >= kPathLimit; }))
        return LookUp::Skip;
    identity = steps.value(
        112,
        [&] {
            return lookedUp ? lookedUp
                            : std::optional<FileIdentity>(LookUpFolder(place, folder.path));
        },
        std::optional<FileIdentity>());
    steps.run(114, DoEvents);
    // Reached again through a link: listing it again would repeat its files, and a link to
    // an ancestor would never end.
    if (identity && walked_.contains(*identity))
        return LookUp::LeaveOut;
    std::optional<bool> refused;
    const bool skip = steps.testOrSkip(116, [&] {
        refused = !IsRootFolder(folder.path) && IsHiddenSystemFolder(GetAttr(place, folder.path));
        return *refused;
    });
    if (lookedUp && refused)
        folder.checked = *refused ? Checked::Refused : Checked::Accepted;
    return skip ? LookUp::Skip : LookUp::List;
}

// One folder of the level: its look-up, then, unless that skips it, the listing of its
// subfolders into found. Returns the look-up's decision.
LookUp FolderWalk::handle(Folder& folder, LevelSteps& steps, Level& found) {
    // A folder with no parent in the walk is looked up by its whole path.
    const FilePlace place = folder.parent.isEmpty()
                                ? FilePlace{AT_FDCWD, QFile::encodeName(folder.path)}
                                : parent_.placeOf(folder.parent, folder.name, folder.path);
    std::optional<FileIdentity> identity;
    const LookUp decided = lookUp(folder, place, steps, identity);
    if (decided != LookUp::List)
        return decided;
    steps.enter(LevelPhase::Listing);
    if (identity)
        walked_.insert(*identity);
    ListSubfolders(folder, place, found, handler_);
    return decided;
}

// Steps 17 and 18: whether a listing failure leaves the folder out (permission denied, path
// not found); any other keeps it. Nothing is shown; a log line says what happened.
bool LeavesFolderOut(const QString& path, const std::exception& failure) {
    const auto* numbered = dynamic_cast<const Failure*>(&failure);
    const bool leaveOut = numbered && (numbered->number() == FailureNumber::PermissionDenied ||
                                       numbered->number() == FailureNumber::PathNotFound);
    qCWarning(lcJobList).noquote()
        << "The walk cannot list" << path << "-"
        << (numbered ? numbered->description() : QString::fromLocal8Bit(failure.what()))
        << (leaveOut ? "(left out)" : "(kept)");
    return leaveOut;
}

// Steps 19 and 20: the first folder of the level with that path leaves it.
void LeaveOutFirstEqual(const Level& level, std::vector<bool>& leftOut, const QString& path) {
    for (size_t j = 0; j < level.size(); ++j) {
        if (!leftOut[j] && level[j].path == path) {
            leftOut[j] = true;
            return;
        }
    }
}

Level FolderWalk::listLevel(Level& level) {
    LevelSteps steps(steps_);
    Level found;
    std::vector<bool> leftOut(level.size(), false);
    for (size_t i = 0; i < level.size(); ++i) {
        try {
            if (handle(level[i], steps, found) == LookUp::LeaveOut)
                leftOut[i] = true;
        } catch (const std::exception& failure) {
            if (LeavesFolderOut(level[i].path, failure))
                LeaveOutFirstEqual(level, leftOut, level[i].path);
        }
    }

    Level kept;
    kept.reserve(level.size());
    for (size_t i = 0; i < level.size(); ++i)
        if (!leftOut[i])
            kept.push_back(std::move(level[i]));
    level = std::move(kept);
    return found;
}

// Steps 24 to 26 for one folder: it exists, a turn of the event loop, and it is a root
// folder or not refused.
bool FolderWalk::isCollected(const Folder& folder) {
    const bool checked = folder.checked != Checked::NotYet;
    if (!steps_.testOrEnter(154, [&] {
            return checked ? folder.checked != Checked::Missing : FolderExists(folder.path);
        }))
        return false;
    steps_.run(156, DoEvents);
    return steps_.testOrSkip(158, [&] {
        return checked ? folder.checked != Checked::Refused
                       : IsRootFolder(folder.path) || !IsHiddenSystemFolder(GetAttr(folder.path));
    });
}

void FolderWalk::collect(const Level& found, QStringList& folders) {
    for (const Folder& folder : found)
        if (isCollected(folder))
            folders.append(folder.path);
}

Level LevelOf(const QStringList& folders) {
    Level level;
    level.reserve(static_cast<size_t>(folders.size()));
    for (const QString& path : folders)
        level.push_back({path, {}, {}});
    return level;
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
    Level given = LevelOf(folders);
    Level level = walk.listLevel(given);
    folders.clear();
    for (const Folder& folder : given)
        folders.append(folder.path);
    // Every level below the entries, in level order; a level's listing removes its own
    // refused entries, so a level joins only after it was listed.
    Level below;
    while (!level.empty()) {
        Level next = recurse ? walk.listLevel(level) : Level();
        std::move(level.begin(), level.end(), std::back_inserter(below));
        level = std::move(next);
    }
    walk.collect(below, folders);
}
