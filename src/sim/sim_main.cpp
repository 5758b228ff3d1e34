// quorlin-sim --count N --program-dir DIR [--model TEXT] [--wire-rate]
// Serves N simulated programmers on pseudo-terminals, lists them in
// DIR/ConfigFxz.ini, and runs until SIGINT or SIGTERM.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/connection_file.h"
#include "pty_server.h"

namespace {

constexpr int kMaxCount = 64;
int stopPipe[2] = {-1, -1};

void OnStopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(stopPipe[1], &byte, 1);
}

int Usage(const std::string& problem) {
  std::fprintf(
      stderr,
      "quorlin-sim: %s\nusage: quorlin-sim --count N --program-dir DIR [--model TEXT] [--wire-rate]\n",
      problem.c_str());
  return 2;
}

bool ParseCount(const std::string& text, int& count) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0' || value < 1 || value > kMaxCount) return false;
  count = static_cast<int>(value);
  return true;
}

// Written to a temporary name and renamed, so a reader never sees half a file.
bool WriteConnectionFile(const std::filesystem::path& path, const std::vector<std::string>& ports) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << "; quorlin-sim\r\n" << quorlin::kConnectionSection << "\r\nTOTDEV=" << ports.size() << "\r\n";
    for (size_t i = 0; i < ports.size(); ++i) file << "DEV" << i + 1 << "=" << ports[i] << "\r\n";
    file.flush();
    if (!file) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  quorlin::sim::PtyServer::Options options;
  std::string programDir;
  bool haveCount = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--wire-rate") {
      options.WireRate = true;
    } else if (arg == "--count" && hasValue) {
      if (!ParseCount(argv[++i], options.Count)) return Usage("--count needs a number from 1 to 64");
      haveCount = true;
    } else if (arg == "--program-dir" && hasValue) {
      programDir = argv[++i];
    } else if (arg == "--model" && hasValue) {
      options.ModelText = argv[++i];
      if (options.ModelText.empty()) return Usage("--model needs a text");
    } else {
      return Usage("unexpected argument " + arg);
    }
  }
  if (!haveCount || programDir.empty()) return Usage("--count and --program-dir are required");
  if (!std::filesystem::is_directory(programDir)) return Usage("no such folder: " + programDir);

  if (pipe2(stopPipe, O_CLOEXEC) != 0) return Usage(std::string("pipe: ") + std::strerror(errno));
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  quorlin::sim::PtyServer server;
  std::string error;
  if (!server.Open(options, error)) {
    std::fprintf(stderr, "quorlin-sim: %s\n", error.c_str());
    return 1;
  }
  const std::filesystem::path iniPath = std::filesystem::path(programDir) / quorlin::kConnectionFileName;
  const std::vector<std::string> paths = server.Paths();
  if (!WriteConnectionFile(iniPath, paths)) {
    std::fprintf(stderr, "quorlin-sim: cannot write %s\n", iniPath.c_str());
    return 1;
  }
  for (size_t i = 0; i < paths.size(); ++i) std::printf("DEV%zu=%s\n", i + 1, paths[i].c_str());
  std::fflush(stdout);

  server.Run(stopPipe[0]);
  // The listed lines die with this process: take the file that names them along.
  std::error_code removeError;
  std::filesystem::remove(iniPath, removeError);
  return 0;
}
