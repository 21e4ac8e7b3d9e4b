#pragma once

#include <QString>
#include <optional>
#include <sys/stat.h>

// Whether a look-up follows a symbolic link to what it names or reports the link itself.
enum class Links { Follow, Keep };

// The status of what the path names (stat, or lstat with Links::Keep). Nothing when the
// path is empty or names nothing that can be looked up; errno then says why.
std::optional<struct stat> FileStatus(const QString& path, Links links = Links::Follow);
