#pragma once

class Dialogs;
class JobListModel;
class LongActions;

// The gestures that shrink the job list. Each is refused silently while the window shows
// the busy pointer or a conversion run is under way, so that the list cannot change under a
// conversion run or a folder add that is working through it.

// Removes the row at selectedPosition (1-based; 0 when no row is selected, and then
// nothing is removed). Used by the Delete key and the double-click.
void RemoveSelectedJob(JobListModel& jobs, int selectedPosition, const LongActions& longActions);

// The list's key-down handling: the Delete key, whatever Shift, Ctrl or Alt state, removes
// the selected row; every other key is ignored.
void ListView1_KeyDown(JobListModel& jobs, int selectedPosition, const LongActions& longActions,
                       int key);

// "Clear List": empties the list in one operation; a failure is reported (line 100).
void PushButton7_Click(JobListModel& jobs, const LongActions& longActions, Dialogs& dialogs);
