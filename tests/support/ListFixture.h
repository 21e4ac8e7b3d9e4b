#pragma once

#include "joblist/JobListModel.h"

#include <QAbstractItemModelTester>
#include <QStringList>
#include <memory>

// The rows of a job list, top to bottom, as the list shows them.
inline QStringList Rows(const JobListModel& jobs) {
    QStringList rows;
    for (int position = 1; position <= jobs.JobCount(); ++position)
        rows.append(jobs.JobPath(position));
    return rows;
}

// The job list of a test, watched by QAbstractItemModelTester for as long as the fixture
// lives (a broken model contract fails the test): a list of its own, or the window's.
// Hold it in a std::optional and emplace it in init() for a fresh list per test.
class ListFixture {
public:
    ListFixture() : owned_(std::make_unique<JobListModel>()), jobs_(owned_.get()) {}
    explicit ListFixture(JobListModel* windowJobs) : jobs_(windowJobs) {}
    ListFixture(const ListFixture&) = delete;
    ListFixture& operator=(const ListFixture&) = delete;

    JobListModel& jobs() const { return *jobs_; }
    QStringList rows() const { return Rows(*jobs_); }

private:
    std::unique_ptr<JobListModel> owned_;
    JobListModel* jobs_;
    QAbstractItemModelTester tester_{jobs_, QAbstractItemModelTester::FailureReportingMode::QtTest};
};
