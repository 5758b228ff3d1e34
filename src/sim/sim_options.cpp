/*
 * Turns the quorlin-sim arguments into SimOptions. Global flags are applied as they are read.
 * Per-programmer options (--fault, --fail, --slow, --replug, --standalone) are only queued,
 * because their "Ck=" or "all=" targets can be checked only once --count is known. After the scan
 * each queued option is applied, in command-line order, to the ProgrammerSetup of every programmer
 * it names. Numbers are range-checked by ParseNumber, and any bad value stops parsing with a
 * message naming the option.
 */
#include "sim_options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>

#include "wire/protocol.h"

namespace quorlin::sim {
namespace {

// Caps on a repeat count, on the total standalone outcome list, and on any millisecond value.
constexpr long kMaxRepeat = 100000;
constexpr long kMaxDelayMs = 600000;

// Base 0 makes strtol accept hex after 0x and octal after a leading 0. Empty text, trailing
// characters, overflow and values outside [low, high] all give nothing, so "12ms" and "" are
// rejected.
std::optional<long> ParseNumber(const std::string& text, long low, long high) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 0);  // 0x marks hexadecimal
  if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
  return value;
}

// Empty fields are kept, so "a::b" gives "a", "", "b" and an empty text gives one empty part.
// Callers count parts to reject extra separators.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// "Ck=VALUE" or "all=VALUE": the programmers named and the value.
struct Target {
  std::vector<int> Indexes;
  std::string Value;
};

// "all" names every programmer, and "C3" or "c3" names index 2. The value after '=' may be empty
// and is judged by the option's Apply.
std::optional<Target> ParseTarget(const std::string& text, int count) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return std::nullopt;
  const std::string who = text.substr(0, eq);
  Target target{{}, text.substr(eq + 1)};
  if (who == "all") {
    for (int i = 0; i < count; ++i) target.Indexes.push_back(i);
    return target;
  }
  if (who.size() < 2 || (who[0] != 'C' && who[0] != 'c')) return std::nullopt;
  const auto k = ParseNumber(who.substr(1), 1, count);
  // Rejecting a leading zero stops "C03", and with it octal or hex spellings such as "C0x3", from
  // naming a programmer.
  if (!k || who[1] == '0') return std::nullopt;
  target.Indexes.push_back(static_cast<int>(*k) - 1);
  return target;
}

std::optional<Fault> ParseFaultKind(const std::string& name) {
  if (name == "silent") return Fault::Silent;
  if (name == "bad-check") return Fault::BadCheck;
  if (name == "torn-frame") return Fault::TornFrame;
  if (name == "vanish") return Fault::Vanish;
  return std::nullopt;
}

using Apply = std::function<bool(ProgrammerSetup&, const std::string& value)>;

// "vanish" starts the fault at frame 0 and "vanish:5" after 5 frames. A second colon or an unknown
// kind fails. A later --fault for the same programmer replaces this one.
bool ApplyFault(ProgrammerSetup& setup, const std::string& value) {
  const auto parts = Split(value, ':');
  if (parts.size() > 2) return false;
  const auto kind = ParseFaultKind(parts[0]);
  const auto after = parts.size() == 2 ? ParseNumber(parts[1], 0, 1 << 30) : std::optional<long>(0);
  if (!kind || !after) return false;
  setup.Faults.Kind = *kind;
  setup.Faults.AfterFrames = static_cast<int>(*after);
  return true;
}

// Failures accumulate, so one programmer can fail several steps. If the same step is given twice,
// the programmer answers with the first one added.
bool ApplyFailure(ProgrammerSetup& setup, const std::string& value) {
  const auto parts = Split(value, ':');
  if (parts.size() != 2) return false;
  const auto step = ParseStepName(parts[0]);
  const auto code = ParseNumber(parts[1], 0, 0xFF);
  if (!step || !code) return false;
  setup.Faults.Failures.push_back({*step, static_cast<uint8_t>(*code)});
  return true;
}

bool ApplySlow(ProgrammerSetup& setup, const std::string& value) {
  const auto ms = ParseNumber(value, 0, kMaxDelayMs);
  if (!ms) return false;
  setup.Faults.ReplyDelayMs = static_cast<int>(*ms);
  return true;
}

// Needs exactly "K:MS". The plan replaces any earlier --replug for the programmer.
bool ApplyReplug(ProgrammerSetup& setup, const std::string& value) {
  const std::vector<std::string> parts = Split(value, ':');
  if (parts.size() != 2) return false;
  const auto frames = ParseNumber(parts[0], 0, kMaxRepeat);
  const auto ms = ParseNumber(parts[1], 0, kMaxDelayMs);
  if (!frames || !ms) return false;
  setup.Replug = ReplugPlan{static_cast<int>(*frames), static_cast<int>(*ms)};
  return true;
}

// Replaces, rather than extends, any earlier outcome list for the programmer.
bool ApplyStandalone(ProgrammerSetup& setup, const std::string& value) {
  auto outcomes = ParseOutcomes(value);
  if (!outcomes) return false;
  setup.Outcomes = std::move(*outcomes);
  return true;
}

}  // namespace

