#pragma once

#include <QString>

class Dialogs;
class JobListModel;
class WindowPointer;

// The prompt of the folder add, shown with the stored extension as the default answer.
inline const QString kExtensionPromptText =
    QStringLiteral("Enter file extension to load:") + QStringLiteral("\r\r") +
    QStringLiteral("(* for all files, txt for all txt files, doc for all doc files, etc.)");

// "Add All FLV File(s) In Folder": asks for an extension and a folder, walks the folder's
// tree and adds every matching file, folder by folder in level order. The extension and the
// folder are stored as soon as they are given; lastFolder is the folder add's memory of the
// last chosen folder, loaded from the settings on every click. The window shows the busy
// pointer during the walk and the adding.
void PushButton3_Click(JobListModel& jobs, Dialogs& dialogs, WindowPointer& pointer,
                       QString& lastFolder);
