/*
 * Writes a row's result into a hidden file created beside the output name, then moves it under
 * that name or under a numbered name, always through a folder descriptor held from the row's
 * start. The constructor decides whether the row must be numbered, refuses outputs that are the
 * source, not regular or not writable, creates the hidden file, and copies an overwritten file's
 * owner, mode and attributes onto it. commit() checks that the hidden file and the folder are
 * unchanged before placing the result. discard(), also run by the destructor, removes an
 * uncommitted hidden file. Each rename is followed by an identity check.
 */
#include "convert/OutputFile.h"

#include "core/Logging.h"
#include "platform/Failure.h"
#include "platform/FileStatus.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// createHiddenFile tries at most this many fresh random names, and retries only when a name
// already exists.
constexpr int kNameAttempts = 100;
// Numbered names run from 2 up to this number; once all of them are taken, commit fails.
constexpr int kMaxNumber = 100000;
// The process umask still trims these bits, as it would for any newly created file.
constexpr mode_t kNewFileMode = 0666;
// sizeof counts the terminating NUL, hence the "- 1" wherever the extension's length is needed.
constexpr char kExtension[] = ".mp3";

// The strerror text, decoded from the local encoding, for failure messages shown to the user.
QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

Failure OutputFailure(const QString& why) {
    return Failure(FailureNumber::PathFileAccessError, why);
}

// The refused link's own explanation, plus a note that it was not followed and nothing was
// written.
Failure RefusedOutputLink(const QString& outputPath, const RefusedLink& link) {
    return Failure(FailureNumber::PermissionDenied,
                   link.why(QStringLiteral("The output path"), outputPath) +
                       QStringLiteral("; it was not followed, and nothing was written."));
}

// A hidden name that ends in ".mp3", unlikely to be taken; far shorter than any limit.
QByteArray TemporaryName() {
    // sizeof minus 1 leaves out the terminating NUL, so bounded() picks an index from 0 to 61
    // among the 62 letters and digits.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The leading dot hides the file from ordinary listings while the transcoder writes into it.
    QByteArray name(".quillmere-");
    // Ten characters give 62^10 possible names, so a clash is rare, and createHiddenFile retries
    // when one does happen.
    for (int i = 0; i < 10; ++i)
        name +=
            kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof(kLetters) - 1))];
    return name + kExtension;
}

// The status of whatever the name holds inside the held folder, reached with Links::Keep; empty
// when that status cannot be read.
std::optional<struct stat> StatusAt(const FolderPlace& place) {
    return FileStatus(FilePlace{place.folder.fd(), place.name}, Links::Keep);
}

// Gives the file open as to every extended attribute (the ACL among them) of the file held
// open as from (O_PATH, read through its /proc name).
void CopyAttributes(int from, int to, const char* fromName, const char* toName) {
    // Path-based attribute calls on this /proc name reach the very file that the O_PATH descriptor
    // holds open.
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(from);
    // With a zero-size buffer, listxattr only reports the length it needs, or -1 on error.
    const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
    // A negative or zero length gives an empty buffer.
    QByteArray names(size > 0 ? size : 0, Qt::Uninitialized);
    const ssize_t listed =
        size > 0 ? ::listxattr(path.constData(), names.data(), names.size()) : size;
    // ENOTSUP means a file system without extended attributes: there is nothing to copy and
    // nothing to warn about.
    if (listed < 0 && errno != ENOTSUP)
        qCWarning(lcConvert, "Cannot list the attributes of %s: %s", fromName,
                  std::strerror(errno));
    // The names are NUL-separated with a trailing NUL, so split yields an empty last piece, which
    // the next line skips; left() keeps only the bytes actually listed.
    for (const QByteArray& name : names.left(listed > 0 ? listed : 0).split('\0')) {
        if (name.isEmpty())
            continue;
        // The same size-then-fill pattern as the list: a zero-size call gives the value's length.
        const ssize_t length = ::getxattr(path.constData(), name.constData(), nullptr, 0);
        QByteArray value(length > 0 ? length : 0, Qt::Uninitialized);
        // A failure on one attribute only warns, and the loop goes on to copy the rest. A value
        // that grew between the two calls fails here as well.
        if (length < 0 ||
            ::getxattr(path.constData(), name.constData(), value.data(), value.size()) < 0 ||
            ::fsetxattr(to, name.constData(), value.constData(), value.size(), 0) != 0)
            qCWarning(lcConvert, "Cannot give %s the attribute %s of %s: %s", toName,
                      name.constData(), fromName, std::strerror(errno));
    }
}

} // namespace

