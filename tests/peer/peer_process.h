// A second process for the tests that need two users: one of the peer
// programs in tests/peer, with a pipe to its stdin (closed to end it) and
// one from its stdout (read a line at a time).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testpeer {

class PeerProcess {
 public:
  PeerProcess(const char* program, std::vector<std::string> args) {
    int in[2], out[2];
    if (pipe(in) || pipe(out)) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::vector<char*> argv{const_cast<char*>(program)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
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

  std::string line() {
    std::string s;
    char c;
    while (read(fromPeer_, &c, 1) == 1 && c != '\n') s += c;
    return s;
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
  pid_t pid_ = -1;
  int toPeer_ = -1, fromPeer_ = -1;
};

}  // namespace testpeer
