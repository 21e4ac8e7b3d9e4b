#pragma once

#include <QByteArray>
#include <QString>

// The name under which the transcoder reads a row's open source: a link "source.EXT" to
// /dev/fd/S in the run's private folder, EXT being the source's own extension. The
// transcoder guesses a raw format (A-law, PCM, G.722) and a file with a damaged start by the
// name's extension, as the plain command does with the source's own name; what it opens
// through the link is still the file that the run opened and checked. Nobody else may write
// into the private folder, so the link cannot be swapped.
class SourceLink {
public:
    // Makes the link in the folder for the source path's extension and the open source.
    // Throws a failure that says why when the link cannot be made.
    SourceLink(const QString& folder, const QString& sourcePath, int sourceFd);
    // Removes the link; a failure is logged.
    ~SourceLink();
    SourceLink(const SourceLink&) = delete;
    SourceLink& operator=(const SourceLink&) = delete;

    // The link's path, for the transcoder's input.
    const QString& path() const { return path_; }

private:
    QString path_;
};

// True for a name that SourceLink makes, so that the private folder's clean-up removes a
// link that a run ended before removing.
bool IsSourceLinkName(const QByteArray& name);
