#pragma once

#include <QString>

// The rows a conversion run works through, by 1-based position, read afresh at every step
// that needs them: rows may be moved or removed while a run yields to the window. The job
// list provides them; the run needs nothing else of the list.
class JobRows {
public:
    virtual int JobCount() const = 0;
    // Throws a failure for a position outside 1 to JobCount().
    virtual QString JobPath(int position) const = 0;

protected:
    JobRows() = default;
    JobRows(const JobRows&) = default;
    JobRows& operator=(const JobRows&) = default;
    ~JobRows() = default;
};
