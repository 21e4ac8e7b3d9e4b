#pragma once

#include <QString>
#include <QStringList>

// The file-open dialog's result buffer holds this many characters.
inline constexpr int kFileDialogBufferSize = 30000;

// Packs the picked files into the dialog's result form: the path alone for one file,
// otherwise the folder, a NUL, and the names separated by NULs (all files of one pick
// share a folder). Throws the buffer-too-small failure when the result does not fit.
QString PackFileDialogResult(const QStringList& paths);
