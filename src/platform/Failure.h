#pragma once

#include <QString>
#include <exception>

// The numbers of the program's failures. Only these exist: a failure cannot be made from
// any other integer.
enum class FailureNumber : int {
    InvalidCall = 5,
    Overflow = 6,
    SubscriptOutOfRange = 9,
    DivisionByZero = 11,
    TypeMismatch = 13,
    FileNotFound = 53,
    PermissionDenied = 70,
    PathFileAccessError = 75,
    PathNotFound = 76,
    InvalidPicture = 481,
    BufferTooSmall = 20476,
};

// The one failure type of the program: a numbered error, as the error reports show it.
class Failure : public std::exception {
public:
    Failure(FailureNumber number, QString description)
        : number_(number), description_(std::move(description)), what_(description_.toLocal8Bit()) {
    }

    FailureNumber number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    FailureNumber number_;
    QString description_;
    QByteArray what_;
};

// The failure for a C library call that set errno, with the number the program's callers
// test for (permission denied, path not found) and the system's own description.
Failure FailureFromErrno(int errorNumber, const QString& path);
