/*
 * Turns the programmer's one-byte result codes into operator texts and ends a channel's chain with
 * its result. There are two tables. The device table maps codes to TextIds, whose language is
 * chosen when the text is wanted. The MSPM0 table holds fixed English texts. Lookup searches
 * either table in order and takes the first match. ReportResult picks the text, records it for the
 * chip, ends the channel, stores the code as LastResultCode, beeps on a good result and posts the
 * text to the channel.
 */
#include "ops/result_texts.h"

#include <algorithm>
#include <array>

#include "link/channels.h"
#include "ops/production_records.h"
#include "ops/step_starters.h"
#include "state/context.h"
#include "state/text_format.h"
#include "wire/framing.h"

namespace quorlin {
namespace {

// A code with a fixed text, which reads the same in any language.
struct CodeText {
  uint8_t Code;
  const char* Text;
};

// A code with a TextId, which TextIn resolves in the language asked for.
struct CodeTextId {
  uint8_t Code;
  TextId Text;
};

// kStatusChipNoResponse and kStatusChipNoResponse2 share one text.
constexpr std::array<CodeTextId, 25> kDeviceResults{{
    {kStatusNotErased, TextId::ResNotErased},
    {kStatusReadProtected, TextId::ResReadProtected},
    {kStatusWriteProtected, TextId::ResWriteProtected},
    {kResultFrameError, TextId::ResFrameError},
    {kResultPacketCheckError, TextId::ResPacketCheckError},
    {kStatusUnknownCommand, TextId::ResUnknownCommand},
    {kStatusFlashError, TextId::ResFlashError},
    {kStatusProgramVerifyError, TextId::ResProgramVerifyError},
    {kResultVerifyMismatch, TextId::ResVerifyMismatch},
    {kStatusWrongChip, TextId::ResWrongChip},
    {kStatusChipMakerMismatch, TextId::ResChipMakerMismatch},
    {kStatusTimeout, TextId::ResTimeout},
    {kStatusCommandFailed, TextId::ResCommandFailed},
    {kStatusProductCodeError, TextId::ResProductCodeError},
    {kStatusChipNoResponse, TextId::ResChipNoResponse},
    {kStatusOptionByteError, TextId::ResOptionByteError},
    {kStatusFlashSizeMismatch, TextId::ResFlashSizeMismatch},
    {kStatusAddressOutOfRange, TextId::ResAddressOutOfRange},
    {kStatusChipTypeMismatch, TextId::ResChipTypeMismatch},
    {kStatusInterfaceNoResponse, TextId::ResInterfaceNoResponse},
    {kStatusFuseIntact, TextId::ResFuseIntact},
    {kStatusFuseBlown, TextId::ResFuseBlown},
    {kStatusChipNoResponse2, TextId::ResChipNoResponse},
    {kStatusChipResponseError, TextId::ResChipResponseError},
    {kStatusUsbError, TextId::ResUsbError},
}};

constexpr std::array<CodeText, 17> kMspm0Results{{
    {kStatusBslDetailedError, "BSL Response - Detailed Error!"},
    {0xC1, "BSL Locked Error!"},
    {0xC2, "BSL Password Error!"},
    {0xC3, "Incorrect password has been sent to unlock bootloader 3 times!"},
    {0xC4, "Unknown Command!"},
    {0xC5, "Invalid memory range!"},
    {0xC6, "Invalid command!"},
    {0xC7, "Factory reset disabled!"},
    {0xC8, "Factory reset password error!"},
    {0xC9, "Read out error!"},
    {0xCA, "Invalid address or length alignment!"},
    {0xCB, "Invalid length for standalone verification!"},
    {0xD1, "BSL ERROR - HEADER INCORRECT!"},
    {0xD2, "BSL ERROR - CHECKSUM INCORRECT!"},
    {0xD3, "BSL ERROR - PACKET SIZE ZERO!"},
    {0xD4, "BSL ERROR - PACKET SIZE TOO BIG!"},
    {0xD5, "BSL ERROR - UNKNOW ERROR!"},
}};

// A linear search that returns the first entry with the code, or nullptr when there is none.
template <typename Entry, size_t N>
const Entry* Lookup(const std::array<Entry, N>& table, uint8_t code) {
  const auto it = std::find_if(table.begin(), table.end(), [code](const Entry& e) { return e.Code == code; });
  return it == table.end() ? nullptr : &*it;
}

std::string DeviceResultText(uint8_t code, bool english) {
  if (const CodeTextId* entry = Lookup(kDeviceResults, code)) return TextIn(english, entry->Text);
  // A code outside the device table still gets a text, built from the ResOtherCode template with
  // the code filled in.
  return Format(TextIn(english, TextId::ResOtherCode), code, code);
}

}  // namespace

std::string ResultText(uint8_t code, bool isMspm0, bool english) {
  // A non-MSPM0 chip always uses the device table. For an MSPM0 chip, codes below
  // kStatusMspm0TableFirst use it too, except kStatusBslDetailedError, which has its own entry in
  // the MSPM0 table.
  if (!isMspm0 || (code < kStatusMspm0TableFirst && code != kStatusBslDetailedError))
    return DeviceResultText(code, english);
  if (const CodeText* entry = Lookup(kMspm0Results, code)) return entry->Text;
  // An MSPM0 code with no table entry is shown as two hex digits, in English whatever language was
  // asked for.
  return Format("Command Execute Error : 0x%.2X.", code);
}

std::string OutcomeText(const Context& ctx, uint8_t code, bool good) {
  return good ? PickText(ctx, TextId::OperationSuccess)
              : ResultText(code, ctx.state.IsMSPM0 != 0, EnglishChosen(ctx));
}

void ReportResult(Context& ctx, uint8_t code, int channel) {
  if (!ValidChannel(channel)) return;
  // Both kResultOk and kResultAcknowledge get the success text and the beep. Only kResultOk ends
  // the chain as not failed: an acknowledge passes true to FinishChannel.
  const bool good = code == kResultOk || code == kResultAcknowledge;
  const std::string text = OutcomeText(ctx, code, good);
  NoteChipResult(ctx.channels, channel, code, text);
  FinishChannel(ctx, channel, code != kResultOk);
  ctx.channels[channel].LastResultCode = code;
  // The beep is optional and is called only when one is set.
  if (good && ctx.beep) ctx.beep();
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, text);
}

}  // namespace quorlin