// The rename is tried first unless the caller asked for the link directly; the link path is the
// fallback.
int RenameWithoutReplacing(int fromFolder, const QByteArray& from, int toFolder,
                           const QByteArray& to, NoReplace how) {
    if (how == NoReplace::Rename) {
        // RENAME_NOREPLACE fails with EEXIST whenever the target name exists, even as a dangling
        // link.
        if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) ==
            0)
            return 0;
        // EINVAL or ENOSYS mean the flag or the call is unsupported, so the link path follows. Any
        // other errno, EEXIST among them, is returned as it is.
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
    }
    // A new hard link fails where the name is taken, as the no-replace rename would.
    if (::linkat(fromFolder, from.constData(), toFolder, to.constData(), 0) != 0)
        return errno;
    // The link already put the file under the new name, so a failed unlink leaves both names on it
    // and still reports success.
    if (::unlinkat(fromFolder, from.constData(), 0) != 0)
        qCWarning(lcConvert, "Cannot remove %s after linking it to %s: %s", from.constData(),
                  to.constData(), std::strerror(errno));
    return 0;
}

// Example: "song.mp3" with 3 gives base "song" and suffix " (3).mp3", hence "song (3).mp3". A name
// that does not end in ".mp3" keeps itself whole as its base: "song.ogg" gives "song.ogg (3).mp3".
QByteArray NumberedName(const QByteArray& name, int number) {
    QByteArray base = name.endsWith(kExtension) ? name.chopped(int(sizeof(kExtension) - 1)) : name;
    const QByteArray suffix = " (" + QByteArray::number(number) + ")" + kExtension;
    // Whole characters only: a character's continuation bytes go with its first byte.
    while (!base.isEmpty() && base.size() + suffix.size() > NAME_MAX) {
        // Bytes of the form 10xxxxxx are UTF-8 continuation bytes and go first, then the lead byte
        // below. Example: a trailing "é" (0xC3 0xA9) loses 0xA9 here and 0xC3 on the next line.
        while (!base.isEmpty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80)
            base.chop(1);
        if (!base.isEmpty())
            base.chop(1);
    }
    return base + suffix;
}

OutputFile::OutputFile(const QString& outputPath, const FileIdentity& source,
                       const WrittenFiles& written, const LaterSource& laterSource)
    : outputPath_(outputPath) {
    // The path in the local file-name encoding, the form the system calls take.
    const QByteArray native = QFile::encodeName(outputPath);
    const qsizetype slash = native.lastIndexOf('/');
    // No slash means the current folder and a slash only at the front means the root; otherwise
    // the folder is everything before the last slash. Example: "/music/a.mp3" gives the folder
    // "/music" and the name "a.mp3".
    chosenFolder_ = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    const QByteArray outputName = native.mid(slash + 1);
    FolderHandle chosen;
    FolderPlace target;
    try {
        // A link refused on the way becomes a PermissionDenied failure that names the output path.
        chosen = ReachFolder(chosenFolder_);
        target = ReachPlace(chosen, chosenFolder_, outputName, LastLink::Follow);
    } catch (const RefusedLink& link) {
        throw RefusedOutputLink(outputPath, link);
    }
    // The folder's identity at the start, compared again by checkFolderStillThere at commit.
    const std::optional<struct stat> folder = chosen.status();
    if (!folder)
        throw FailureFromErrno(errno, QFile::decodeName(chosenFolder_));
    chosenIdentity_ = FileIdentityOf(*folder);

    const std::optional<struct stat> existing = StatusAt(target);
    if (existing) {
        const FileIdentity file = FileIdentityOf(*existing);
        // When this run wrote the file, the recorded source alone decides; otherwise laterSource
        // is asked, and an empty laterSource counts as no.
        const std::optional<FileIdentity> writtenFrom = written.sourceOf(file);
        // A result of this run from another source, and the file of a row still to come,
        // keep what they hold: this row's result gets a numbered name of its own.
        numbered_ = writtenFrom ? *writtenFrom != source : laterSource && laterSource(file);
    }
    // A numbered row never touches the file at the name, so the checks below are skipped and
    // before_ stays empty; place_ keeps the output name so that numbered names go beside it.
    if (numbered_) {
        place_ = FolderPlace{std::move(chosen), outputName};
        createHiddenFile();
        return;
    }
    // Writing over the source would destroy the transcoder's own input while it reads it.
    if (existing && FileIdentityOf(*existing) == source)
        throw OutputFailure(QStringLiteral("The output file %1 is the source file itself; the "
                                           "source was left as it was.")
                                .arg(outputPath));
    if (existing && !S_ISREG(existing->st_mode))
        throw OutputFailure(QStringLiteral("The output path %1 is %2, not a regular file; it "
                                           "was left as it was.")
                                .arg(outputPath, FileKindName(existing->st_mode)));
    // A write-protected existing output is refused before any work, even though the result would
    // replace it by rename.
    if (existing && ::faccessat(target.folder.fd(), target.name.constData(), W_OK, 0) != 0)
        throw Failure(FailureNumber::PermissionDenied,
                      QStringLiteral("The output file %1 cannot be overwritten: %2")
                          .arg(outputPath, SystemError(errno)));
    place_ = std::move(target);
    // Recorded so that putInPlace replaces only this very file.
    if (existing)
        before_ = FileIdentityOf(*existing);
    // The hidden file must exist first: keepAttributesOf works on fd_.
    createHiddenFile();
    if (existing)
        keepAttributesOf(*existing);
}

