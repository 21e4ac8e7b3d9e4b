#pragma once

#include <QStringList>

class Dialogs;
class JobListModel;
class QMimeData;

// The local files and folders that the drag data offers, in its order; empty for data
// without local-file paths (text, web addresses), which the list refuses.
QStringList DroppedFilePaths(const QMimeData* data);

// Adds what was dropped on the list, path by path in drop order: a file as it is, a folder
// as every accessible file of its tree in level order (names starting with "~" and hidden
// regular files left out). Reads and writes no setting and leaves the pointer alone.
void ListView1_OLEDragDrop(JobListModel& jobs, Dialogs& dialogs, const QStringList& paths);
