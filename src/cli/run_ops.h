#pragma once
// The operations of quorlin-cli run, one table line each, and the extra
// options that some of them read. To add an operation, add a line to kRunOps
// (run_ops.cpp) naming a start function of your own; to add an option, add a
// line to kRunOptions and read it from RunSession::Options.

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "state/context.h"

namespace quorlin::cli {

struct RunSession {
  Context& Ctx;
  // The values of the kRunOptions given on the command line, by option name
  // ("--image-out"); absent when not given.
  std::map<std::string, std::string> Options;
};

struct RunOp {
  // The OP word. A name that ends in '=' takes a value: "read-addr=" matches
  // "read-addr=0x1000:16" and hands "0x1000:16" to Start.
  const char* Name;
  // One line for run --help: what the operation does.
  const char* Help;
  // Starts the operation as the window's command would: it may start chains
  // on any channels; run then waits until every channel is idle. Returns
  // false with error for bad input, before anything was started.
  bool (*Start)(RunSession& session, std::string_view value, std::string& error);
  // Optional, after every channel is idle: writes the operation's outputs.
  // False with error when that failed (the run then exits 1).
  bool (*Finish)(RunSession& session, std::string& error) = nullptr;
  // Optional, checked for every OP before anything starts: false with error
  // for a value or option combination that can never work (exit 2).
  bool (*Check)(const RunSession& session, std::string_view value, std::string& error) = nullptr;
  // Works on one programmer only: the others connected stay idle without failing the run.
  bool OneProgrammer = false;
};

struct RunOption {
  const char* Name;  // "--image-out"; always followed by a value
  const char* Help;
};

// The Check of the operations that program or download the image: the
// loaded image is ready (no bad lines, no data outside the chip).
bool CheckImageReady(const RunSession& session, std::string_view value, std::string& error);

std::span<const RunOp> RunOps();
std::span<const RunOption> RunOptions();

// The line of RunOps that the OP word names, or null.
const RunOp* FindRunOp(std::string_view word, std::string_view& value);

}  // namespace quorlin::cli
