/*
 * Decodes an operation parameter block into ParamFields through a table that binds each field to
 * its place in the block. It also derives how far erasing and programming may reach into
 * information memory.
 */
#include "param_fields.h"

#include "chips/family_rules.h"
#include "wire/byte_fields.h"
#include "wire/protocol.h"

namespace quorlin::sim {

bool ParamFields::IsMspm0() const {
  return IsMspm0Family(FamilyCode);
}

// Example: with InfoFlashStart S and InfoBytes B, the last byte is S+B-1. On a family at or above
// kFamilyF2 without kFamilyProtectedInfo, and with B larger than kProtectedInfoSize, the top
// kProtectedInfoSize bytes are held back. With B zero the subtraction wraps, so callers check
// InfoSegCount first.
uint32_t ParamFields::InfoChangeableLast() const {
  const uint32_t last = InfoFlashStart + InfoBytes() - 1;
  const bool guarded =
      FamilyCode >= kFamilyF2 && (FamilyFlags & kFamilyProtectedInfo) == 0 && InfoBytes() > kProtectedInfoSize;
  return guarded ? last - kProtectedInfoSize : last;
}

namespace {

namespace pb = param_block;

// The fields of the block the device acts on.
constexpr BoundField<ParamFields> kReadTable[] = {
    Bind<&ParamFields::InfoSegCount>(pb::kInfoSegCount),
    Bind<&ParamFields::FamilyCode>(pb::kFamilyCode),
    Bind<&ParamFields::ChipVariant>(pb::kChipVariant),
    Bind<&ParamFields::OptFlags>(pb::kOptFlags),
    Bind<&ParamFields::FlashSizeKB>(pb::kFlashSizeKB),
    Bind<&ParamFields::InfoFlashSize>(pb::kInfoFlashSize),
    Bind<&ParamFields::MainFlashStart>(pb::kMainFlashStart),
    Bind<&ParamFields::InfoFlashStart>(pb::kInfoFlashStart),
    Bind<&ParamFields::IfaceFlags>(pb::kIfaceFlags),
    Bind<&ParamFields::FuseMode>(pb::kFuseMode),
    Bind<&ParamFields::EraseAreas>(pb::kEraseAreas),
    Bind<&ParamFields::FamilyFlags>(pb::kFamilyFlags),
    Bind<&ParamFields::BslFlashStart>(pb::kBslFlashStart),
    Bind<&ParamFields::BslFlashEnd>(pb::kBslFlashEnd),
    Bind<&ParamFields::MainFlashEnd>(pb::kMainFlashEnd),
    Bind<&ParamFields::ReadAddress>(pb::kReadAddress),
    Bind<&ParamFields::ReadLength>(pb::kReadLength),
};

}  // namespace

// Any field the table does not name keeps its zero default.
ParamFields ReadParamFields(std::span<const uint8_t> block) {
  ParamFields f;
  ReadFields(block, kReadTable, f);
  return f;
}

}  // namespace quorlin::sim
