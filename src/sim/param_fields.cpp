#include "param_fields.h"

#include "chips/family_rules.h"
#include "link/byte_order.h"

namespace quorlin::sim {

bool ParamFields::IsMspm0() const {
  return IsMspm0Family(FamilyCode);
}

ParamFields ReadParamFields(std::span<const uint8_t> block) {
  ParamFields f;
  f.InfoSegCount = block[2];
  f.FamilyCode = block[4];
  f.ChipVariant = block[5];
  f.OptFlags = block[14];
  f.FlashSizeKB = GetLe16(block, 16);
  f.InfoFlashSize = GetLe16(block, 18);
  f.MainFlashStart = GetLe32(block, 24);
  f.InfoFlashStart = GetLe32(block, 28);
  f.IfaceFlags = block[32];
  f.FuseMode = block[33];
  f.EraseAreas = block[34];
  f.FamilyFlags = block[35];
  f.BslFlashStart = GetLe16(block, 38);
  f.BslFlashEnd = GetLe16(block, 40);
  f.MainFlashEnd = GetLe32(block, 42);
  f.ReadAddress = GetLe32(block, 48);
  f.ReadLength = GetLe16(block, 52);
  return f;
}

}  // namespace quorlin::sim
