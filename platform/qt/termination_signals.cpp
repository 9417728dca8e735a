#include "platform/qt/termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qtfe {

namespace {

constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe, read end first; -1 while no object is installed.
int pipe_fds[2] = {-1, -1};
struct sigaction previous[kEndingSignals.size()];

void write_signal_byte(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already has a signal waiting: nothing is lost.
    [[maybe_unused]] const ssize_t n = ::write(pipe_fds[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> on_signal)
    : on_signal_(std::move(on_signal)) {
    Q_ASSERT(pipe_fds[0] < 0);
    // Non-blocking both ways: a handler never waits, nor does the read of every byte.
    // Without a pipe the signals keep ending the tool at once.
    if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "Cannot watch for termination signals: %s\n", std::strerror(errno));
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipe_fds[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { take_signals(); });
    struct sigaction action {};
    action.sa_handler = write_signal_byte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A signal that we were started ignoring (nohup, a background job) stays ignored.
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        if (::sigaction(kEndingSignals[i], nullptr, &previous[i]) == 0 &&
            previous[i].sa_handler != SIG_IGN)
            ::sigaction(kEndingSignals[i], &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) return;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        ::sigaction(kEndingSignals[i], &previous[i], nullptr);
    notifier_.reset();
    for (int& fd : pipe_fds) {
        ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::take_signals() {
    char bytes[16];
    while (::read(pipe_fds[0], bytes, sizeof bytes) > 0) {
    }
    on_signal_();
}

} // namespace qtfe
