// A second process for the tests that need two users: one of the peer
// programs in tests/peer, with a pipe to its stdin (closed to end it) and
// one from its stdout (read a line at a time).
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testpeer {

class PeerProcess {
 public:
  // Everything the child needs is made before the fork: the child of a
  // process with threads of its own (a store's work thread starts peers in
  // some tests) may not allocate, since another thread may have held the
  // allocator's lock at the fork. The pipes close on exec, so a later
  // peer does not hold an earlier one's stdin open.
  PeerProcess(const char* program, std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC)) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toPeer_ = in[1];
    fromPeer_ = out[0];
  }
  ~PeerProcess() { end(); }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // The next line it prints. A peer silent for two minutes is stuck: it is
  // ended, and the line is what came before, so that the test fails instead
  // of waiting for ever.
  std::string line() {
    std::string s;
    char c;
    for (;;) {
      pollfd p{fromPeer_, POLLIN, 0};
      int ready;
      do ready = fromPeer_ < 0 ? 0 : ::poll(&p, 1, kSilentMs);
      while (ready < 0 && errno == EINTR);
      if (ready <= 0) {
        kill();
        return s;
      }
      if (read(fromPeer_, &c, 1) != 1 || c == '\n') return s;
      s += c;
    }
  }
  // Closes its stdin and waits for it to end; its wait status (-1 when it
  // was ended before).
  int end() {
    if (toPeer_ >= 0) close(toPeer_);
    toPeer_ = -1;
    int status = -1;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = -1;
    if (fromPeer_ >= 0) close(fromPeer_);
    fromPeer_ = -1;
    return status;
  }
  // Ends it at once, as a crash would.
  void kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    end();
  }

 private:
  static constexpr int kSilentMs = 120000;
  pid_t pid_ = -1;
  int toPeer_ = -1, fromPeer_ = -1;
};

}  // namespace testpeer
