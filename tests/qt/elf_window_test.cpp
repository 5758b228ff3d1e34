// Load File of an ELF file in the window: the MSP430 fixture shows the same
// image and status bar checksums as its HEX twin, and a refused file keeps
// the grids and checksums of the loaded one.

#include <gtest/gtest.h>

#include <QTableView>

#include "window_fixture.h"

namespace quorlin::ui {
namespace {

const std::string kElfFiles = std::string(QUORLIN_TEST_DATA_DIR) + "/elf/";

struct Shown {
  std::vector<uint8_t> Main;
  std::string FileSum, ChipSum;
  QString Row;
  bool operator==(const Shown&) const = default;
};

Shown ShownBy(TestWindow<>& w) {
  const Context& ctx = *w.ctx;
  QTableView* grid = w.window->Grid(ChipPage::MainMemory);
  const QModelIndex cell = grid->model()->index((0xC000 - ctx.state.MainFlashStart) / 16, 17);
  return {std::vector<uint8_t>(ctx.images.MainImage.begin(), ctx.images.MainImage.end()),
          ctx.controls.StatusPanels[0], ctx.controls.StatusPanels[1], grid->model()->data(cell).toString()};
}

TEST(ElfWindow, TiOutFileShowsLikeItsHexTwinAndARefusalKeepsIt) {
  TestWindow<> w;
  ASSERT_TRUE(w.WaitForStartup());
  w.ChooseChip("MSP430F149x");
  LoadThroughDialog(*w.window, w.prompter, kElfFiles + "msp430_ti.hex");
  ASSERT_EQ(w.ctx->state.ImageLoaded, 1);
  const Shown hex = ShownBy(w);

  w.ChooseChip("MSP430F149x");
  LoadThroughDialog(*w.window, w.prompter, kElfFiles + "msp430_ti.out");
  ASSERT_EQ(w.ctx->state.ImageLoaded, 1);
  EXPECT_EQ(ShownBy(w), hex);
  EXPECT_EQ(w.ctx->state.ObjFileName, "msp430_ti.out");

  const size_t boxes = w.prompter.Boxes().size();
  LoadThroughDialog(*w.window, w.prompter, kElfFiles + "refused/arm.elf");
  ASSERT_EQ(w.prompter.Boxes().size(), boxes + 1);
  EXPECT_EQ(w.prompter.Boxes().back().Text, "ELF 文件的机器类型是 ARM，所选芯片需要 MSP430，未加载！");
  EXPECT_EQ(ShownBy(w), hex);
  EXPECT_EQ(w.ctx->state.ObjFileName, "msp430_ti.out");
}

}  // namespace
}  // namespace quorlin::ui
