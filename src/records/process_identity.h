#pragma once
// Who wrote a row: the host, the process id and what tells this process from
// a later one that reuses its id.

#include <string>

namespace quorlin::records {

struct ProcessIdentity {
  std::string Host;
  long long Pid = 0;
  std::string Key;  // boot id and start time; empty when the process is gone
};

ProcessIdentity ThisProcess();

// The key of the live process with this id on this host; empty when there is none.
std::string ProcessKeyOf(long long pid);

}  // namespace quorlin::records
