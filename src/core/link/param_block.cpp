/*
 * Builds, restores and lists ParamBlock from the single table kParamBlockTable. Each entry binds a
 * ByteField to an AppState member and says where its written value comes from: the member, the
 * image checks, the fixed tag or the random source. WriteParamBlock walks the table in order to
 * fill a zeroed block. RestoreParamBlock walks it to copy marked fields back into AppState, and
 * RestoredParamSettings lists those same fields, so all three follow the table.
 */
#include "link/param_block.h"

#include <algorithm>

#include "link/channel_images.h"
#include "seams/random.h"
#include "state/app_state.h"
#include "wire/byte_fields.h"

namespace quorlin {
namespace {

namespace pb = param_block;

// Where the writer takes a field's value from.
enum class Source { State, Checks, Tag, RandomByte, RandomWordLow, RandomWordHigh };

// Restored marks the entries that RestoreParamBlock copies back and RestoredParamSettings lists.
// Entries made by Setting and ImageCheck keep the default of true.
struct ParamEntry {
  BoundField<AppState> State;  // the AppState member; none for the tag and the random bytes
  Source From = Source::State;
  uint32_t (*FromChecks)(const ImageChecks&) = nullptr;  // the image checks, shared or the channel's
  bool Restored = true;
};

// A setting the block carries and a stored block gives back.
template <auto Member>
constexpr ParamEntry Setting(ByteField field) {
  return {Bind<Member, AppState>(field)};
}

// A memory start or end: written from AppState, restored from the project header instead.
template <auto Member>
constexpr ParamEntry Region(ByteField field) {
  // Restored is false so that RestoreParamBlock leaves these members to the project header.
  return {Bind<Member, AppState>(field), Source::State, nullptr, false};
}

// A check of the images: written from the checks the packet's channel programs,
// restored into AppState.
template <auto Member, auto Check>
constexpr ParamEntry ImageCheck(ByteField field) {
  // The lambda widens the ImageChecks member to 32 bits, and WriteField then writes that value
  // into the entry's field.
  return {Bind<Member, AppState>(field), Source::Checks,
          [](const ImageChecks& checks) { return static_cast<uint32_t>(checks.*Check); }};
}

constexpr ParamEntry Filler(ByteField field, Source from) {
  // Only the field is bound, with no member. From is never State, so ValueOf never reads the
  // member, and Restored false means Set and Get are never called for it.
  return {{field}, from, nullptr, false};
}

// Block order; the random bytes are drawn in this order.
constexpr ParamEntry kParamBlockTable[] = {
    Setting<&AppState::ParamByte0>(pb::kParamByte0),
    Setting<&AppState::ChipFlags>(pb::kChipFlags),
    Setting<&AppState::InfoSegCount>(pb::kInfoSegCount),
    Filler(pb::kTag, Source::Tag),
    Setting<&AppState::FamilyCode>(pb::kFamilyCode),
    Setting<&AppState::ChipVariant>(pb::kChipVariant),
    Filler(pb::kRandomByte, Source::RandomByte),
    Setting<&AppState::AutoDetect>(pb::kAutoDetect),
    Filler(pb::kRandomLow, Source::RandomWordLow),
    Filler(pb::kRandomHigh, Source::RandomWordHigh),
    Setting<&AppState::ChipInDelay>(pb::kChipInDelay),
    Setting<&AppState::ChipOutDelay>(pb::kChipOutDelay),
    Setting<&AppState::OptFlags>(pb::kOptFlags),
    Setting<&AppState::M0SubFamily>(pb::kM0SubFamily),
    Setting<&AppState::FlashSizeKB>(pb::kFlashSizeKB),
    Setting<&AppState::InfoFlashSize>(pb::kInfoFlashSize),
    Setting<&AppState::ParamWord20>(pb::kParamWord20),
    Setting<&AppState::ParamWord22>(pb::kParamWord22),
    Region<&AppState::MainFlashStart>(pb::kMainFlashStart),
    Region<&AppState::InfoFlashStart>(pb::kInfoFlashStart),
    Setting<&AppState::IfaceFlags>(pb::kIfaceFlags),
    Setting<&AppState::FuseMode>(pb::kFuseMode),
    Setting<&AppState::EraseAreas>(pb::kEraseAreas),
    Setting<&AppState::FamilyFlags>(pb::kFamilyFlags),
    Setting<&AppState::EraseCtlWord>(pb::kEraseCtlWord),
    Region<&AppState::BslFlashStart>(pb::kBslFlashStart),
    Region<&AppState::BslFlashEnd>(pb::kBslFlashEnd),
    Setting<&AppState::MainFlashEnd>(pb::kMainFlashEnd),
    Setting<&AppState::PowerOnDelay>(pb::kPowerOnDelay),
    Setting<&AppState::PowerOffDelay>(pb::kPowerOffDelay),
    ImageCheck<&AppState::MainCrc16, &ImageChecks::MainCrc16>(pb::kMainCrc16),
    ImageCheck<&AppState::MainAcc16, &ImageChecks::MainAcc16>(pb::kMainAcc16),
    ImageCheck<&AppState::InfoCrc16, &ImageChecks::InfoCrc16>(pb::kInfoCrc16),
    ImageCheck<&AppState::InfoAcc16, &ImageChecks::InfoAcc16>(pb::kInfoAcc16),
    Setting<&AppState::BslCrc16>(pb::kBslCrc16),
    Setting<&AppState::BslAcc16>(pb::kBslAcc16),
    Setting<&AppState::TckSpeed>(pb::kTckSpeed),
    Setting<&AppState::SbwDelay>(pb::kSbwDelay),
    ImageCheck<&AppState::ImageCrc32, &ImageChecks::ImageCrc32>(pb::kImageCrc32),
    Setting<&AppState::BlankCrc32>(pb::kBlankCrc32),
    ImageCheck<&AppState::NonmainCrc16, &ImageChecks::NonmainCrc16>(pb::kNonmainCrc16),
    ImageCheck<&AppState::NonmainAcc16, &ImageChecks::NonmainAcc16>(pb::kNonmainAcc16),
};

uint32_t ValueOf(const AppState& state, RandomSource& random, const ImageChecks& checks,
                 const ParamEntry& entry) {
  switch (entry.From) {
    case Source::State:
      return entry.State.Get(state);
    case Source::Checks:
      return entry.FromChecks(checks);
    case Source::Tag:
      return kPacketTagValue;
    case Source::RandomByte:
      return random.Byte();
    case Source::RandomWordLow:
      // Each random-word entry draws its own word: the low byte comes from one Word() call and the
      // high byte from the next, not from a single word.
      return static_cast<uint8_t>(random.Word());
    case Source::RandomWordHigh:
      return static_cast<uint8_t>(random.Word() >> 8);
  }
  // This is reached only for a From value outside the enumerators.
  return 0;
}

void WriteParamBlock(const AppState& state, RandomSource& random, const ImageChecks& checks,
                     std::span<uint8_t, kParamBlockSize> out) {
  // The block is zero-filled first, so any bytes no table field covers stay 0.
  std::fill(out.begin(), out.end(), uint8_t{0});
  for (const ParamEntry& entry : kParamBlockTable)
    WriteField(out, entry.State.Field, ValueOf(state, random, checks, entry));
}

}  // namespace

void BuildParamBlock(const AppState& state, RandomSource& random, std::span<uint8_t, kParamBlockSize> out) {
  // This overload uses the shared checks and the one below uses the channel's checks; the rest of
  // the block is built the same way.
  WriteParamBlock(state, random, SharedImageChecks(state), out);
}

void BuildParamBlock(const ChannelTable& channels, int channel, const AppState& state, RandomSource& random,
                     std::span<uint8_t, kParamBlockSize> out) {
  WriteParamBlock(state, random, ChannelImageChecks(channels, channel, state), out);
}

void RestoreParamBlock(std::span<const uint8_t, kParamBlockSize> block, AppState& s) {
  // Filler and Region entries are skipped. ImageCheck entries are restored into their AppState
  // members, even though they were written from the checks.
  for (const ParamEntry& entry : kParamBlockTable)
    if (entry.Restored) entry.State.Set(s, ReadField(block, entry.State.Field));
}

std::vector<std::pair<std::string, int64_t>> RestoredParamSettings(const AppState& s) {
  std::vector<std::pair<std::string, int64_t>> settings;
  for (const ParamEntry& entry : kParamBlockTable)
    if (entry.Restored) settings.emplace_back(entry.State.Field.Name, entry.State.Get(s));
  return settings;
}

}  // namespace quorlin