// After commit, fd_ is -1, so this does nothing.
OutputFile::~OutputFile() {
    discard();
}

// The folder's current path plus the name, used only in messages.
QString OutputFile::shown(const QByteArray& name) const {
    return place_.folder.currentPath() + QLatin1Char('/') + QFile::decodeName(name);
}

void OutputFile::createHiddenFile() {
    // Stops at the first success, after all attempts, or at once on any error other than EEXIST.
    for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
        hiddenName_ = TemporaryName();
        // O_CREAT with O_EXCL refuses any existing name, links included, so fd_ always refers to a
        // new file.
        fd_ = ::openat(place_.folder.fd(), hiddenName_.constData(),
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        // errno is saved before clearing the name and building strings, which may change it.
        const int error = errno;
        hiddenName_.clear();
        throw Failure(FailureNumber::PermissionDenied,
                      QStringLiteral("The output folder %1 takes no new file: %2")
                          .arg(place_.folder.currentPath(), SystemError(error)));
    }
}

// An overwritten file keeps its permissions, ACL and extended attributes and, where the
// rights allow, its owner, as it would if it were written in place.
void OutputFile::keepAttributesOf(const struct stat& existing) {
    const QString hidden = shown(hiddenName_);
    const QString kept = shown(place_.name);
    // fchown is called only when the owner or group differs; when the process may not change them,
    // it only warns.
    if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
        ::fchown(fd_, existing.st_uid, existing.st_gid) != 0)
        qCWarning(lcConvert, "Cannot give %s the owner of %s: %s", qPrintable(hidden),
                  qPrintable(kept), std::strerror(errno));
    // Done after fchown, which can clear the set-user-ID and set-group-ID bits. Masking with 07777
    // keeps those bits and the sticky bit and drops the file-type bits.
    if (::fchmod(fd_, existing.st_mode & 07777) != 0)
        qCWarning(lcConvert, "Cannot give %s the permissions of %s: %s", qPrintable(hidden),
                  qPrintable(kept), std::strerror(errno));
    // The attributes are read through the file held open, so that they are the very file's.
    const int held =
        ::openat(place_.folder.fd(), place_.name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    // The identity check makes sure the attributes come from the file that the constructor
    // examined, not from one put there since.
    if (held < 0 || FileIdentityOf(held) != FileIdentityOf(existing)) {
        qCWarning(lcConvert, "Cannot read the attributes of %s: %s", qPrintable(kept),
                  held < 0 ? std::strerror(errno) : "it was replaced meanwhile");
        if (held >= 0)
            ::close(held);
        return;
    }
    CopyAttributes(held, fd_, qPrintable(kept), qPrintable(hidden));
    ::close(held);
}

