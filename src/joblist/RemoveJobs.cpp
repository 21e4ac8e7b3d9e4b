/*
 * Carries out the gestures that remove rows from the job list, each asking LongActions first
 * whether removal is refused.
 */
#include "joblist/RemoveJobs.h"

#include "core/LocationLabels.h"
#include "core/LongActions.h"
#include "core/ProtectedSteps.h"
#include "joblist/JobListModel.h"

void RemoveSelectedJob(JobListModel& jobs, int selectedPosition, const LongActions& longActions) {
    if (longActions.refusesRemoval())
        return;
    if (jobs.JobCount() == 0)
        return;
    // Rows but no selection: removing nothing rather than an arbitrary row.
    if (selectedPosition < 1)
        return;
    jobs.RemoveJob(selectedPosition);
}

void ListView1_KeyDown(JobListModel& jobs, int selectedPosition, const LongActions& longActions,
                       int key) {
    if (key == Qt::Key_Delete)
        RemoveSelectedJob(jobs, selectedPosition, longActions);
}

void PushButton7_Click(JobListModel& jobs, const LongActions& longActions, Dialogs& dialogs) {
    ProtectedSteps steps(dialogs, LocationLabel::ClearList);
    // The clear runs inside ProtectedSteps under the label 100, so a failure from ClearJobs is
    // reported through the dialogs instead of escaping the click.
    steps.run(100, [&] {
        if (!longActions.refusesRemoval())
            jobs.ClearJobs();
    });
}
