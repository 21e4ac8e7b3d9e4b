#pragma once

#include "widgets/WindowPointer.h"

// What the window's long actions are doing, for the two questions that go wider than the
// busy pointer. Everything else (the pointer reactions, the row drag) asks the busy pointer
// alone, so a drop or the loading of the example files, which show no busy pointer, leave
// removal, the hover reaction and the drag working.
class LongActions {
public:
    explicit LongActions(const WindowPointer& pointer) : pointer_(pointer) {}
    LongActions(const LongActions&) = delete;
    LongActions& operator=(const LongActions&) = delete;

    // Closing the window asks this: a conversion run (from its busy flag being set to its
    // being cleared), a folder add, a drop or the loading of the example files (each marks
    // itself for as long as it runs), or anything that shows the busy pointer. Then closing
    // ends the program at once instead of unwinding through the suspended action.
    bool underWay() const { return conversionBusy_ || marks_ > 0 || pointer_.isBusy(); }

    // Removing and clearing rows ask this: the busy pointer, or a conversion run. A folder
    // add during a run resets the pointer while the run still works through the rows.
    bool refusesRemoval() const { return conversionBusy_ || pointer_.isBusy(); }

    // The conversion run's busy flag: the run sets it first and clears it last, and a second
    // "Start Converting" returns at once while it is set.
    bool& conversionBusy() { return conversionBusy_; }

    // Marks a long action under way for as long as the mark lives; marks may nest (a drop
    // during a conversion run).
    class Mark {
    public:
        explicit Mark(LongActions& actions) : actions_(actions) { ++actions_.marks_; }
        ~Mark() { --actions_.marks_; }
        Mark(const Mark&) = delete;
        Mark& operator=(const Mark&) = delete;

    private:
        LongActions& actions_;
    };

private:
    const WindowPointer& pointer_;
    bool conversionBusy_ = false;
    int marks_ = 0;
};