// An empty state (no file, not named) when there is no descriptor or fstat fails.
OutputState OutputFile::state() const {
    OutputState state;
    struct stat written {};
    if (fd_ < 0 || ::fstat(fd_, &written) != 0)
        return state;
    state.file = written;
    state.stillNamed = holdsResult(hiddenName_);
    return state;
}

// Compares the identity of the open descriptor with that of the name; false when nothing is open.
bool OutputFile::holdsResult(const QByteArray& name) const {
    struct stat written {};
    if (fd_ < 0 || ::fstat(fd_, &written) != 0)
        return false;
    const std::optional<struct stat> named =
        FileStatus(FilePlace{place_.folder.fd(), name}, Links::Keep);
    return named && FileIdentityOf(*named) == FileIdentityOf(written);
}

Failure OutputFile::replacedOrRemoved() const {
    return OutputFailure(QStringLiteral("The transcoder's output %1 was replaced or removed.")
                             .arg(shown(hiddenName_)));
}

void OutputFile::checkTaken(const QByteArray& name) {
    if (holdsResult(name))
        return;
    // Somebody put a file of theirs under the hidden name after the last look: it goes back
    // there, and the result was not kept.
    const int folder = place_.folder.fd();
    // Moves the intruding file back without replacing anything that has meanwhile appeared under
    // the hidden name.
    const int error = RenameWithoutReplacing(folder, name, folder, hiddenName_);
    if (error != 0)
        qCWarning(lcConvert, "Cannot move %s back to %s: %s", qPrintable(shown(name)),
                  qPrintable(shown(hiddenName_)), std::strerror(error));
    // Always throws from here, whether or not the move back worked.
    throw replacedOrRemoved();
}

// Walks the saved path again from scratch. A failure to reach the folder only logs, leaving now
// empty, which the next check turns into a thrown failure.
void OutputFile::checkFolderStillThere() const {
    std::optional<struct stat> now;
    try {
        now = ReachFolder(chosenFolder_).status();
    } catch (const Failure& failure) {
        qCWarning(lcConvert, "The output folder %s is no longer reached: %s",
                  chosenFolder_.constData(), qPrintable(failure.description()));
    } catch (const RefusedLink& link) {
        qCWarning(lcConvert, "The output folder %s now goes through %s, a link of %s",
                  chosenFolder_.constData(), qPrintable(link.path), qPrintable(link.ownerName()));
    }
    if (!now || FileIdentityOf(*now) != chosenIdentity_)
        throw OutputFailure(QStringLiteral("The output folder %1 was moved or replaced during "
                                           "the row; the result was not kept.")
                                .arg(QFile::decodeName(chosenFolder_)));
}

FileIdentity OutputFile::commit() {
    // The result must still exist and still be under the hidden name before any rename is tried.
    const OutputState now = state();
    if (!now.file || !now.stillNamed)
        throw replacedOrRemoved();
    checkFolderStillThere();
    // A numbered row skips the output name entirely; putInPlace returns false when the name has
    // changed since the row began, and the result then goes under a number too.
    if (numbered_ || !putInPlace())
        putUnderFreeNumber();
    ::close(fd_);
    fd_ = -1;
    hiddenName_.clear();
    // A rename keeps the file's identity, so the status read at the start still describes the
    // placed file.
    return FileIdentityOf(*now.file);
}

// False when the output name holds another file than when the row began: that file is not
// the row's to replace.
bool OutputFile::putInPlace() {
    // Three cases: nothing at the name takes it as free; the same file as before_ is replaced; any
    // other file, including one where before_ is empty, returns false.
    const std::optional<struct stat> current = StatusAt(place_);
    if (current && (!before_ || FileIdentityOf(*current) != *before_))
        return false;
    return current ? replaceEarlierFile() : takeFreeName();
}

// False when the name is taken by then.
bool OutputFile::takeFreeName() {
    const int folder = place_.folder.fd();
    const int error = RenameWithoutReplacing(folder, hiddenName_, folder, place_.name);
    // EEXIST means the name was taken since the last look, so the caller falls back to a numbered
    // name.
    if (error == EEXIST)
        return false;
    if (error != 0)
        throw OutputFailure(QStringLiteral("The result cannot be put in place at %1: %2")
                                .arg(shown(place_.name), SystemError(error)));
    checkTaken(place_.name);
    return true;
}

