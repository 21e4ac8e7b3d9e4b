/*
 * Gathers the matching file names of each folder while a directory walk runs, so take can hand
 * them out without listing the folder again.
 */
#include "joblist/WalkSearch.h"

#include "joblist/FolderSearch.h"
#include "joblist/Wildcard.h"

#include <algorithm>

WalkSearch::WalkSearch(const QString& pattern) : pattern_(pattern) {
    handler_.entry = [this](const QString&, int folderFd, const dirent& entry) {
        QString name;
        if (IsMatchingFileEntry(folderFd, entry, pattern_, name))
            current_.append(name);
    };
    handler_.listed = [this](const QString& folder, bool complete) {
        // Only a fully listed folder is stored; current_ is cleared either way, so names never
        // spill into the next folder.
        if (complete) {
            std::sort(current_.begin(), current_.end(), NaturalLess);
            listed_.insert(folder, current_);
        }
        current_.clear();
    };
}

QStringList WalkSearch::take(const QString& folder) {
    // Looked up with a slash appended; a folder not found is listed directly, and a found entry is
    // erased, so a second take lists again.
    const auto found = listed_.constFind(folder + QLatin1Char('/'));
    if (found == listed_.constEnd())
        return ListMatchingFiles(folder, pattern_);
    QStringList names = *found;
    listed_.erase(found);
    return names;
}
