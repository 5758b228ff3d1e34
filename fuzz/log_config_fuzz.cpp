// The log configuration's text: every mode index it sets stays in its group,
// a file name other than the default comes from the input, and what the
// controls then write reads back to the same text.
#include <string_view>

#include "app/log_config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlin;
  Context& ctx = fuzz::FuzzContext();
  LogCfgForm& f = ctx.controls.LogCfg;
  f = LogCfgForm{};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  ApplyLogConfigText(f, input);
  if (f.RadioGrpCreat.ItemIndex != kLogCreateSystem && f.RadioGrpCreat.ItemIndex != kLogCreateCustomer)
    __builtin_trap();
  if (f.RadioGrpMod.ItemIndex < kLogModeNew || f.RadioGrpMod.ItemIndex > kLogModeAppend) __builtin_trap();
  if (f.EditLogName.Text != LogCfgForm{}.EditLogName.Text && input.find(f.EditLogName.Text) == input.npos)
    __builtin_trap();

  const std::string written = LogConfigText(ctx.controls);
  f = LogCfgForm{};
  ApplyLogConfigText(f, written);
  if (LogConfigText(ctx.controls) != written) __builtin_trap();
  return 0;
}
