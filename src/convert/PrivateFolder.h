#pragma once

#include <QByteArray>
#include <QString>

// The private folder of one conversion run: a new folder of its own (owner only,
// "quillmere-" and six random characters as mkdtemp makes them) that holds the run's marker
// and its transcoder, and that the run keeps open and locked while it lives. The marker and
// the name tell a later run that a folder left behind is a run's (RemoveAbandonedFolders).

// The open private folder of a run: its descriptor, which holds the lock, and its path.
struct OpenPrivateFolder {
    int fd = -1;
    QString path;
};

// The name of the transcoder in a private folder.
QString TranscoderFileName();

// Makes a new private folder in parent, locks it, and writes the marker and then the file
// with the bytes (owner-only) into it. Throws a failure that says why, leaving nothing
// behind, when it cannot.
OpenPrivateFolder MakePrivateFolder(const QString& parent, const QByteArray& bytes);

// Removes the files that a run writes into its open private folder, by name, then the
// folder. A folder that holds anything else is left whole. Failures are logged.
void RemovePrivateFolder(int fd, const QString& path);

// True for a name that mkdtemp makes from the folder prefix: exactly six letters or digits
// after it.
bool IsPrivateFolderName(const QString& name);

// True when the open folder holds the marker of a run: a regular file of the user's with
// exactly the marker's text.
bool HoldsMarker(int fd);
