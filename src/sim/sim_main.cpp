// quorlin-sim --count N --program-dir DIR [options] (see kSimUsage)
// Serves N simulated programmers on pseudo-terminals, lists them in
// DIR/ConfigFxz.ini, and runs until SIGINT, SIGTERM or SIGHUP; SIGUSR1 writes
// the memory dump at once.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config_guard.h"
#include "pty_server.h"
#include "sim_options.h"

namespace {

constexpr char kStopRequest = 'S';
constexpr char kDumpRequest = 'D';
int controlPipe[2] = {-1, -1};

void OnStopSignal(int) {
  [[maybe_unused]] const ssize_t n = write(controlPipe[1], &kStopRequest, 1);
}

void OnDumpSignal(int) {
  [[maybe_unused]] const ssize_t n = write(controlPipe[1], &kDumpRequest, 1);
}

int Fail(const std::string& problem, int code) {
  std::fprintf(stderr, "quorlin-sim: %s\n", problem.c_str());
  return code;
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

bool Dump(const quorlin::sim::PtyServer& server, const std::string& folder) {
  std::string error;
  if (server.Dump(folder, error)) return true;
  std::fprintf(stderr, "quorlin-sim: %s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(quorlin::sim::kSimUsage, stdout);
    return 0;
  }
  quorlin::sim::SimOptions options;
  std::string error;
  if (!quorlin::sim::ParseSimOptions(argc, argv, options, error))
    return Fail(error + "\n" + quorlin::sim::kSimUsage, 2);
  if (!std::filesystem::is_directory(options.ProgramDir))
    return Fail("no such folder: " + options.ProgramDir, 2);
  if (!options.DumpDir.empty() && !std::filesystem::is_directory(options.DumpDir))
    return Fail("no such folder: " + options.DumpDir, 2);

  if (pipe2(controlPipe, O_CLOEXEC) != 0) return Fail(std::string("pipe: ") + std::strerror(errno), 1);
  // Signals only queue a request; the serving loop acts on it, so the
  // connection file is always put right before the process ends.
  Handle(SIGINT, OnStopSignal);
  Handle(SIGTERM, OnStopSignal);
  Handle(SIGHUP, OnStopSignal);
  Handle(SIGUSR1, OnDumpSignal);

  quorlin::sim::PtyServer server;
  if (!server.Open(options, error)) return Fail(error, 1);
  quorlin::sim::ConfigGuard config(options.ProgramDir);
  const std::vector<std::string> paths = server.Paths();
  if (!config.Install(paths, options.ReplaceConfig, error)) return Fail(error, 2);
  for (size_t i = 0; i < paths.size(); ++i) std::printf("DEV%zu=%s\n", i + 1, paths[i].c_str());
  std::fflush(stdout);

  server.Run(controlPipe[0], [&](char request) {
    if (request == kDumpRequest && !options.DumpDir.empty()) Dump(server, options.DumpDir);
    return request != kStopRequest;
  });
  // The listed lines die with this process: take the file that names them along.
  const std::string restoreProblem = config.Restore();
  if (!options.DumpDir.empty() && !Dump(server, options.DumpDir)) return 1;
  if (!restoreProblem.empty()) return Fail(restoreProblem, 1);
  return 0;
}
