// One station at a time in a program folder: the lock names its holder,
// refuses a second taker, never follows a planted link, and is free again
// once its holder is gone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/program_folder_lock.h"
#include "test_context.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

class ProgramFolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each process gets its own folder, named by its process id, so concurrent test runs cannot
    // see each other's lock. Anything left from an earlier run is removed first, so no stale lock
    // file is there when a test starts.
    dir = fs::temp_directory_path() / ("quorlin-folder-lock-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  testing::TestContext t;
};

TEST_F(ProgramFolderLockTest, ASecondTakerIsToldWhoHoldsTheFolder) {
  std::string error;
  {
    ProgramFolderLock first;
    ASSERT_TRUE(first.Take(t.ctx, dir.string(), error)) << error;
    ProgramFolderLock second;
    t.ctx.state.LangEnglish = 1;
    EXPECT_FALSE(second.Take(t.ctx, dir.string(), error));
    // Both takers run in this process, so the holder named in the refusal is this process's own
    // id. LangEnglish chooses between the English and the Chinese wording of the same message.
    EXPECT_NE(error.find("is in use by process " + std::to_string(::getpid())), std::string::npos) << error;
    t.ctx.state.LangEnglish = 0;
    EXPECT_FALSE(second.Take(t.ctx, dir.string(), error));
    EXPECT_NE(error.find("正被进程 " + std::to_string(::getpid())), std::string::npos) << error;
  }
  // `first` and `second` were destroyed at the end of the block above, so the holder is gone and
  // the folder can be taken again.
  ProgramFolderLock after;
  EXPECT_TRUE(after.Take(t.ctx, dir.string(), error)) << "a lock whose holder is gone is free";
}

TEST_F(ProgramFolderLockTest, APlantedLinkOrAMissingFolderIsRefused) {
  const fs::path target = dir / "precious.txt";
  std::ofstream(target) << "keep me";
  // The lock file's name is planted as a symlink to another file. Take must refuse it and must
  // leave the target's contents untouched.
  fs::create_symlink(target, dir / kFolderLockFileName);
  std::string error;
  ProgramFolderLock lock;
  EXPECT_FALSE(lock.Take(t.ctx, dir.string(), error));
  EXPECT_FALSE(error.empty());
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
  EXPECT_FALSE(lock.Take(t.ctx, (dir / "no-such-folder").string(), error));
}

}  // namespace
}  // namespace quorlin
