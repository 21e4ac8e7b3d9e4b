#pragma once

#include <QString>

// Texts and file names that more than one part of the program uses, each written once.

// The title of the folder dialog, in the folder add and in the output folder choice.
inline const QString kFolderDialogTitle = QStringLiteral("Please select folder:");

// What the progress bar shows when no row is being converted: at start, after a run and
// when a row's text is empty.
inline const QString kProgressBarIdleText = QStringLiteral("Progress Bar");

// The picture in the program folder that the list shows while a row is dragged.
inline const QString kDragPointerFile = QStringLiteral("drag.ico");

// The application's id: its desktop file's name without ".desktop". The desktop matches the
// window, the taskbar progress and the notices to the menu entry by it.
inline const QString kDesktopFileId = QStringLiteral("org.quillmere.Quillmere");

// The program's icon in the desktop's icon theme, as the desktop file names it.
inline const QString kIconName = QStringLiteral("quillmere");
