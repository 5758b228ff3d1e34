/*
 * These tests cover reading a chip back into the PC's image through simulated programmers: the
 * main flash, information memory, NONMAIN, the BSL area, and address dumps. A test fills the
 * simulated chip, issues a command, and then calls Settle so the programmers' answers arrive. The
 * sent packets, image bytes, checksums, channel lines and gauges are checked afterwards. The tests
 * that wire channel 1 by hand feed each reply themselves, to show how short or empty replies stop
 * a read. The last tests check the refusals: no chip, no channel one, or channel one already busy.
 */
#include "ops/read_back.h"

#include <gtest/gtest.h>

#include "ops/engine_commands.h"
#include "transfer_fixture.h"
#include "wire/checks.h"

namespace quorlin {
namespace {

class ReadBackTest : public TransferFixture {
 protected:
  // A chip whose memory holds a pattern unlike the PC's image.
  void FillChip(int channel) {
    auto memory = Sim(channel).Chip().Main();
    // This covers the first 0x20000 chip addresses with a pattern unlike the pattern the PC image
    // holds.
    for (size_t a = 0; a < 0x20000; ++a) memory[a] = static_cast<uint8_t>(a * 11 + (a >> 8) + 1);
    auto nonmain = Sim(channel).Chip().Nonmain();
    for (size_t i = 0; i < 1024; ++i) nonmain[i] = static_cast<uint8_t>(i ^ 0xA7);
  }
  bool ImageMatchesChip(uint32_t first, uint32_t last) {
    // The range is inclusive and always compared against channel 0's chip, the only channel reads
    // use.
    const auto memory = Sim(0).Chip().Main();
    for (uint32_t a = first; a <= last; ++a)
      if (ctx->images.MainImage[a] != memory[a]) return false;
    return true;
  }
  // The lines after the last dump header.
  std::vector<std::string> DumpLines() const {
    const auto& lines = ctx->panel.Lines();
    // The search runs backwards, so only the last dump counts. header.base() points just past the
    // header in forward order.
    const auto header = std::find(lines.rbegin(), lines.rend(), "> Read Address Memory Data below: ");
    if (header == lines.rend()) return {};
    return {header.base(), lines.end()};
  }
};

TEST_F(ReadBackTest, ReadChipFetchesMainFlashThenInformationMemory) {
  Attach({0, 1}, 2);
  ChooseChip("MSP430F213x");  // 8 KB and two information segments
  FillChip(0);
  ReadChipmemory1Click(*ctx);
  Settle();
  const AppState& s = ctx->state;
  const auto packets = SentPackets(0);
  // The main flash comes as two 0x9B requests, whose little-endian words at offset 1 are 0 and
  // then 4. One 0x93 request follows them.
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[0][0], 0x9B);
  EXPECT_EQ(GetLe16(packets[0], 1), 0);
  EXPECT_EQ(packets[1][0], 0x9B);
  EXPECT_EQ(GetLe16(packets[1], 1), 4);
  EXPECT_EQ(packets[2][0], 0x93);
  EXPECT_EQ(GetLe16(packets[2], 1), 0x33);
  EXPECT_TRUE(SentPackets(1).empty());  // reading uses channel 1 only
  EXPECT_TRUE(ImageMatchesChip(s.MainFlashStart, s.MainFlashEnd));
  // Only the first 256 bytes from InfoFlashStart are compared.
  EXPECT_TRUE(ImageMatchesChip(s.InfoFlashStart, s.InfoFlashStart + 255));
  EXPECT_EQ(ChannelLines(0),
            (std::vector<std::string>{"读取芯片Main Flash Data......", "Read Chip Memory Success!",
                                      "Read Chip Info Data......", "Read Chip Info Data Success!"}));
  // The checksums are recomputed from the image that was read, not kept from before the read.
  EXPECT_EQ(s.MainCrc16, Crc16(ctx->images.MainImage, s.MainFlashStart, s.MainFlashEnd));
  EXPECT_EQ(s.ImageAcc32, AccSum(ctx->images.MainImage, s.MainFlashStart, s.MainFlashEnd));
  EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Blue);
  EXPECT_EQ(Ch(0).Busy, 0);
}

TEST_F(ReadBackTest, ReadChipOfAnMspm0EndsWithItsNonmain) {
  Attach({0}, 1);
  ChooseChip("MSPM0G3507xx");
  FillChip(0);
  ReadChipmemory1Click(*ctx);
  Settle();
  const AppState& s = ctx->state;
  EXPECT_TRUE(ImageMatchesChip(s.MainFlashStart, s.MainFlashEnd));
  // The view rebuilt after the read repairs the CRC fields; the rest is the chip's.
  const auto chipNonmain = Sim(0).Chip().Nonmain();
  const auto& nonmain = ctx->images.NonmainImage;
  // Offsets 0x5C to 0xFF and those from 0x154 on are left out of the comparison, because the
  // rebuilt view rewrites them.
  EXPECT_TRUE(std::equal(chipNonmain.begin(), chipNonmain.begin() + 0x5C, nonmain.begin()));
  EXPECT_TRUE(std::equal(chipNonmain.begin() + 0x100, chipNonmain.begin() + 0x154, nonmain.begin() + 0x100));
  const auto lines = ChannelLines(0);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Read Chip NONMAIN Data......");
  EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Blue);
}

