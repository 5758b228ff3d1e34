/*
 * Tests for WriteFileBytes, which returns an empty string on success and "Cannot write file
 * <path>: <reason>" on failure. Each test works in its own folder under the system temporary
 * directory: SetUp creates it and TearDown removes it, after unmounting it if the test mounted a
 * tmpfs there. The tests check that the target's contents and permissions end up as expected, that
 * no extra name is left in the folder, that a symlink planted at "<name>.part" is not written
 * through, and that refused targets or a full or read-only disk leave the older file unchanged.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/file_bytes.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

class SafeWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name make the folder unique per run and per test. The remove_all
    // before creating it clears anything a crashed earlier run left behind.
    dir = fs::temp_directory_path() / ("quorlin-safe-write-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The folder itself is the mount point, so it is unmounted before removal. mounted is only set
    // after a successful mount, so other tests never call umount.
    if (mounted) ::umount(dir.c_str());
    fs::remove_all(dir);
  }

  static void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  // Views the string's characters as bytes and returns WriteFileBytes' error text, which is empty
  // on success.
  static std::string Write(const fs::path& path, const std::string& text) {
    return WriteFileBytes(path.string(),
                          std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  // Every name in the folder, so a test sees a temporary file left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
  bool mounted = false;
};

TEST_F(SafeWriteTest, ReplacesAFileKeepingItsPermissionsAndLeavesNoTemporaryFile) {
  Put(dir / "out.POV", "old");
  // A non-default mode (rw-r-----), so the check below shows the replacement kept it.
  fs::permissions(dir / "out.POV", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Write(dir / "out.POV", "new contents"), "");
  EXPECT_EQ(Slurp(dir / "out.POV"), "new contents");
  EXPECT_EQ(fs::status(dir / "out.POV").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Empty contents still produce a file, which Names() must list.
  EXPECT_EQ(Write(dir / "empty.bin", ""), "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"empty.bin", "out.POV"}));
}

TEST_F(SafeWriteTest, ASymlinkAtATemporaryNameIsNeverWrittenThrough) {
  // A link planted at the name a temporary file would have taken points at a
  // file that must survive.
  Put(dir / "victim", "precious");
  // After the write, the link must still be a link and its target must still hold "precious".
  fs::create_symlink(dir / "victim", dir / "out.POV.part");
  EXPECT_EQ(Write(dir / "out.POV", "project"), "");
  EXPECT_EQ(Slurp(dir / "out.POV"), "project");
  EXPECT_EQ(Slurp(dir / "victim"), "precious");
  EXPECT_TRUE(fs::is_symlink(dir / "out.POV.part"));
}

TEST_F(SafeWriteTest, TargetsThatAreNotWritableRegularFilesAreRefusedAndKept) {
  Put(dir / "readonly", "kept");
  fs::permissions(dir / "readonly", fs::perms::owner_read | fs::perms::group_read);
  Put(dir / "elsewhere", "kept");
  fs::create_symlink(dir / "elsewhere", dir / "link");
  fs::create_directory(dir / "folder");
  struct Case {
    const char* name;
    std::string reason;
  };
  // Each expected reason is the system's error text: a read-only file gives permission denied, a
  // symlink target is refused with the symbolic-link-loop text instead of being followed, and a
  // directory gives is-a-directory.
  for (const Case& test :
       {Case{"readonly", "Permission denied"}, Case{"link", "Too many levels of symbolic links"},
        Case{"folder", "Is a directory"}}) {
    SCOPED_TRACE(test.name);
    const std::string error = Write(dir / test.name, "new");
    EXPECT_EQ(error, "Cannot write file " + (dir / test.name).string() + ": " + test.reason);
  }
  EXPECT_EQ(Slurp(dir / "readonly"), "kept");
  EXPECT_EQ(Slurp(dir / "elsewhere"), "kept");
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  // A device is not a regular file, so it is refused even though it is writable.
  EXPECT_EQ(Write("/dev/null", "x"), "Cannot write file /dev/null: Operation not supported");
  // No temporary or new file was left beside the refused targets.
  EXPECT_EQ(Names(), (std::vector<std::string>{"elsewhere", "folder", "link", "readonly"}));
}

TEST_F(SafeWriteTest, AFullOrReadOnlyDiskKeepsTheOlderFile) {
  // Mounting needs root, so the test is skipped rather than failed for other users.
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  mounted = true;
  // 8 KiB of 'D' fits easily in the 64 KiB tmpfs.
  const std::string older(8192, 'D');
  ASSERT_EQ(Write(dir / "driver.QDR", older), "");
  {
    // Fill what is left of the disk.
    std::ofstream filler(dir / "filler", std::ios::binary);
    const std::string block(4096, 'F');
    // Writes and flushes 4 KiB blocks until a write or flush fails, that is, until the tmpfs is
    // full. The loop body is empty on purpose.
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  // 16 KiB cannot fit on the full disk. The write must fail and keep the 8 KiB file intact.
  const std::string error = Write(dir / "driver.QDR", std::string(16384, 'N'));
  EXPECT_EQ(error, "Cannot write file " + (dir / "driver.QDR").string() + ": No space left on device");
  EXPECT_EQ(Slurp(dir / "driver.QDR"), older);
  EXPECT_EQ(Names(), (std::vector<std::string>{"driver.QDR", "filler"}));

  // After remounting read-only, even a one-byte write is refused.
  ASSERT_EQ(::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  EXPECT_EQ(Write(dir / "driver.QDR", "N"),
            "Cannot write file " + (dir / "driver.QDR").string() + ": Read-only file system");
  EXPECT_EQ(Slurp(dir / "driver.QDR"), older);
}

}  // namespace
}  // namespace quorlin
