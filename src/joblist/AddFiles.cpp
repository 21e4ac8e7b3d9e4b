#include "joblist/AddFiles.h"

#include "core/LocationLabels.h"
#include "core/PathHelpers.h"
#include "core/ProtectedSteps.h"
#include "joblist/JobListModel.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"

namespace {

// The file dialog's set-up, made afresh on every click so that nothing of an earlier pick
// survives. Its options (several files, the NUL-separated result, no test that a typed name
// exists) are those of Dialogs::openFiles.
struct FileDialogSetup {
    QString fileName;
    QString title;
    QString filter;
};

} // namespace

void PushButton1_Click(JobListModel& jobs, Dialogs& dialogs) {
    ProtectedSteps steps(dialogs, LocationLabel::AddFiles);
    FileDialogSetup dialog;
    steps.run(104, [&] { dialog.fileName.clear(); });
    steps.run(108, [&] { dialog.title = kAddFilesDialogTitle; });
    steps.run(110, [&] { dialog.filter = kAddFilesDialogFilter; });

    bool tooMany = false;
    steps.run(112, [&] {
        // The one failure with an answer of its own: a pick that does not fit the buffer.
        try {
            dialog.fileName = dialogs.openFiles(dialog.title, dialog.filter);
        } catch (const Failure& failure) {
            if (failure.number() != FailureNumber::BufferTooSmall)
                throw;
            tooMany = true;
        }
    });
    if (tooMany) {
        dialogs.message(kTooManyFilesMessage);
        return;
    }

    if (steps.testOrSkip(114, [&] { return dialog.fileName.isEmpty(); }))
        return;
    QStringList parts;
    steps.run(116, [&] { parts = dialog.fileName.split(QChar(u'\0')); });
    if (steps.testOrEnter(118, [&] { return parts.size() == 1; })) {
        QString path;
        steps.run(120, [&] { path = parts.at(0); });
        steps.run(122, [&] { jobs.AddJob(path); });
        return;
    }
    if (steps.testOrSkip(124, [&] { return parts.size() < 2; }))
        return;

    // The first part is the folder, the others are the picked names.
    const qsizetype first = steps.value(
        126, [] { return qsizetype(1); }, qsizetype(1));
    const qsizetype last = steps.value(
        128, [&] { return parts.size() - 1; }, qsizetype(0));
    for (qsizetype i = first; i <= last; ++i) {
        QString path;
        steps.run(136, [&] { path = parts.at(0) + NativeSeparator() + parts.at(i); });
        steps.run(138, [&] { path = CollapseBackslashes(path); });
        steps.run(140, [&] { jobs.AddJob(path); });
    }
}
