#pragma once

#include "core/SharedTexts.h"

#include <QCursor>
#include <QString>

class WindowPointer;

// The file name of the hand pointer's picture in the program folder (the drag pointer's
// is kDragPointerFile).
inline const QString kHandCursorFile = QStringLiteral("HAND-M.CUR");

// Reads a cursor file (.cur) or an icon file (.ico) as a pointer: its first picture, with
// the hot spot that a cursor file names; an icon's hot spot is its centre. Throws when the
// file cannot be read (permission denied 70, other 75) or holds no such picture (481).
QCursor ReadPointerFile(const QString& path);

// The hand pointer of start-up: when "HAND-M.CUR" exists in the program folder it becomes
// the window's custom pointer picture and the result is true. Without the file nothing
// changes and the result is false. A file that is no readable cursor throws, and the
// window keeps no custom picture.
bool LoadHandCursor(WindowPointer& pointer, const QString& programFolder);
