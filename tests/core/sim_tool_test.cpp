// The quorlin-sim pieces that run without a terminal: its options, the
// connection file it guards and its memory dump.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config_guard.h"
#include "memory_dump.h"
#include "sim_options.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// The program name is added as argv[0], so the parser sees options starting at index 1, as on a
// real command line.
bool Parse(std::vector<const char*> args, sim::SimOptions& options, std::string& error) {
  args.insert(args.begin(), "quorlin-sim");
  return sim::ParseSimOptions(static_cast<int>(args.size()), args.data(), options, error);
}

// Binary mode keeps the \r\n line ends, so files compare byte for byte.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A programmer named Cn is Programmers[n-1], and "all" applies a setting to every programmer. In
// the outcome list, "2*OK" repeats OK twice, OK is 0x06, plain NG is 0x31, and NG:0x45 carries its
// own result. "silent:5" starts the fault after five frames.
TEST(SimOptionsTest, PerProgrammerSettings) {
  sim::SimOptions o;
  std::string error;
  ASSERT_TRUE(
      Parse({"--count", "3", "--program-dir", "/tmp", "--chip", "MSPM0G3507xx", "--fault", "C2=silent:5",
             "--fail", "C3=verify:0x34", "--slow", "all=40", "--standalone", "C1=2*OK,NG,NG:0x45,OK"},
            o, error))
      << error;
  ASSERT_EQ(o.Programmers.size(), 3u);
  ASSERT_TRUE(o.Chip);
  EXPECT_TRUE(o.Chip->Map.IsMspm0());
  EXPECT_EQ(o.Programmers[1].Faults.Kind, sim::Fault::Silent);
  EXPECT_EQ(o.Programmers[1].Faults.AfterFrames, 5);
  ASSERT_EQ(o.Programmers[2].Faults.Failures.size(), 1u);
  EXPECT_EQ(o.Programmers[2].Faults.Failures[0].Step, sim::SimStep::Verify);
  EXPECT_EQ(o.Programmers[2].Faults.Failures[0].Status, 0x34);
  for (const auto& p : o.Programmers) EXPECT_EQ(p.Faults.ReplyDelayMs, 40);
  std::vector<uint8_t> results;
  for (const sim::Outcome& outcome : o.Programmers[0].Outcomes) results.push_back(outcome.Result);
  EXPECT_EQ(results, (std::vector<uint8_t>{0x06, 0x06, 0x31, 0x45, 0x06}));
  EXPECT_TRUE(o.Programmers[1].Outcomes.empty());
}

// Each line is refused with a message. The causes are: no count, a count of zero, an unknown chip,
// programmer C3 when only two exist, an unknown fault, a failure without a status, an unknown
// step, an unknown outcome word, NG given the success code 0x06, a repeat of zero, a negative
// delay, and --count with no value.
TEST(SimOptionsTest, BadInputIsRefused) {
  const std::vector<std::vector<const char*>> cases = {
      {"--program-dir", "/tmp"},
      {"--count", "0", "--program-dir", "/tmp"},
      {"--count", "2", "--program-dir", "/tmp", "--chip", "NoSuchChip"},
      {"--count", "2", "--program-dir", "/tmp", "--fault", "C3=silent"},
      {"--count", "2", "--program-dir", "/tmp", "--fault", "C1=loud"},
      {"--count", "2", "--program-dir", "/tmp", "--fail", "C1=verify"},
      {"--count", "2", "--program-dir", "/tmp", "--fail", "C1=bake:0x34"},
      {"--count", "2", "--program-dir", "/tmp", "--standalone", "C1=OK,MAYBE"},
      {"--count", "2", "--program-dir", "/tmp", "--standalone", "C1=NG:0x06"},
      {"--count", "2", "--program-dir", "/tmp", "--standalone", "C1=0*OK"},
      {"--count", "2", "--program-dir", "/tmp", "--slow", "C1=-5"},
      {"--count", "2", "--program-dir", "/tmp", "--count"},
  };
  for (const auto& args : cases) {
    sim::SimOptions o;
    std::string error;
    EXPECT_FALSE(Parse(args, o, error)) << args.back();
    EXPECT_FALSE(error.empty());
  }
}

class ConfigGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name make each test's directory unique. It is cleared before
    // use and removed afterwards.
    dir = fs::temp_directory_path() /
          ("quorlin-sim-guard-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path Ini() const { return dir / "ConfigFxz.ini"; }
  void WriteIni(const std::string& text) { std::ofstream(Ini(), std::ios::binary) << text; }

  fs::path dir;
};

