#pragma once

// Told where a conversion run is, for what the program shows outside its window. The run
// calls runStarted() before its first row and runEnded() after its last, before "Done." is
// shown; a run that the program abandons in the middle ends without runEnded().
class RunObserver {
public:
    RunObserver() = default;
    virtual ~RunObserver() = default;
    RunObserver(const RunObserver&) = delete;
    RunObserver& operator=(const RunObserver&) = delete;

    virtual void runStarted(int rows) = 0;
    // converted + failed: the rows the run went through.
    virtual void runEnded(int converted, int failed) = 0;
};
