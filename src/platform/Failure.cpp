/*
 * Maps an errno from a failed C library call onto the program's failure numbers, with the system's
 * message before the path.
 */
#include "platform/Failure.h"

#include <cerrno>
#include <cstring>

Failure FailureFromErrno(int errorNumber, const QString& path) {
    // Any other errno, ELOOP or EISDIR among them, stays the path/file access failure (75).
    FailureNumber number = FailureNumber::PathFileAccessError;
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        number = FailureNumber::PermissionDenied;
        break;
    case ENOENT:
    case ENOTDIR:
        number = FailureNumber::PathNotFound;
        break;
    default:
        break;
    }
    return Failure(number, QStringLiteral("%1: %2").arg(
                               QString::fromLocal8Bit(std::strerror(errorNumber)), path));
}
