#pragma once

#include <QString>

class Dialogs;
class JobListModel;

inline const QString kAddFilesDialogTitle =
    QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files");
inline const QString kAddFilesDialogFilter = QStringLiteral("FLV Files (*.flv)");
inline const QString kTooManyFilesMessage =
    QStringLiteral("You've selected too many files to add.") + QStringLiteral("\r\r") +
    QStringLiteral("Please try adding via the \"Add All\" button.");

// "Add FLV File(s)": shows the multi-select file dialog and adds one row per picked file,
// in the dialog's order, without any test of the files. A pick too long for the dialog's
// result buffer shows kTooManyFilesMessage and adds nothing.
void PushButton1_Click(JobListModel& jobs, Dialogs& dialogs);
