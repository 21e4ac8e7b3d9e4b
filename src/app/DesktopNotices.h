#pragma once

#include "convert/RunObserver.h"
#include "platform/DesktopSession.h"

#include <QObject>

class QWidget;
class TextProgressBar;

// What the desktop learns of the window's conversion runs: from a run's start to its end the
// system does not suspend for idleness ("Converting N files") and the taskbar entry shows
// the bar's progress; at the end, when the window is not in front, a notification says
// "Done." with the counts, and activating it brings the window back.
class DesktopNotices : public QObject, public RunObserver {
public:
    DesktopNotices(QWidget& window, const TextProgressBar& bar);

    void runStarted(int rows) override;
    void runEnded(int converted, int failed) override;

    // The program ends in the middle of a run: the inhibition is released and the progress
    // hidden before it goes.
    void abandonRun();

private:
    void release();
    void bringWindowBack();

    QWidget& window_;
    DesktopSession desktop_;
    bool underWay_ = false;
};
