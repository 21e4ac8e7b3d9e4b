// The job list at scale: a million rows added, searched, removed from and cleared, with the
// real view attached, and the view scrolled end to end.
#include "BenchSupport.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"

#include <QApplication>
#include <QScrollBar>

int main(int argc, char* argv[]) {
    Bench::UseOffscreenPlatform();
    Bench::PrivateEnvironment environment;
    QApplication app(argc, argv);
    // Each path is distinct through its clip number, and i / 1000 spreads the rows over 1000
    // folders of 1000 clips; row 1234 is "Holidays 1/clip number 1234.flv".
    constexpr int kRows = 1000000;

    QStringList paths;
    paths.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        paths.append(QStringLiteral("/home/user/Videos/Holidays %1/clip number %2.flv")
                         .arg(i / 1000)
                         .arg(i));

    JobListModel model;
    JobListView view;
    view.setModel(&model);
    model.setColumnHeader(QStringLiteral("FLV File(s)"));
    view.resize(520, 175);
    view.show();
    // Showing the empty view and handling its events before the timer starts keeps the first
    // layout out of the add timings.
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    model.AddJobs(paths);
    // Handling events before reading the timer counts the view's reaction to the new rows as part
    // of the add.
    QApplication::processEvents();
    Bench::Report("add 1,000,000 rows in one batch (ms)", Bench::Milliseconds(timer), "ms",
                  "target < 1000");

    // The list is emptied outside the timer, so only the million single adds are measured.
    model.ClearJobs();
    QApplication::processEvents();
    timer.restart();
    for (const QString& path : paths)
        model.AddJob(path);
    QApplication::processEvents();
    Bench::Report("add 1,000,000 rows one by one (ms)", Bench::Milliseconds(timer), "ms",
                  "target < 1000");

    timer.restart();
    // No generated path lies directly in "Videos", so this path matches no row.
    const bool found = model.JobListContains(QStringLiteral("/home/user/Videos/absent.flv"));
    Bench::Report("JobListContains, absent path (ms)", Bench::Milliseconds(timer), "ms",
                  "target < 50");

    timer.restart();
    model.RemoveJob(1);
    QApplication::processEvents();
    Bench::Report("RemoveJob(1) (ms)", Bench::Milliseconds(timer), "ms");

    // Scrolling costs the same at any depth only when the view need not measure every row.
    Bench::ReportText("uniform row heights",
                      view.uniformRowHeights() ? QStringLiteral("yes") : QStringLiteral("NO"));
    timer.restart();
    QScrollBar* bar = view.verticalScrollBar();
    double longestStep = 0;
    for (int step = 0; step <= 100; ++step) {
        QElapsedTimer stepTimer;
        stepTimer.start();
        bar->setValue(bar->maximum() * step / 100);
        // repaint paints at once rather than scheduling a paint, so each step's time includes its
        // drawing.
        view.viewport()->repaint();
        longestStep = std::max(longestStep, Bench::Milliseconds(stepTimer));
    }
    Bench::Report("scroll top to bottom, 101 repaints (ms)", Bench::Milliseconds(timer), "ms");
    Bench::Report("scroll, longest step with its repaint (ms)", longestStep, "ms",
                  "no delay: < 16, one frame");
    timer.restart();
    // Going to position 1 first makes the jump to position JobCount() cross the whole list.
    view.ensurePositionVisible(1);
    view.ensurePositionVisible(model.JobCount());
    view.viewport()->repaint();
    Bench::Report("jump to the last row and repaint (ms)", Bench::Milliseconds(timer), "ms");

    timer.restart();
    model.ClearJobs();
    QApplication::processEvents();
    Bench::Report("ClearJobs (ms)", Bench::Milliseconds(timer), "ms");

    paths.clear();
    Bench::Report("peak memory (MiB)", Bench::PeakMemoryMiB(), "MiB", "target < 300");
    // The exit status is 1 only when the search reported the path that no row holds.
    return found ? 1 : 0;
}
