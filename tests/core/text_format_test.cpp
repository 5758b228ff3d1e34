// Cutting text to a byte budget never splits a UTF-8 character.

#include <gtest/gtest.h>

#include "state/text_format.h"

namespace quorlin {
namespace {

TEST(TextFormat, Utf8CutLengthKeepsWholeCharacters) {
  const std::string chinese = "编程成功";  // four characters of three bytes each
  struct Case {
    std::string Text;
    size_t Size;
    size_t Expected;
  };
  const Case cases[] = {
      {"abc", 5, 3},   {"abcdef", 4, 4}, {chinese, 12, 12}, {chinese, 11, 9},
      {chinese, 7, 6}, {chinese, 2, 0},  {"", 0, 0},        {"a" + chinese, 3, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8CutLength(c.Text, c.Size), c.Expected) << c.Text << " " << c.Size;
}

}  // namespace
}  // namespace quorlin
