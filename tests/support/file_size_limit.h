#pragma once
// While it lives, writes beyond one byte fail (as on a full disk), also for a privileged user.
#include <csignal>
#include <sys/resource.h>

namespace testsupport {

class FileSizeLimit {
  public:
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit one = saved_;
        one.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &one);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_handler_)(int) = SIG_DFL;
};

} // namespace testsupport
