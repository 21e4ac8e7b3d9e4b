#include "app/DesktopNotices.h"

#include "core/SharedTexts.h"
#include "widgets/TextProgressBar.h"

#include <QWidget>

namespace {

QString Files(int count) {
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

// The reason the desktop is given for not suspending: "Converting 3 files".
QString InhibitReason(int rows) {
    return QStringLiteral("Converting ") + Files(rows);
}

// The text of the notice at the end: "3 files converted, 1 failed."
QString RunSummary(int converted, int failed) {
    return QStringLiteral("%1 converted, %2 failed.").arg(Files(converted)).arg(failed);
}

} // namespace

DesktopNotices::DesktopNotices(QWidget& window, const TextProgressBar& bar)
    : QObject(&window), window_(window), desktop_(kDesktopFileId, kIconName) {
    connect(&bar, &TextProgressBar::barChanged, this, [this](const QString&, double value) {
        if (underWay_)
            desktop_.showProgress(value / 100.0);
    });
    connect(&desktop_, &DesktopSession::notificationActivated, this,
            &DesktopNotices::bringWindowBack);
}

void DesktopNotices::runStarted(int rows) {
    underWay_ = true;
    desktop_.inhibitSuspend(InhibitReason(rows));
    desktop_.showProgress(0);
}

void DesktopNotices::runEnded(int converted, int failed) {
    release();
    // Asked before "Done." is shown: its box makes the window the active one.
    if (window_.isMinimized() || !window_.isActiveWindow())
        desktop_.notify(QStringLiteral("Done."), RunSummary(converted, failed));
}

void DesktopNotices::abandonRun() {
    if (!underWay_)
        return;
    release();
    desktop_.flush();
}

void DesktopNotices::release() {
    underWay_ = false;
    // The progress first: messages keep their order, so the portal's answer to the release
    // also tells that the taskbar has its end.
    desktop_.hideProgress();
    desktop_.releaseSuspend();
}

void DesktopNotices::bringWindowBack() {
    if (window_.isMinimized())
        window_.showNormal();
    window_.raise();
    window_.activateWindow();
}
