#pragma once
// SIGTERM, SIGINT and SIGHUP as events of the Qt event loop (the self-pipe): the handlers
// only write a byte to a pipe, and a notifier on its other end runs a function on the loop,
// where it may do anything the tool's own Exit does.
#include <functional>
#include <memory>

class QSocketNotifier;

namespace qtfe {

class TerminationSignals {
  public:
    // Installs the handlers, after the QApplication is made, but not for a signal that is
    // ignored; one object at a time.
    explicit TerminationSignals(std::function<void()> on_signal);
    // Puts the handlers that were there before back.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    void take_signals();

    std::function<void()> on_signal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace qtfe
