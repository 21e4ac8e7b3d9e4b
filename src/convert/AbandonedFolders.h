#pragma once

#include <QString>

// Removes the private folders in parent that earlier runs left behind and that no run holds
// any more. Only a folder that is provably a run's is touched: its exact name as made by
// mkdtemp, the user's, owner-only, not a link, with the run's marker inside; and only the
// files that a run writes there are removed, by name. A folder that holds anything else,
// folders of runs under way, and everything else in parent are left alone.
void RemoveAbandonedFolders(const QString& parent);
