#pragma once

#include <QString>

class Dialogs;
class QAbstractButton;
class QLineEdit;
class QWidget;

// An option became selected: stores both options' states ("Option1", "Option2") and enables
// Frame2 exactly while Option1 is selected. Both options are handled alike.
void Option1_Click(Dialogs& dialogs, const QAbstractButton& option1, const QAbstractButton& option2,
                   QWidget& frame2);
void Option2_Click(Dialogs& dialogs, const QAbstractButton& option1, const QAbstractButton& option2,
                   QWidget& frame2);

// The output folder text changed: stores the whole text as "Output Folder".
void Text1_Change(Dialogs& dialogs, const QString& text);

// The browse button: offers the folder dialog on the folder chosen last time with it
// ("LastFolderDot") and puts the chosen folder, ending with one separator, into Text1.
void PushButton4_Click(Dialogs& dialogs, QLineEdit& text1);

// The modal folder chooser, opened on the start folder: the chosen folder without a
// trailing separator (the root keeps its single one), or the empty text on Cancel.
QString BrowseForFolder(Dialogs& dialogs, const QString& title, const QString& startFolder);
