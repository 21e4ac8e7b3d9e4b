#pragma once

#include <QString>
#include <exception>

// The one failure type of the program: a numbered error, as the error reports show it.
// Numbers follow the classic runtime's: 5 invalid call, 6 overflow, 9 subscript out of
// range, 13 type mismatch, 53 file not found, 70 permission denied, 75 path/file access
// error, 76 path not found, 481 invalid picture.
class Failure : public std::exception {
public:
    Failure(int number, QString description)
        : number_(number), description_(std::move(description)), what_(description_.toLocal8Bit()) {
    }

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    int number_;
    QString description_;
    QByteArray what_;
};

namespace FailureNumber {
inline constexpr int InvalidCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int InvalidPicture = 481;
inline constexpr int BufferTooSmall = 20476;
} // namespace FailureNumber

// The failure for a C library call that set errno, with the number the program's callers
// test for (permission denied, path not found) and the system's own description.
Failure FailureFromErrno(int errorNumber, const QString& path);
