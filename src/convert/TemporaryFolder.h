#pragma once

#include <QString>

// The folder where conversion runs put their transcoder: the folder named by TEMP when it is
// set, else the system's temporary folder.
QString TemporaryFolder();

// True when files in the folder cannot be swapped by other users: the folder is owned by
// the current user or the superuser, and when group or others may write to it, it has the
// sticky bit.
bool IsSafeFolder(const QString& folder);

// Makes the folder and the folders above it where they are missing (owner-only), and
// throws a failure that says why when it cannot, or when the folder is not safe.
void MakeSafeFolder(const QString& folder);
