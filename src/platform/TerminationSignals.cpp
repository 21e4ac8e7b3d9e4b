#include "platform/TerminationSignals.h"

#include "platform/Failure.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

// The pipe from the handler to the event loop, and the actions the handler replaced.
int gPipe[2] = {-1, -1};
std::array<struct sigaction, kSignals.size()> gFormerActions{};
std::array<bool, kSignals.size()> gHandled{};

// Runs inside the signal: only writes the signal's number into the pipe, which is safe there
// (a full pipe already holds signals enough to be read).
void Handler(int signalNumber) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw FailureFromErrno(errno, QStringLiteral("pipe"));
    notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action {};
    action.sa_handler = Handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kSignals)
        sigaddset(&action.sa_mask, signalNumber);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], nullptr, &gFormerActions[i]);
        gHandled[i] = gFormerActions[i].sa_handler != SIG_IGN;
        if (gHandled[i])
            sigaction(kSignals[i], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (gHandled[i])
            sigaction(kSignals[i], &gFormerActions[i], nullptr);
    delete notifier_;
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

void TerminationSignals::readPending() {
    unsigned char byte = 0;
    while (::read(gPipe[0], &byte, 1) == 1)
        emit received(byte);
}
