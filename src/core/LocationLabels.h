/*
 * Fixed location texts that ProtectedSteps puts into error reports, one per handler. Each text
 * starts with "in " and ends with a space, so the report's "at line " follows it directly. They
 * are compared and shown as written, and must not be reworded.
 */
#pragma once

#include <QString>

// The fixed location texts that error reports name, one per protected handler.
namespace LocationLabel {
inline const QString FormLoad = QStringLiteral("in Tarnwick2021/08/31.Form1.Form_Load ");
inline const QString AddFiles = QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton1_Click ");
inline const QString StartConverting =
    QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton2_Click ");
inline const QString AddFolder = QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton3_Click ");
inline const QString BrowseOutputFolder =
    QStringLiteral("in Tarnwick2021/08/31.Form2.PushButton4_Click ");
inline const QString ClearList = QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton7_Click ");
inline const QString LoadSamples = QStringLiteral("in Tarnwick2021/08/31.Form1.PushButton8_Click ");
inline const QString FolderWalk =
    QStringLiteral("in DorrinTitle2021/08/31.AddFolder.GetSubDirectories2016 ");
} // namespace LocationLabel
