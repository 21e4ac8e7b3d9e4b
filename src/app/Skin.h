#pragma once

#include <QList>
#include <QString>

class QColor;
class QWidget;
class SkinEngine;

// Fills the control's whole background with the colour (what "background colour" means for
// the window, its frames and its options, with or without the skin).
void SetBackgroundColour(QWidget& control, const QColor& colour);

// The skin file below the program folder.
QString SkinFilePath(const QString& programFolder);

// The window's controls in the window's control order: its child controls in the order of
// their creation, each container (group box, frame) followed by its own controls. Parts
// of composite controls (a list's scroll bars, say) are not controls of the window.
QList<QWidget*> WindowControls(const QWidget& window);

// Gives the window its skin when the skin file is a plain existing file: first the window,
// its option buttons, check boxes, frames and labels take the button face colour, then the
// engine loads the skin and applies it to the window. Without the file nothing changes.
// Failures of the engine are thrown on; the colours stay changed.
void ApplySkin(QWidget& window, const QString& programFolder, SkinEngine& engine);
