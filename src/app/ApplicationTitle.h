#pragma once

#include <QString>

// The application title derived from the product name: the last word is dropped, and
// further words while the text is longer than 40 characters. A one-word name (no space
// to cut at) is kept whole, so the title is never empty.
QString DeriveApplicationTitle(const QString& productName);

class Dialogs;

// Makes the derived title the title of every message box without one of its own. Other
// windows keep exactly their own titles.
void SetApplicationTitle(Dialogs& dialogs, const QString& productName);
