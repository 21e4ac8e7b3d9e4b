/*
 * Makes a symbolic link in the run's folder that points at /dev/fd/N for the source the run
 * already holds open, and names it after the source's own extension. LinkName picks the name,
 * IsPlainExtension filters the extension, the constructor makes the link and the destructor
 * unlinks it. IsSourceLinkName accepts only the names LinkName can produce, because both share
 * kLinkBase and the same extension rule.
 */
#include "convert/SourceLink.h"

#include "core/Logging.h"
#include "platform/Failure.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr const char* kLinkBase = "source";
constexpr qsizetype kLongestExtension = 16;

// An extension that the transcoder can only take as an extension: letters, digits and
// underscores. Anything else (a pattern character, a protocol's colon) gives no extension.
bool IsPlainExtension(const QString& extension) {
    if (extension.isEmpty() || extension.size() > kLongestExtension)
        return false;
    for (const QChar c : extension) {
        // isLetterOrNumber also accepts non-ASCII letters and digits, so the check above 127 keeps
        // the extension to ASCII.
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

QString LinkName(const QString& sourcePath) {
    const QString name = sourcePath.mid(sourcePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 (".wav") or no dot gives no extension, so the link is plain "source".
    // "take.2.WAV" gives "WAV" and so "source.WAV", while "a.m4a:x" fails the rule and also gives
    // "source".
    const QString extension = dot <= 0 ? QString() : name.mid(dot + 1);
    const QString base = QString::fromLatin1(kLinkBase);
    return IsPlainExtension(extension) ? base + QLatin1Char('.') + extension : base;
}

} // namespace

SourceLink::SourceLink(const QString& folder, const QString& sourcePath, int sourceFd)
    : path_(folder + QLatin1Char('/') + LinkName(sourcePath)) {
    // For descriptor 7 the target is "/dev/fd/7".
    const QByteArray target = QByteArray("/dev/fd/") + QByteArray::number(sourceFd);
    if (::symlink(target.constData(), QFile::encodeName(path_).constData()) != 0) {
        // errno is saved before the copy and clear below, which could change it.
        const int error = errno;
        const QString path = path_;
        path_.clear();
        throw FailureFromErrno(error, path);
    }
}

SourceLink::~SourceLink() {
    // ENOENT is not logged: a link that is already gone needs no removal.
    if (!path_.isEmpty() && ::unlink(QFile::encodeName(path_).constData()) != 0 && errno != ENOENT)
        qCWarning(lcConvert, "Cannot remove the link %s: %s", qPrintable(path_),
                  std::strerror(errno));
}

bool IsSourceLinkName(const QByteArray& name) {
    const QString text = QString::fromLatin1(name);
    const QString base = QString::fromLatin1(kLinkBase);
    // "source" and "source.wav" match; "source." fails because its extension is empty, and
    // "sources" fails because it lacks the dot.
    return text == base || (text.startsWith(base + QLatin1Char('.')) &&
                            IsPlainExtension(text.mid(base.size() + 1)));
}
