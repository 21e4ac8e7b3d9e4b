#pragma once

#include <QString>
#include <QStringList>

// The file-open dialog's result buffer holds this many characters.
inline constexpr int kFileDialogBufferSize = 30000;

// Packs the picked files (absolute paths) into the dialog's result form: the path alone for one
// file, otherwise a folder, a NUL, and the names separated by NULs, where the folder, a
// separator and each name give that file's path again. The folder is the deepest one that
// holds every file, so files typed from several folders keep their own folders: their names
// carry the rest of the path (sub/clip.flv). Throws the buffer-too-small failure when the
// result does not fit.
QString PackFileDialogResult(const QStringList& paths);
