// XvfbServer: a private X server (Xvfb) for the window tests, on a display
// number it picks itself. Start() says why when it can't run (no Xvfb
// installed, or it did not come up), so the tests can skip with that reason.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace testing_support {

class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer() { Stop(); }

  // Starts Xvfb with one screen of the given size; false with the reason.
  bool Start(std::string* whyNot, const char* screen = "1280x1024x24") {
    int fds[2];
    if (pipe(fds) != 0) return Fail(whyNot, "no pipe for Xvfb's display number");
    pid_ = fork();
    if (pid_ < 0) {
      close(fds[0]);
      close(fds[1]);
      return Fail(whyNot, "could not fork to start Xvfb");
    }
    if (pid_ == 0) {
      close(fds[0]);
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) {
        dup2(quiet, 1);
        dup2(quiet, 2);
      }
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    for (int waited = 0; waited < 100 && number.find('\n') == std::string::npos; ++waited) {
      if (poll(&p, 1, 100) > 0) {
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
      }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
      int status = 0;
      const bool ended = waitpid(pid_, &status, WNOHANG) == pid_;
      Stop();
      return Fail(whyNot, ended && WIFEXITED(status) && WEXITSTATUS(status) == 127
                              ? "Xvfb is not installed"
                              : "Xvfb did not start within 10 s");
    }
    display_ = ":" + number;
    return true;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  // ":N"
  const std::string& display() const { return display_; }

 private:
  static bool Fail(std::string* whyNot, const char* why) {
    if (whyNot) *whyNot = why;
    return false;
  }

  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace testing_support