// A connection file the simulator did not write is refused, and left intact, when the replace flag
// is false. With the flag, it is saved aside while the run lasts, replaced with DEV1 set to the
// given port, and put back when the guard goes out of scope.
TEST_F(ConfigGuardTest, AStationFileIsRefusedUnlessReplacedAndComesBack) {
  const std::string station = "Station\r\n[Connection]\r\nDEV1=COM5\r\n";
  WriteIni(station);
  std::string error;
  {
    sim::ConfigGuard guard(dir);
    EXPECT_FALSE(guard.Install({"/dev/pts/9"}, false, error));
    EXPECT_NE(error.find("--replace-config"), std::string::npos);
  }
  EXPECT_EQ(ReadText(Ini()), station);

  {
    sim::ConfigGuard guard(dir);
    ASSERT_TRUE(guard.Install({"/dev/pts/9"}, true, error)) << error;
    EXPECT_NE(ReadText(Ini()).find("DEV1=/dev/pts/9"), std::string::npos);
    EXPECT_EQ(ReadText(guard.SavedPath()), station);  // kept on disk while the run lasts
  }
  EXPECT_EQ(ReadText(Ini()), station);
  // Only the connection file remains, so the saved copy is deleted once it has been restored.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A station file that cannot go back, because another program wrote the
// connection file meanwhile, is named with where it was kept.
TEST_F(ConfigGuardTest, AStationFileThatCannotGoBackIsNamed) {
  const std::string station = "Station\r\n[Connection]\r\nDEV1=COM5\r\n";
  WriteIni(station);
  std::string error;
  sim::ConfigGuard guard(dir);
  ASSERT_TRUE(guard.Install({"/dev/pts/9"}, true, error)) << error;
  WriteIni("Another program\r\n");
  // Restore returns a message naming the saved copy when the connection file changed after
  // Install. It then leaves both files as they are.
  const std::string problem = guard.Restore();
  EXPECT_NE(problem.find(guard.SavedPath().string()), std::string::npos) << problem;
  EXPECT_EQ(ReadText(guard.SavedPath()), station);
  EXPECT_EQ(ReadText(Ini()), "Another program\r\n");
}

// A connection file the guard wrote itself is deleted when the guard ends. A file carrying the
// simulator's pid marker for a process that no longer exists counts as stale, and is replaced even
// without the replace flag.
TEST_F(ConfigGuardTest, OwnFilesGoAndStaleOnesAreReplaced) {
  std::string error;
  {
    sim::ConfigGuard guard(dir);
    ASSERT_TRUE(guard.Install({"/dev/pts/1"}, false, error)) << error;
  }
  EXPECT_FALSE(fs::exists(Ini()));
  // Left behind by a run that was killed: no process of that id lives.
  WriteIni("; quorlin-sim pid 999999999\r\n[Connection]\r\nDEV1=/dev/pts/7\r\n");
  sim::ConfigGuard guard(dir);
  ASSERT_TRUE(guard.Install({"/dev/pts/1"}, false, error)) << error;
  guard.Restore();
  EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(ConfigGuardTest, AFileOfALiveSimulatorIsLeftAlone) {
  WriteIni("; quorlin-sim pid 1\r\n[Connection]\r\nDEV1=/dev/pts/7\r\n");  // pid 1 always lives
  sim::ConfigGuard guard(dir);
  std::string error;
  // Even with the replace flag, a file marked with a live process's pid is refused and left
  // unchanged.
  EXPECT_FALSE(guard.Install({"/dev/pts/1"}, true, error));
  EXPECT_NE(ReadText(Ini()).find("/dev/pts/7"), std::string::npos);
}

// The state file is always written, but memory files appear only once a chip type gives the
// programmer a map.
TEST_F(ConfigGuardTest, DumpWritesTheProgrammersMap) {
  sim::Programmer programmer;
  std::string error;
  ASSERT_TRUE(sim::DumpProgrammer(programmer, 4, dir, error)) << error;
  EXPECT_TRUE(fs::exists(dir / "C4-state.txt"));
  EXPECT_FALSE(fs::exists(dir / "C4-main.bin"));  // no map known yet

  programmer.Chip().SetType(sim::FindChipType("MSP430F149x"));
  programmer.Chip().Main()[0x1100] = 0x12;
  ASSERT_TRUE(sim::DumpProgrammer(programmer, 4, dir, error)) << error;
  const std::string main = ReadText(dir / "C4-main.bin");
  // For MSP430F149x the main dump runs from 0x1100 to the end of the 64 KB space, which is 0x10000
  // − 0x1100 = 0xEF00 bytes. Its first byte is therefore the one set at 0x1100.
  ASSERT_EQ(main.size(), 0x10000u - 0x1100u);
  EXPECT_EQ(static_cast<uint8_t>(main[0]), 0x12);
  EXPECT_EQ(ReadText(dir / "C4-info.bin").size(), 256u);
  EXPECT_NE(ReadText(dir / "C4-state.txt").find("protection none"), std::string::npos);
}

}  // namespace
}  // namespace quorlin
