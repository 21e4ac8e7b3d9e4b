#pragma once

#include <QString>

class Dialogs;
class JobRows;

// The fixed key of the stored sample list.
inline const QString kSampleKey = QStringLiteral("marigold");

// The question asked after every load of the sample files.
inline const QString kOpenSampleFolderQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// The folder of the example files: the program folder followed by "/Samples".
QString SampleFolder(const QString& programFolder);

// Stores the full paths of the files in the sample folder, joined by "|" and scrambled, as
// the setting "Snapshot"; the empty text when the folder holds no file or is missing.
// A name holding "|" cannot be told apart in that list and is left out. Throws when the
// setting cannot be written.
void RecordSampleFiles(const QString& programFolder);

// Appends the recorded sample files that still exist and are not listed yet, in their
// recorded order, then asks whether to open the sample folder of programFolder in the
// desktop's file browser (every time, also when nothing was added).
void AddSampleFiles(JobRows& jobs, Dialogs& dialogs, const QString& programFolder);

// "Load Sample/Example Files": AddSampleFiles as a protected step (line 100).
void PushButton8_Click(JobRows& jobs, Dialogs& dialogs, const QString& programFolder);
