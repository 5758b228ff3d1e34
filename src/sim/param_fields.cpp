#include "param_fields.h"

#include "chips/family_rules.h"
#include "wire/byte_order.h"
#include "wire/protocol.h"

namespace quorlin::sim {

bool ParamFields::IsMspm0() const {
  return IsMspm0Family(FamilyCode);
}

uint32_t ParamFields::InfoChangeableLast() const {
  const uint32_t last = InfoFlashStart + InfoBytes() - 1;
  const bool guarded =
      FamilyCode >= kFamilyF2 && (FamilyFlags & kFamilyProtectedInfo) == 0 && InfoBytes() > kProtectedInfoSize;
  return guarded ? last - kProtectedInfoSize : last;
}

ParamFields ReadParamFields(std::span<const uint8_t> block) {
  ParamFields f;
  f.InfoSegCount = block[param_block::kInfoSegCount];
  f.FamilyCode = block[param_block::kFamilyCode];
  f.ChipVariant = block[param_block::kChipVariant];
  f.OptFlags = block[param_block::kOptFlags];
  f.FlashSizeKB = GetLe16(block, param_block::kFlashSizeKB);
  f.InfoFlashSize = GetLe16(block, param_block::kInfoFlashSize);
  f.MainFlashStart = GetLe32(block, param_block::kMainFlashStart);
  f.InfoFlashStart = GetLe32(block, param_block::kInfoFlashStart);
  f.IfaceFlags = block[param_block::kIfaceFlags];
  f.FuseMode = block[param_block::kFuseMode];
  f.EraseAreas = block[param_block::kEraseAreas];
  f.FamilyFlags = block[param_block::kFamilyFlags];
  f.BslFlashStart = GetLe16(block, param_block::kBslFlashStart);
  f.BslFlashEnd = GetLe16(block, param_block::kBslFlashEnd);
  f.MainFlashEnd = GetLe32(block, param_block::kMainFlashEnd);
  f.ReadAddress = GetLe32(block, param_block::kReadAddress);
  f.ReadLength = GetLe16(block, param_block::kReadLength);
  return f;
}

}  // namespace quorlin::sim
