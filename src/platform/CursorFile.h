#pragma once

#include <QCursor>
#include <QString>

// Loads a cursor (.cur, with its hotspot) or icon (.ico) file as a pointer. Throws a
// failure when the file cannot be read as a picture.
QCursor LoadCursorFile(const QString& path);
