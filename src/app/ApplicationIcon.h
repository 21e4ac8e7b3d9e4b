#pragma once

#include <QIcon>
#include <QImage>

// The program's icon, drawn here: a film frame turning into a note.
QImage ApplicationIconImage(int size);
QIcon ApplicationIcon();
