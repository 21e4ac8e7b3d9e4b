#include "joblist/RemoveJobs.h"

#include "core/LocationLabels.h"
#include "core/ProtectedSteps.h"
#include "joblist/JobListModel.h"
#include "platform/WindowPointer.h"

void RemoveSelectedJob(JobListModel& jobs, int selectedPosition, const WindowPointer& pointer) {
    if (pointer.isBusy())
        return;
    if (jobs.JobCount() == 0)
        return;
    // Rows but no selection: removing nothing rather than an arbitrary row.
    if (selectedPosition < 1)
        return;
    jobs.RemoveJob(selectedPosition);
}

void ListView1_KeyDown(JobListModel& jobs, int selectedPosition, const WindowPointer& pointer,
                       int key) {
    if (key == Qt::Key_Delete)
        RemoveSelectedJob(jobs, selectedPosition, pointer);
}

void PushButton7_Click(JobListModel& jobs, const WindowPointer& pointer, Dialogs& dialogs) {
    ProtectedSteps steps(dialogs, LocationLabel::ClearList);
    steps.run(100, [&] {
        if (!pointer.isBusy())
            jobs.ClearJobs();
    });
}