TEST_F(ReadBackTest, ReadBslFillsTheBslRows) {
  Attach({0}, 1);
  ChooseChip("MSP430F213x");
  FillChip(0);
  ReadBSLMemory1Click(*ctx);
  Settle();
  // For this chip, the BSL rows span 0x0C00 to 0x0FFF.
  EXPECT_TRUE(ImageMatchesChip(0x0C00, 0x0FFF));
  EXPECT_EQ(ctx->images.MainImage[0x1000], 0xFF);  // nothing past the BSL area
  EXPECT_EQ(ChannelLines(0),
            (std::vector<std::string>{"读取芯片BSL数据......", "Read Chip BSL Memory Success!"}));
}

// Bytes that a reply does not hold never reach the image: an acknowledge
// without data and a short data reply both stop the read.
TEST_F(ReadBackTest, RepliesWithoutTheWholeBlockStopTheRead) {
  // The channel is marked connected without a simulated programmer, so each reply is fed by hand.
  ctx->state.ChannelCount = 1;
  Ch(0).Connected = 1;
  ChooseChip("MSP430F213x");
  const uint32_t start = ctx->state.MainFlashStart;
  ReadChipmemory1Click(*ctx);
  // A bare acknowledge to a 0x9B request is reported with its status text, but the gauge turns red
  // and the channel is freed.
  AnswerStatus(0, 0x06, 0x9B);
  EXPECT_EQ(LastLine(0), "操作成功！");
  EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Red);
  EXPECT_EQ(Ch(0).Busy, 0);

  ReadChipmemory1Click(*ctx);
  // A 4000-byte data reply is refused as a bad packet. Not one of its bytes reaches the image.
  Answer(0, testing_support::Reply(0x9B, std::vector<uint8_t>(4000, 0x12)));
  EXPECT_EQ(LastLine(0), "数据包错误！");
  EXPECT_EQ(ctx->images.MainImage[start], 0xFF);
  EXPECT_EQ(SentPackets(0).size(), 2u);  // the two first requests, nothing more
}

TEST_F(ReadBackTest, ReadAddressDumpsWhatTheOperatorAskedFor) {
  Attach({0}, 1);
  ChooseChip("MSP430F213x");
  FillChip(0);
  auto memory = Sim(0).Chip().Main();
  for (uint8_t i = 0; i < 16; ++i) memory[0x1230 + i] = i;
  // The typed address has a leading space and is not a multiple of 16. It comes back as 0x1230,
  // rounded down to a 16-byte boundary.
  prompter.QueueReadAddressAnswer({true, " 0x1234", 64});
  ReadAdresDataClick(*ctx);
  ASSERT_EQ(prompter.ReadAddressDialogs().size(), 1u);
  EXPECT_EQ(prompter.ReadAddressDialogs()[0].AddressText, "0x00000000");
  EXPECT_EQ(prompter.ReadAddressDialogs()[0].Length, 16);  // first use shows the lower bound
  EXPECT_EQ(GaugeOf(0).Position, 250);
  Settle();
  EXPECT_EQ(ctx->state.ReadAddress, 0x1230u);
  EXPECT_EQ(ctx->state.ReadLength, 64);
  const auto dump = DumpLines();
  // 64 bytes at 16 a line make 4 lines, and the last one starts at 0x1230 + 0x30 = 0x1260.
  ASSERT_EQ(dump.size(), 4u);
  EXPECT_EQ(dump[0], "0x00001230 : 00 01 02 03  04 05 06 07  08 09 0A 0B  0C 0D 0E 0F  ");
  EXPECT_TRUE(dump[3].starts_with("0x00001260 : "));
  EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Blue);

  // The dialog opens on the last range; closed without OK it reads nothing.
  ReadAdresDataClick(*ctx);
  // Nothing is queued for this dialog, so it closes without OK and sends nothing. The next dialog
  // still opens on the range of the last read.
  EXPECT_EQ(prompter.ReadAddressDialogs()[1].AddressText, "0x00001230");
  EXPECT_EQ(prompter.ReadAddressDialogs()[1].Length, 64);
  // Text that is not a number aborts with the conversion message.
  prompter.QueueReadAddressAnswer({true, "0x12G4", 64});
  ReadAdresDataClick(*ctx);
  ASSERT_EQ(prompter.Boxes().size(), 1u);
  EXPECT_NE(prompter.Boxes()[0].Text.find("0x12G4"), std::string::npos);
  // The bad text sent no request; the only packet is the one from the first dump.
  EXPECT_EQ(SentPackets(0).size(), 1u);
  EXPECT_EQ(ctx->state.ReadAddress, 0x1230u);
}