// The two names exchange their files: the file now under the hidden name is removed only
// when it is the one that was there when the row began and the result went under the output
// name; otherwise both go back, and a name that changed meanwhile gives a numbered result.
bool OutputFile::replaceEarlierFile() {
    const int folder = place_.folder.fd();
    const char* hidden = hiddenName_.constData();
    const char* name = place_.name.constData();
    // The exchange swaps both names in one step; on success the hidden name holds the earlier
    // file.
    if (::renameat2(folder, hidden, folder, name, RENAME_EXCHANGE) != 0) {
        const int exchangeError = errno;
        // The file at the name was removed meanwhile: nothing to replace.
        if (exchangeError == ENOENT && holdsResult(hiddenName_))
            return takeFreeName();
        // A file system without the exchange: a plain rename.
        const int error = exchangeError == EINVAL || exchangeError == ENOSYS
                              ? (::renameat(folder, hidden, folder, name) == 0 ? 0 : errno)
                              : exchangeError;
        // The plain rename replaces whatever is at the name, and checkTaken then confirms that the
        // result landed there.
        if (error != 0)
            throw OutputFailure(QStringLiteral("The result cannot be put in place at %1: %2")
                                    .arg(shown(place_.name), SystemError(error)));
        checkTaken(place_.name);
        return true;
    }
    // placed tells whether the output name now leads to the result; displaced is whatever the
    // exchange moved under the hidden name.
    const bool placed = holdsResult(place_.name);
    const std::optional<struct stat> displaced =
        FileStatus(FilePlace{folder, hiddenName_}, Links::Keep);
    // Here before_ is always set, because putInPlace calls this only when the name matched
    // before_.
    if (placed && displaced && FileIdentityOf(*displaced) == *before_) {
        if (::unlinkat(folder, hidden, 0) != 0)
            qCWarning(lcConvert, "Cannot remove the replaced file, now %s: %s",
                      qPrintable(shown(hiddenName_)), std::strerror(errno));
        return true;
    }
    // Otherwise the names are swapped back, so each holds what it held before.
    if (::renameat2(folder, hidden, folder, name, RENAME_EXCHANGE) != 0)
        qCWarning(lcConvert, "Cannot give %s and %s their files back: %s",
                  qPrintable(shown(hiddenName_)), qPrintable(shown(place_.name)),
                  std::strerror(errno));
    // A result that did not reach the output name is lost to this row; when it did reach it, false
    // sends it to a numbered name.
    if (!placed)
        throw replacedOrRemoved();
    return false;
}

void OutputFile::putUnderFreeNumber() {
    const int folder = place_.folder.fd();
    // Names are tried in order and the first free one wins. Example: when "a (2).mp3" exists the
    // rename fails with EEXIST, and "a (3).mp3" is tried next.
    for (int number = 2; number <= kMaxNumber; ++number) {
        const QByteArray name = NumberedName(place_.name, number);
        const int error = RenameWithoutReplacing(folder, hiddenName_, folder, name);
        if (error == 0) {
            checkTaken(name);
            // From here on shown() and later messages use the numbered name.
            place_.name = name;
            return;
        }
        // Any error other than a taken name stops the search at once.
        if (error != EEXIST)
            throw OutputFailure(QStringLiteral("The result cannot be put in place at %1: %2")
                                    .arg(shown(name), SystemError(error)));
    }
    throw OutputFailure(
        QStringLiteral("Every numbered name for %1 is taken; the result was not kept.")
            .arg(shown(place_.name)));
}

void OutputFile::discard() {
    if (fd_ < 0)
        return;
    // Only the file made for the transcoder is removed, never one put under its name.
    const OutputState now = state();
    ::close(fd_);
    fd_ = -1;
    // A hidden name already gone (ENOENT) is not warned about.
    if (now.stillNamed && ::unlinkat(place_.folder.fd(), hiddenName_.constData(), 0) != 0 &&
        errno != ENOENT)
        qCWarning(lcConvert, "Cannot remove %s: %s", qPrintable(shown(hiddenName_)),
                  std::strerror(errno));
    else if (!now.stillNamed)
        qCWarning(lcConvert, "The transcoder's output %s was replaced or removed; left as it is",
                  qPrintable(shown(hiddenName_)));
    hiddenName_.clear();
}
