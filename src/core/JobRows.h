#pragma once

#include <QString>

// The job list's rows as the parts beside the list use them; the job list model provides
// them, so those parts need nothing else of the list. Positions are 1-based.
class JobRows {
public:
    // What a conversion run reads, afresh at every step that needs it: rows may be moved or
    // removed while a run yields to the window.
    virtual int JobCount() const = 0;
    // Throws a failure for a position outside 1 to JobCount().
    virtual QString JobPath(int position) const = 0;

    // What the loading of the example files uses to add the files not listed yet.
    virtual void AddJob(const QString& path) = 0;
    // Exact, case-sensitive comparison of whole texts.
    virtual bool JobListContains(const QString& path) const = 0;

protected:
    JobRows() = default;
    JobRows(const JobRows&) = default;
    JobRows& operator=(const JobRows&) = default;
    ~JobRows() = default;
};
