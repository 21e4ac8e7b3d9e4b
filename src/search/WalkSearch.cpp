#include "search/WalkSearch.h"

#include "search/FolderSearch.h"
#include "search/Wildcard.h"

#include <algorithm>

WalkSearch::WalkSearch(const QString& pattern) : pattern_(pattern) {
    handler_.entry = [this](const QString&, int folderFd, const dirent& entry) {
        QString name;
        if (IsMatchingFileEntry(folderFd, entry, pattern_, name))
            current_.append(name);
    };
    handler_.listed = [this](const QString& folder, bool complete) {
        if (complete) {
            std::sort(current_.begin(), current_.end(), NaturalLess);
            listed_.emplace_back(folder, current_);
        }
        current_.clear();
    };
}

QStringList WalkSearch::take(const QString& folder) {
    // The folder asked for is the first one waiting, unless the walk listed folders that the
    // folder list left out since; those are never asked for and are dropped on the way.
    const QString entry = folder + QLatin1Char('/');
    const auto found = std::find_if(listed_.begin(), listed_.end(),
                                    [&](const auto& listed) { return listed.first == entry; });
    if (found == listed_.end())
        return ListMatchingFiles(folder, pattern_);
    QStringList names = std::move(found->second);
    listed_.erase(listed_.begin(), found + 1);
    return names;
}
