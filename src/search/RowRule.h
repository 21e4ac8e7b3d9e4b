#pragma once

#include <QString>
#include <optional>

class ProtectedSteps;

// The rule that decides whether a file found in a folder of a walk becomes a row, shared by
// the folder add and the drop of a folder. The file comes from the folder search, which has
// matched its name and opened it (the open test), so it is not opened again here. It stays
// out when its name starts with "~" or when it reads exactly hidden + archive (a hidden
// regular file); otherwise its path, folder and name joined, becomes the row.
class RowRule {
public:
    // The folder add's: a failing step is reported with the add's location label and the
    // step's line, and the rule goes on as the add's steps do (a failing test as if it had
    // held: "~" leaves the file out, the attribute test takes it).
    static RowRule Reported(ProtectedSteps& steps) { return RowRule(&steps); }
    // The drop's: it reports nothing of its own, so a failing step leaves the file out, with
    // a log line.
    static RowRule Quiet() { return RowRule(nullptr); }

    // The row for the file name found in folder (given without its trailing separator), or
    // nothing when the file stays out.
    std::optional<QString> rowFor(const QString& folder, const QString& name) const;

private:
    explicit RowRule(ProtectedSteps* reported) : reported_(reported) {}

    template <typename Step> auto attempt(int line, Step&& step) const;

    ProtectedSteps* reported_;
};