// "45*OK,5*NG:0x34" gives 45 default outcomes followed by 5 with result 0x34. A bare NG uses the
// program/verify error status. An empty text splits into one empty item and is rejected.
std::optional<std::vector<Outcome>> ParseOutcomes(const std::string& text) {
  std::vector<Outcome> outcomes;
  for (const std::string& item : Split(text, ',')) {
    long repeat = 1;
    std::string what = item;
    if (const size_t star = item.find('*'); star != std::string::npos) {
      const auto n = ParseNumber(item.substr(0, star), 1, kMaxRepeat);
      if (!n) return std::nullopt;
      repeat = *n;
      what = item.substr(star + 1);
    }
    Outcome outcome;
    if (what == "NG" || what == "ng") {
      outcome.Result = kStatusProgramVerifyError;
    } else if (what.starts_with("NG:") || what.starts_with("ng:")) {
      const auto code = ParseNumber(what.substr(3), 0, 0xFF);
      // The acknowledge code is refused, since it would be a failure that reads as success.
      if (!code || *code == kResultAcknowledge) return std::nullopt;
      outcome.Result = static_cast<uint8_t>(*code);
    } else if (what != "OK" && what != "ok") {
      return std::nullopt;
    }
    // Checked before inserting, so the list never grows past kMaxRepeat entries in total.
    if (outcomes.size() + static_cast<size_t>(repeat) > static_cast<size_t>(kMaxRepeat)) return std::nullopt;
    outcomes.insert(outcomes.end(), static_cast<size_t>(repeat), outcome);
  }
  return outcomes;
}

// Each option except the two bare flags needs a following argument. value() advances i past it, so
// every branch that calls value() consumes exactly one extra argument.
bool ParseSimOptions(int argc, const char* const* argv, SimOptions& options, std::string& error) {
  struct PerProgrammer {
    std::string Option;
    std::string Value;
    Apply Set;
  };
  std::vector<PerProgrammer> perProgrammer;
  std::string chipName;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    const auto value = [&] { return std::string(argv[++i]); };
    if (arg == "--wire-rate") {
      options.WireRate = true;
    } else if (arg == "--replace-config") {
      options.ReplaceConfig = true;
    } else if (!hasValue) {
      error = "unexpected argument " + arg;
      return false;
    } else if (arg == "--count") {
      const auto n = ParseNumber(value(), 1, kMaxProgrammers);
      if (!n) {
        error = "--count needs a number from 1 to 64";
        return false;
      }
      options.Count = static_cast<int>(*n);
    } else if (arg == "--program-dir") {
      options.ProgramDir = value();
    } else if (arg == "--model") {
      options.ModelText = value();
      if (options.ModelText.empty()) {
        error = "--model needs a text";
        return false;
      }
    } else if (arg == "--chip") {
      chipName = value();
    } else if (arg == "--dump-dir") {
      options.DumpDir = value();
    } else if (arg == "--standalone-interval-ms") {
      const auto ms = ParseNumber(value(), 1, kMaxDelayMs);
      if (!ms) {
        error = "--standalone-interval-ms needs a number of milliseconds";
        return false;
      }
      options.StandaloneIntervalMs = static_cast<int>(*ms);
    } else if (arg == "--fault") {
      perProgrammer.push_back({arg, value(), ApplyFault});
    } else if (arg == "--fail") {
      perProgrammer.push_back({arg, value(), ApplyFailure});
    } else if (arg == "--slow") {
      perProgrammer.push_back({arg, value(), ApplySlow});
    } else if (arg == "--replug") {
      perProgrammer.push_back({arg, value(), ApplyReplug});
    } else if (arg == "--standalone") {
      perProgrammer.push_back({arg, value(), ApplyStandalone});
    } else {
      error = "unexpected argument " + arg;
      return false;
    }
  }
  // Count stays 0 unless --count succeeded, because ParseNumber allows no 0.
  if (options.Count == 0 || options.ProgramDir.empty()) {
    error = "--count and --program-dir are required";
    return false;
  }
  if (!chipName.empty()) {
    options.Chip = FindChipType(chipName);
    if (!options.Chip) {
      error = "no chip called " + chipName + " in the chip table";
      return false;
    }
  }
  // Programmers get one default setup each, so programmers not named by any option behave
  // normally.
  options.Programmers.assign(static_cast<size_t>(options.Count), ProgrammerSetup{});
  for (const PerProgrammer& entry : perProgrammer) {
    const auto target = ParseTarget(entry.Value, options.Count);
    bool good = target.has_value();
    if (good)
      for (int k : target->Indexes)
        good = good && entry.Set(options.Programmers[static_cast<size_t>(k)], target->Value);
    if (!good) {
      error = "bad " + entry.Option + " " + entry.Value;
      return false;
    }
  }
  return true;
}

}  // namespace quorlin::sim
