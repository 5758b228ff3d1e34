/*
 * Tests the link packet builders. Each one writes an 8-byte header (code, parameter word, tag 13,
 * family, variant, payload length), then the payload and a 2-byte trailer into the channel's
 * PacketBuf, and sends it framed on that channel's memory port. The fixture fills every image with
 * a pattern that depends on the address, so a block copied from the wrong offset shows up. It
 * reseeds the random source before each builder that draws values, which makes the ParamBlock and
 * other random parts predictable. The tests also cover refusals, where nothing is sent and the
 * buffer is left as it was, and check that every frame decodes back to its buffer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "link/command_packets.h"
#include "link/download_block.h"
#include "link/download_package.h"
#include "link/dssm_commands.h"
#include "link/param_block.h"
#include "packet_fixture.h"
#include "wire/byte_order.h"

namespace quorlin {
namespace {

// Every Header expects these values in bytes 4 and 5, so the constructor stores them in the state.
constexpr uint8_t kFamily = 0x4C;
constexpr uint8_t kVariant = 0x12;

class PacketBuilderTest : public PacketFixture {
 protected:
  PacketBuilderTest() {
    // Every address holds a byte that differs from its neighbours' and from
    // other 64 KB pages, so a block taken from the wrong place shows.
    auto& main = ctx->images.MainImage;
    // Precedence makes this a ^ (a >> 8) ^ ((a >> 16) * 3); for example, 0x3100 gives 0x00 ^ 0x31
    // ^ 0 = 0x31.
    for (uint32_t a = 0; a < main.size(); ++a) main[a] = static_cast<uint8_t>(a ^ (a >> 8) ^ (a >> 16) * 3);
    auto& data = ctx->images.DataFlashImage;
    for (uint32_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 5 ^ (i >> 8));
    auto& nonmain = ctx->images.NonmainImage;
    for (uint32_t i = 0; i < nonmain.size(); ++i) nonmain[i] = static_cast<uint8_t>(i * 11 + 1);
    ctx->state.FamilyCode = kFamily;
    ctx->state.ChipVariant = kVariant;
  }

  // Copies count bytes from address; the caller keeps the range inside MainImage.
  std::vector<uint8_t> Main(uint32_t address, size_t count) {
    const auto& main = ctx->images.MainImage;
    return {main.begin() + address, main.begin() + address + count};
  }

  // Header: code, parameter word, tag 13, family, variant, length.
  static std::vector<uint8_t> Header(uint8_t code, uint16_t parameter, uint16_t length) {
    // Both words are little-endian; for example, Header(0x55, 8, 4096) is 55 08 00 0D 4C 12 00 10.
    return {code,     static_cast<uint8_t>(parameter), static_cast<uint8_t>(parameter >> 8), 13, kFamily,
            kVariant, static_cast<uint8_t>(length),    static_cast<uint8_t>(length >> 8)};
  }

  // The ParamBlock the next builder call would write, from the same random draws.
  std::vector<uint8_t> ExpectedParamBlock(uint32_t seed) {
    // Seeds, builds and seeds again, so the builder that is called next draws the same values; it
    // must be called before that builder.
    std::array<uint8_t, kParamBlockSize> block{};
    ctx->random.Seed(seed);
    BuildParamBlock(ctx->state, ctx->random, block);
    ctx->random.Seed(seed);
    return {block.begin(), block.end()};
  }
};

TEST_F(PacketBuilderTest, ImageBlocksComeFromTheirBaseAndBlockIndex) {
  struct Case {
    std::string name;
    std::function<bool()> send;
    std::vector<uint8_t> header;
    uint32_t source;
  };
  // Blocks step in 1 KB units but carry 4096 bytes: 0x1100 + 8 × 0x400 = 0x3100, and 0x1000 + 4 ×
  // 0x400 = 0x2000.
  ctx->state.MainFlashStart = 0x1100;
  ctx->state.InfoFlashStart = 0x1808;  // rounded down to 0x1800
  const std::vector<Case> cases = {
      {"DownloadMainBlock 8 from 0x1100 carries 0x3100..0x40FF",
       [&] { return DownloadMainBlock(ctx->channels, 0, ctx->state, ctx->images, 8); }, Header(0x55, 8, 4096),
       0x3100},
      {"ProgramBslBlock 4 from 0x1000",
       [&] { return ProgramBslBlock(ctx->channels, 0, ctx->state, ctx->images, 4); }, Header(0x9A, 4, 4096),
       0x2000},
      {"ProgramInfoBlock takes the information memory itself",
       [&] { return ProgramInfoBlock(ctx->channels, 0, ctx->state, ctx->images); }, Header(0x93, 0x35, 4096),
       0x1800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.send());
    const auto packet = SentPacket(0);
    // 8 header bytes, a 4096-byte payload and 2 trailer bytes.
    ASSERT_EQ(packet.size(), 8u + 4096 + 2);
    EXPECT_EQ(Slice(packet, 0, 8), c.header);
    EXPECT_EQ(Slice(packet, 8, 4096), Main(c.source, 4096));
  }
}

TEST_F(PacketBuilderTest, DownloadMainBlockRoundsAnUnalignedBaseDown) {
  // 0x4408 is rounded down to 0x4400, then 4 × 0x400 is added, giving 0x5400.
  ctx->state.MainFlashStart = 0x4408;
  ASSERT_TRUE(DownloadMainBlock(ctx->channels, 1, ctx->state, ctx->images, 4));
  EXPECT_EQ(Slice(SentPacket(1), 8, 4096), Main(0x5400, 4096));
}

// The info/BSL form with no block index carries 2048 bytes from the rounded info base, followed by
// 2048 bytes from 0x1000.
TEST_F(PacketBuilderTest, DownloadDataBlockInfoAndBslForm) {
  ctx->state.InfoFlashStart = 0x1808;
  ASSERT_TRUE(DownloadDataBlock(ctx->channels, 2, ctx->state, ctx->images));
  const auto packet = SentPacket(2);
  EXPECT_EQ(Slice(packet, 0, 8), Header(0x5A, 0, 4096));
  EXPECT_EQ(Slice(packet, 8, 2048), Main(0x1800, 2048));
  EXPECT_EQ(Slice(packet, 8 + 2048, 2048), Main(0x1000, 2048));
}

TEST_F(PacketBuilderTest, DownloadDataBlockDataFlashFormStaysInsideTheImage) {
  const auto& data = ctx->images.DataFlashImage;
  // Block 60 starts at 60 × 1024 = 61440, so its 4096 bytes end exactly at 65536.
  ASSERT_TRUE(
      DownloadDataBlock(ctx->channels, 0, ctx->state, ctx->images, 60));  // the last block: 61440..65535
  const auto packet = SentPacket(0);
  EXPECT_EQ(Slice(packet, 0, 8), Header(0x5A, 60, 4096));
  EXPECT_EQ(Slice(packet, 8, 4096), std::vector<uint8_t>(data.end() - 4096, data.end()));
  // Block 61 would run past the data flash image, so it is refused and nothing reaches the port.
  EXPECT_FALSE(DownloadDataBlock(ctx->channels, 0, ctx->state, ctx->images, 61));
  EXPECT_TRUE(Port(0).TakeSent().empty());
}

TEST_F(PacketBuilderTest, OperationPayloadWithoutDriver) {
  struct Case {
    std::function<bool()> send;
    uint8_t code;
    uint16_t parameter;
  };
  const std::vector<Case> cases = {
      {[&] { return ChipCommand(*ctx, 3, ChipOperation::Erase); }, 0x93, 0x0003},
      {[&] { return ChipCommand(*ctx, 3, ChipOperation::BlankCheck); }, 0x93, 0x0005},
      {[&] { return ChipCommand(*ctx, 3, ChipOperation::Verify); }, 0x93, 0x0007},
      {[&] { return ChipCommand(*ctx, 3, ChipOperation::WriteLockBits); }, 0x93, 0x0023},
      {[&] { return ChipCommand(*ctx, 3, ChipOperation::ReadConfig); }, 0x93, 0x0033},
      {[&] { return ReadMainBlock(*ctx, 3, 12); }, 0x9B, 12},
      {[&] { return ReadBslBlock(*ctx, 3, 4); }, 0x9E, 4},
  };
  for (const auto& c : cases) {
    // Packs code and parameter into one traced number; for example, Erase shows as 0x930003.
    SCOPED_TRACE(c.code * 0x10000 + c.parameter);
    const auto param = ExpectedParamBlock(77);
    ASSERT_TRUE(c.send());
    const auto packet = SentPacket(3);
    // The 128-byte payload is the 96-byte ParamBlock followed by the 32 main-image bytes from
    // 0xFFE0.
    ASSERT_EQ(packet.size(), 138u);  // 8 + 128 + 2
    EXPECT_EQ(Slice(packet, 0, 8), Header(c.code, c.parameter, 128));
    EXPECT_EQ(Slice(packet, 8, 96), param);
    EXPECT_EQ(Slice(packet, 104, 32), Main(0xFFE0, 32));
  }
}

TEST_F(PacketBuilderTest, ProgramMainBlockWithoutDriver) {
  ctx->state.MainFlashStart = 0x8000;
  const auto param = ExpectedParamBlock(5);
  ASSERT_TRUE(ProgramMainBlock(*ctx, 0, 12));
  const auto packet = SentPacket(0);
  // The payload is 96 ParamBlock bytes plus 4096 bytes from 0x8000 + 12 × 1024 = 0xB000.
  ASSERT_EQ(packet.size(), 8u + 4192 + 2);
  EXPECT_EQ(Slice(packet, 0, 8), Header(0x95, 12, 4192));
  EXPECT_EQ(Slice(packet, 8, 96), param);
  EXPECT_EQ(Slice(packet, 104, 4096), Main(0x8000 + 12 * 1024, 4096));
}

TEST_F(PacketBuilderTest, ReadAtAddressReplacesTheChecksInTheParamBlock) {
  ctx->state.BslCrc16 = 0xBEEF;
  auto param = ExpectedParamBlock(9);
  ASSERT_TRUE(ReadAtAddress(ctx->channels, 0, ctx->state, ctx->random, 0x12345670, 0x0400));
  const auto packet = SentPacket(0);
  ASSERT_EQ(packet.size(), 8u + 96 + 2);
  EXPECT_EQ(Slice(packet, 0, 8), Header(0x93, 0x79, 96));
  // Bytes 48 to 53 of the block carry the address and length little-endian, so 0x12345670 and
  // 0x0400 give 70 56 34 12 00 04.
  const std::vector<uint8_t> replaced = {0x70, 0x56, 0x34, 0x12, 0x00, 0x04};
  std::copy(replaced.begin(), replaced.end(), param.begin() + 48);
  EXPECT_EQ(Slice(packet, 8, 96), param);
  // Bytes 56 and 57 of the block hold BslCrc16.
  EXPECT_EQ(GetLe16(packet, 8 + 56), 0xBEEF);
}

TEST_F(PacketBuilderTest, DssmCommandsCarryTheStepTable) {
  for (const auto op : {DssmOperation::MassErase, DssmOperation::FactoryReset}) {
    const auto param = ExpectedParamBlock(3);
    ASSERT_TRUE(DssmCommand(ctx->channels, 0, ctx->state, ctx->random, op));
    const auto packet = SentPacket(0);
    // 352 = 96 ParamBlock bytes + 192 step-table bytes + 64 zero bytes; the parameter word is the
    // operation's enum value.
    ASSERT_EQ(packet.size(), 8u + 352 + 2);
    EXPECT_EQ(Slice(packet, 0, 8), Header(0x93, static_cast<uint16_t>(op), 352));
    EXPECT_EQ(Slice(packet, 8, 96), param);
    EXPECT_EQ(Slice(packet, 104, 16), (std::vector<uint8_t>{0x80, 0x8D, 0xF0, 0x00, 0x00, 0x04, 0x91, 0xF9,
                                                            0x80, 0xC5, 0x00, 0x00, 0x19, 0x00, 0x80, 0x8D}));
    EXPECT_EQ(Slice(packet, 104, 192), std::vector<uint8_t>(kDssmStepTable.begin(), kDssmStepTable.end()));
    EXPECT_EQ(Slice(packet, 104 + 176, 16),
              (std::vector<uint8_t>{0x00, 0x00, 0x91, 0xF9, 0xFC, 0x03, 0x00, 0x04, 0xF0, 0x03, 0xFC, 0x03,
                                    0x00, 0x08, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(packet, 296, 64), std::vector<uint8_t>(64, 0));
  }
}

TEST_F(PacketBuilderTest, DownloadPackageScramblesPairsWithTheKey) {
  struct Case {
    uint16_t key;
    uint8_t evenMask;
    uint8_t oddMask;
  };
  // Even payload bytes are XORed with (low key byte ^ K0) | 0x80, and odd bytes with (high key
  // byte ^ K1) | 0x80; for key 0x1234 that is 0x34 ^ K0 and 0x12 ^ K1, each with bit 7 set.
  const std::vector<Case> cases = {
      {0x0000, static_cast<uint8_t>(kPackageMaskK0 | 0x80), static_cast<uint8_t>(kPackageMaskK1 | 0x80)},
      {0x1234, static_cast<uint8_t>((0x34 ^ kPackageMaskK0) | 0x80),
       static_cast<uint8_t>((0x12 ^ kPackageMaskK1) | 0x80)},
      {0xFFFE, static_cast<uint8_t>((0xFE ^ kPackageMaskK0) | 0x80),
       static_cast<uint8_t>((0xFF ^ kPackageMaskK1) | 0x80)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    std::array<uint8_t, kDownloadBlockSize> block{};
    // The same seed before BuildDownloadBlock and before DownloadPackage makes both build the same
    // unmasked block.
    ctx->random.Seed(42);
    BuildDownloadBlock(*ctx, 5, block);
    ctx->random.Seed(42);
    ASSERT_TRUE(DownloadPackage(*ctx, 5, c.key));
    const auto packet = SentPacket(5);
    ASSERT_EQ(packet.size(), 8u + 2048 + 2);
    EXPECT_EQ(Slice(packet, 0, 8), Header(0x53, c.key, 2048));
    for (size_t i = 0; i < block.size(); ++i) {
      ASSERT_EQ(packet[8 + i] ^ block[i], i % 2 == 0 ? c.evenMask : c.oddMask) << "payload byte " << i;
    }
  }
}

TEST_F(PacketBuilderTest, FirmwareBlockMasksTheDataWithKeyAndPad) {
  std::vector<uint8_t> firmware(0x10000);
  for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
  struct Case {
    uint16_t block;
    uint8_t headerByte1;
    size_t source;
  };
  // Block 32 wraps to the same source as block 0; 4 x 64 wraps to 0 in byte 1.
  const std::vector<Case> cases = {{0, 0, 0}, {1, 4, 2048}, {31, 124, 31 * 2048}, {32, 128, 0}, {64, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    ASSERT_TRUE(FirmwareBlock(ctx->channels, 0, ctx->random, c.block, firmware));
    const auto packet = SentPacket(0);
    // The 4128-byte payload is 2048 masked bytes followed by 520 four-byte pad groups (2080
    // bytes).
    ASSERT_EQ(packet.size(), 8u + 4128 + 2);
    EXPECT_EQ(packet[0], 0xB7);
    EXPECT_EQ(packet[1], c.headerByte1);
    const uint16_t key = GetLe16(packet, 2);
    EXPECT_LE(key, 0xFFF4);
    EXPECT_LE(packet[4], 254);
    EXPECT_LE(packet[5], 254);
    EXPECT_EQ(GetLe16(packet, 6), 4128);
    const uint8_t* payload = packet.data() + 8;
    // Each group of four carries three firmware bytes, XORed with its pad group and with the key
    // bytes low, high, low; the fourth byte is 0.
    for (size_t g = 0; g < 512; ++g) {
      const uint8_t* pad = payload + 2048 + 4 * g;
      const size_t f = c.source + 4 * g;
      ASSERT_EQ(payload[4 * g] ^ pad[0] ^ (key & 0xFF), firmware[f]) << g;
      ASSERT_EQ(payload[4 * g + 1] ^ pad[1] ^ (key >> 8), firmware[f + 1]) << g;
      ASSERT_EQ(payload[4 * g + 2] ^ pad[2] ^ (key & 0xFF), firmware[f + 2]) << g;
      ASSERT_EQ(payload[4 * g + 3], 0) << g;
    }
    for (size_t g = 0; g < 520; ++g) {
      const uint8_t* pad = payload + 2048 + 4 * g;
      ASSERT_TRUE(pad[0] <= 254 && pad[1] <= 254 && pad[2] <= 254 && pad[3] == 0) << g;
    }
  }
  // Shortened to 4 KB, block 2 would read 4096 to 6143, so it is refused and nothing is sent.
  firmware.resize(0x1000);
  EXPECT_FALSE(FirmwareBlock(ctx->channels, 0, ctx->random, 2, firmware));  // would read 4096..6143
  EXPECT_TRUE(Port(0).TakeSent().empty());
}

TEST_F(PacketBuilderTest, BlocksOutsideTheImageOrClosedPortsSendNothing) {
  // Filling the buffer first shows later that refused builders leave PacketBuf untouched.
  ctx->channels[0].PacketBuf.fill(0xEE);
  // Blocks that start 2 KB before the end of the main image would run past it, so both builders
  // refuse.
  ctx->state.MainFlashStart = kMainImageSize - 0x800;
  EXPECT_FALSE(DownloadMainBlock(ctx->channels, 0, ctx->state, ctx->images, 0));
  EXPECT_FALSE(ProgramMainBlock(*ctx, 0, 0));
  ctx->state.InfoFlashStart = 0xFFFFFFF0;
  EXPECT_FALSE(ProgramInfoBlock(ctx->channels, 0, ctx->state, ctx->images));
  EXPECT_FALSE(DownloadDataBlock(ctx->channels, 0, ctx->state, ctx->images));
  EXPECT_FALSE(ProgramBslBlock(ctx->channels, 0, ctx->state, ctx->images, 0xFFFF));
  EXPECT_TRUE(Port(0).TakeSent().empty());
  // A refused packet leaves the buffer as it was.
  EXPECT_TRUE(std::all_of(ctx->channels[0].PacketBuf.begin(), ctx->channels[0].PacketBuf.end(),
                          [](uint8_t b) { return b == 0xEE; }));

  // With the port closed, these builders return false and send nothing.
  Port(7).Close();
  EXPECT_FALSE(ChipCommand(*ctx, 7, ChipOperation::Erase));
  EXPECT_FALSE(DssmCommand(ctx->channels, 7, ctx->state, ctx->random, DssmOperation::MassErase));
  EXPECT_FALSE(DownloadPackage(*ctx, 7, 1));
  EXPECT_TRUE(Port(7).TakeSent().empty());

  // Channels -1 and kChannelCount are both outside the valid range.
  for (int channel : {-1, kChannelCount}) {
    EXPECT_FALSE(ChipCommand(*ctx, channel, ChipOperation::Erase));
    EXPECT_FALSE(ProgramMainBlock(*ctx, channel, 0));
    EXPECT_FALSE(DownloadPackage(*ctx, channel, 0));
    EXPECT_FALSE(DssmCommand(ctx->channels, channel, ctx->state, ctx->random, DssmOperation::FactoryReset));
    EXPECT_FALSE(ReadAtAddress(ctx->channels, channel, ctx->state, ctx->random, 0, 16));
  }
}

// Whatever a builder queues is exactly its packet in PacketBuf, framed: it
// decodes back through the receive path and passes the packet check.
TEST_F(PacketBuilderTest, EveryBuilderFrameDecodesBackToItsPacket) {
  std::vector<uint8_t> firmware(0x10000, 0xC0);  // every data byte needs escaping before masking
  const std::vector<std::pair<std::string, std::function<bool(int)>>> builders = {
      {"ResetProgrammer", [&](int ch) { return ResetProgrammer(ctx->channels, ch); }},
      {"FirmwareFinish", [&](int ch) { return FirmwareFinish(ctx->channels, ch); }},
      {"FirmwareBlock", [&](int ch) { return FirmwareBlock(ctx->channels, ch, ctx->random, 3, firmware); }},
      {"DownloadPackage", [&](int ch) { return DownloadPackage(*ctx, ch, 0xABCD); }},
      {"DownloadMainBlock",
       [&](int ch) { return DownloadMainBlock(ctx->channels, ch, ctx->state, ctx->images, 4); }},
      {"DownloadDataBlock info",
       [&](int ch) { return DownloadDataBlock(ctx->channels, ch, ctx->state, ctx->images); }},
      {"DownloadDataBlock data",
       [&](int ch) { return DownloadDataBlock(ctx->channels, ch, ctx->state, ctx->images, 8); }},
      {"ChipCommand", [&](int ch) { return ChipCommand(*ctx, ch, ChipOperation::Verify); }},
      {"ReadMainBlock", [&](int ch) { return ReadMainBlock(*ctx, ch, 0); }},
      {"ReadBslBlock", [&](int ch) { return ReadBslBlock(*ctx, ch, 0); }},
      {"ProgramMainBlock", [&](int ch) { return ProgramMainBlock(*ctx, ch, 4); }},
      {"ProgramBslBlock",
       [&](int ch) { return ProgramBslBlock(ctx->channels, ch, ctx->state, ctx->images, 0); }},
      {"ProgramInfoBlock",
       [&](int ch) { return ProgramInfoBlock(ctx->channels, ch, ctx->state, ctx->images); }},
      {"ReadAtAddress",
       [&](int ch) { return ReadAtAddress(ctx->channels, ch, ctx->state, ctx->random, 0xC0DBC0DB, 0xDBC0); }},
      {"DssmCommand",
       [&](int ch) {
         return DssmCommand(ctx->channels, ch, ctx->state, ctx->random, DssmOperation::MassErase);
       }},
      {"WriteNonmain", [&](int ch) { return WriteNonmain(*ctx, ch); }},
      {"DownloadDriver", [&](int ch) { return DownloadDriver(ctx->channels, ch, ctx->state, ctx->images); }},
  };
  // Images full of delimiter and escape bytes give the longest frames.
  ctx->images.MainImage.fill(0xC0);
  ctx->images.DataFlashImage.fill(0xDB);
  ctx->images.NonmainImage.fill(0xC0);
  ctx->images.DriverImage.fill(0xDB);
  PutLe16(ctx->images.DriverImage, 48, 0x0000);  // NONMAIN write piece: 0..0x1FF
  PutLe16(ctx->images.DriverImage, 50, 0x0200);
  // Marks a driver image as loaded for WriteNonmain and DownloadDriver.
  ctx->state.DriverLoaded = 1;
  int channel = 0;
  for (const auto& [name, send] : builders) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(send(channel));
    const auto& buffer = ctx->channels[channel].PacketBuf;
    // The whole packet is 8 bytes, plus the little-endian length at bytes 6 and 7, plus 2, and the
    // decoded frame must equal exactly that many buffer bytes.
    const size_t length = 8 + GetLe16(buffer, 6) + 2;
    EXPECT_EQ(SentPacket(channel), std::vector<uint8_t>(buffer.begin(), buffer.begin() + length));
    // Each builder sends on the next channel, wrapping at kChannelCount.
    channel = (channel + 1) % kChannelCount;
  }
}

}  // namespace
}  // namespace quorlin