TEST_F(ReadBackTest, ReadAddressPrintsOnlyTheBytesTheReplyHolds) {
  ctx->state.ChannelCount = 1;
  Ch(0).Connected = 1;
  ChooseChip("MSP430F213x");
  // This calls ReadAddressRange directly, with no dialog in between.
  ASSERT_TRUE(ReadAddressReady(*ctx));
  ReadAddressRange(*ctx, 0x2000, 64);
  std::vector<uint8_t> data(20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0xE0 + i);
  Answer(0, testing_support::Reply(0x93, data));
  // 20 bytes make one full line of 16 and a second line of 4. The requested length of 64 does not
  // add lines.
  EXPECT_EQ(DumpLines(), (std::vector<std::string>{
                             "0x00002000 : E0 E1 E2 E3  E4 E5 E6 E7  E8 E9 EA EB  EC ED EE EF  ",
                             "0x00002010 : F0 F1 F2 F3  ",
                         }));
  // A reply that is a bare acknowledge holds no data at all.
  ASSERT_TRUE(ReadAddressReady(*ctx));
  ReadAddressRange(*ctx, 0x2000, 64);
  AnswerStatus(0, 0x06);
  EXPECT_TRUE(DumpLines().empty());
  EXPECT_EQ(ctx->panel.Lines().back(), "> Read Address Memory Data below: ");
}

TEST(ReadAddressDump, LineCountFollowsTheLengthWithinTheData) {
  const std::vector<uint8_t> data(2048, 0x5A);
  struct Case {
    uint16_t length;
    size_t dataBytes;
    size_t lines;
  };
  // A length of 0 and a length of 8 both give 16 lines, while 16 gives 1. With 100 data bytes, a
  // length of 1024 is cut to ceil(100 / 16) = 7 lines, and no data gives no lines. The start
  // address 0xFFFFFFF0 checks that the top of the range prints.
  const std::vector<Case> cases = {{1024, 2048, 64}, {16, 2048, 1},  {0, 2048, 16},
                                   {8, 2048, 16},    {1024, 100, 7}, {64, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const auto lines = ReadAddressDumpLines(0xFFFFFFF0, c.length, std::span(data).first(c.dataBytes));
    EXPECT_EQ(lines.size(), c.lines);
    if (!lines.empty()) {
      EXPECT_TRUE(lines[0].starts_with("0xFFFFFFF0 : 5A 5A 5A 5A  5A"));
    }
  }
  EXPECT_EQ(
      ReadAddressDumpLines(0, 32, std::span(data).first(32))[1], std::string("0x00000010 : ") + [] {
        std::string bytes;
        for (int i = 0; i < 4; ++i) bytes += "5A 5A 5A 5A  ";
        return bytes;
      }());
}

TEST_F(ReadBackTest, ReadsNeedAChipAndChannelOne) {
  // Only the second channel is connected, so every read finds channel one missing. The first click
  // comes before any chip is chosen.
  ctx->state.ChannelCount = 2;
  Ch(1).Connected = 1;
  ReadChipmemory1Click(*ctx);
  ChooseChip("MSP430F213x");
  ReadChipmemory1Click(*ctx);
  ReadBSLMemory1Click(*ctx);
  ReadAdresDataClick(*ctx);
  std::vector<std::string> texts;
  for (const ShownBox& box : prompter.Boxes()) texts.push_back(box.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"请先选择芯片型号！", "请连接好设备！", "请连接好设备！",
                                             "请连接好设备和芯片！"}));
  EXPECT_TRUE(prompter.ReadAddressDialogs().empty());
  EXPECT_TRUE(SentPackets(0).empty());
  EXPECT_TRUE(SentPackets(1).empty());
}

TEST_F(ReadBackTest, ReadsRefuseWhileChannelOneRunsAndItsWorkFinishes) {
  Attach({0, 1}, 2);
  LoadImage("MSP430F149x");
  ctx->state.ImageLoaded = 1;
  // Programming starts on both channels, and channel 0 has sent its first packet. While it runs,
  // each read command adds one busy line and sends nothing.
  SpdBtnProgClick(*ctx);
  ASSERT_EQ(SentPackets(0).size(), 1u);
  ctx->panel.Clear();
  ReadChipmemory1Click(*ctx);
  ReadBSLMemory1Click(*ctx);
  ReadAdresDataClick(*ctx);
  for (const std::string& line : ctx->panel.Lines())
    EXPECT_TRUE(line.ends_with(" 通道忙（C1），命令未执行！"));
  EXPECT_EQ(ctx->panel.Lines().size(), 3u);
  EXPECT_TRUE(prompter.ReadAddressDialogs().empty());
  EXPECT_TRUE(SentPackets(0).empty());
  // Settle lets the programming that kept channel one busy finish on both channels.
  Settle();
  for (int k : {0, 1}) {
    EXPECT_EQ(LastLine(k), "Main Flash Programming Success!");
    EXPECT_EQ(GaugeOf(k).Colour, GaugeColour::Blue);
  }
}

}  // namespace
}  // namespace quorlin
