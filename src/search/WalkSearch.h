#pragma once

#include "search/FolderWalk.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <utility>

// The folder add's search for matching files, done on the folder walk's own listing of each
// folder, so that no folder is read twice: hand handler() to the walk, then take each
// folder's names. They are the names that ListMatchingFiles would give, in its order.
class WalkSearch {
public:
    explicit WalkSearch(const QString& pattern);
    WalkSearch(const WalkSearch&) = delete;
    WalkSearch& operator=(const WalkSearch&) = delete;

    const FolderEntryHandler& handler() const { return handler_; }

    // The matching names in the folder (given without its trailing separator): from the walk's
    // listing when the walk listed the folder in full, else from a search of its own.
    QStringList take(const QString& folder);

private:
    QString pattern_;
    // The matches of the folder being listed, then of every folder listed in full, in the
    // order of the listing: the order in which the folder list names them.
    QStringList current_;
    std::deque<std::pair<QString, QStringList>> listed_;
    FolderEntryHandler handler_;
};
