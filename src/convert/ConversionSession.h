#pragma once

#include "convert/ProcessRunner.h"

#include <QByteArray>
#include <functional>

class RunObserver;

// Where a conversion run gets the transcoder's bytes. The program passes the copy that it
// carries (EmbeddedTranscoderBytes); nothing below the program reads that copy itself.
using TranscoderSource = std::function<QByteArray()>;

// What the window keeps for its conversion runs: the source of the transcoder, how often a
// run looks at its transcoder, the limits on a row's output, and the run under way, so that a
// program that ends in the middle of a run can clean up after it.
class ConversionSession {
public:
    explicit ConversionSession(TranscoderSource transcoder = {},
                               int pollIntervalMs = kDefaultPollIntervalMs);

    // The transcoder's bytes. Throws when the program gave no source.
    QByteArray transcoderBytes() const;

    // The wait between two looks at a running transcoder; the bar's counter and creep count
    // these looks.
    int pollIntervalMs() const { return pollIntervalMs_; }

    // What a row's transcoder may do to its output before it is stopped: how long the output
    // may go without growing and how much of its disk is kept free.
    const WriteLimits& writeLimits() const { return writeLimits_; }
    void setWriteLimits(const WriteLimits& limits) { writeLimits_ = limits; }

    // For a program that ends during a run (the window closed): stops the transcoder that is
    // running, removes the row's unfinished output and the run's private folder. Nothing
    // happens between runs.
    void abandonRun();

    // The run under way registers how it is abandoned, and clears it again at its end.
    void setAbandon(std::function<void()> abandon) { abandon_ = std::move(abandon); }

    // Told of every run's start and end; none by default. The observer outlives the session's
    // runs.
    RunObserver* observer() const { return observer_; }
    void setObserver(RunObserver* observer) { observer_ = observer; }

private:
    TranscoderSource transcoder_;
    int pollIntervalMs_;
    WriteLimits writeLimits_;
    std::function<void()> abandon_;
    RunObserver* observer_ = nullptr;
};
