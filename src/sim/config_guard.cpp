/*
 * ConfigGuard places a simulator connection file in a folder for one run and undoes it afterwards.
 * Every file it writes starts with a marker line naming the writer's process id. Install reads
 * that line to treat a file from this process or from a dead simulator as replaceable, a live
 * simulator's file as refused, and any other file as foreign. A foreign file is renamed aside only
 * when replaceForeign is set. Restore, also run by the destructor, removes the file only while it
 * still names this process, puts a set-aside file back unless something new took its place, and
 * returns the problem otherwise.
 */
#include "config_guard.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "image/file_bytes.h"
#include "link/connection_file.h"

namespace quorlin::sim {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMarker = "; quorlin-sim pid ";
constexpr const char* kSavedSuffix = ".quorlin-sim-saved";

std::string FirstLine(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  std::getline(file, line);
  // Drops a trailing CR so a file with CRLF line ends still matches.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The process id a simulator's file names, or 0.
long WriterPid(const fs::path& path) {
  const std::string line = FirstLine(path);
  if (!line.starts_with(kMarker)) return 0;
  // Text that is not a number after the marker gives 0, which ProcessAlive treats as gone.
  return std::strtol(line.c_str() + std::char_traits<char>::length(kMarker), nullptr, 10);
}

bool ProcessAlive(long pid) {
  // Signal 0 only probes; EPERM means the process exists under another user, so it counts as
  // alive. errno is read only when kill failed.
  return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Written safely, so a reader never sees half a file.
std::string WriteConnectionFile(const fs::path& path, const std::vector<std::string>& ports) {
  return WriteFileText(path.string(), ConnectionFileText(SimConfigMarker(), ports));
}

}  // namespace

std::string SimConfigMarker() {
  return kMarker + std::to_string(getpid());
}

bool WrittenBySimulator(const fs::path& path) {
  return FirstLine(path).starts_with(kMarker);
}

ConfigGuard::ConfigGuard(fs::path folder)
    : path_(folder / kConnectionFileName), saved_(path_.string() + kSavedSuffix) {}

ConfigGuard::~ConfigGuard() {
  Restore();
}

bool ConfigGuard::Install(const std::vector<std::string>& ports, bool replaceForeign, std::string& error) {
  std::error_code ec;
  const bool exists = fs::exists(path_, ec);
  if (exists && WrittenBySimulator(path_)) {
    const long pid = WriterPid(path_);
    // A file naming this process, for example from an earlier Install, is replaced.
    if (pid != getpid() && ProcessAlive(pid)) {
      error = path_.string() + " belongs to a quorlin-sim that is still running (pid " + std::to_string(pid) +
              ")";
      return false;
    }
    // A run that died without cleaning up: its file is ours to replace. A
    // station file it had set aside stays where it is and comes back at the end.
    movedAside_ = fs::exists(saved_, ec);
  } else if (exists) {
    if (!replaceForeign) {
      error = path_.string() +
              " was not written by quorlin-sim: it may be a station's settings, so it is left alone "
              "(--replace-config replaces it for this run and puts it back on exit)";
      return false;
    }
    // An older saved file is never overwritten, because it may hold a station's settings.
    if (fs::exists(saved_, ec)) {
      error = "cannot set " + path_.string() + " aside: " + saved_.string() + " already exists";
      return false;
    }
    fs::rename(path_, saved_, ec);
    if (ec) {
      error = "cannot set " + path_.string() + " aside: " + ec.message();
      return false;
    }
    movedAside_ = true;
  }
  // Set before writing, so a failed write's Restore still puts a set-aside file back.
  installed_ = true;
  if (error = WriteConnectionFile(path_, ports); !error.empty()) {
    if (const std::string problem = Restore(); !problem.empty()) error += "; " + problem;
    return false;
  }
  return true;
}

std::string ConfigGuard::Restore() {
  if (!installed_) return "";
  installed_ = false;
  std::error_code ec;
  // Someone else's file written meanwhile stays; ours goes.
  if (fs::exists(path_, ec) && WriterPid(path_) == getpid()) fs::remove(path_, ec);
  if (!movedAside_) return "";
  movedAside_ = false;
  const std::string keptAt =
      "the station's file stays at " + saved_.string() + ": rename it back to " + path_.string() + " by hand";
  // The put-back is refused rather than overwriting a file that appeared meanwhile.
  if (fs::exists(path_, ec)) return path_.string() + " was written by another program meanwhile; " + keptAt;
  fs::rename(saved_, path_, ec);
  if (ec) return "cannot put back " + path_.string() + " (" + ec.message() + "); " + keptAt;
  return "";
}

}  // namespace quorlin::sim
