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

struct CodeText {
  uint8_t Code;
  const char* Text;
};

constexpr std::array<CodeText, 25> kDeviceResults{{
    {kStatusNotErased, "芯片未擦除！"},
    {kStatusReadProtected, "芯片已被读保护！"},
    {kStatusWriteProtected, "芯片已被写保护！"},
    {kResultFrameError, "数据包错误！"},
    {kResultPacketCheckError, "数据包校验错误！"},
    {kStatusUnknownCommand, "命令不正确或不认识!"},
    {kStatusFlashError, "Flash Memory错误！"},
    {kStatusProgramVerifyError, "数据编程校验错误!"},
    {kResultVerifyMismatch, "芯片校验和不正确！"},
    {kStatusWrongChip, "芯片型号错误或不存在!"},
    {kStatusChipMakerMismatch, "芯片型号与厂家不匹配!"},
    {kStatusTimeout, "命令执行超时!"},
    {kStatusCommandFailed, "命令执行错误!"},
    {kStatusProductCodeError, "写产品代码数据错误"},
    {kStatusChipNoResponse, "芯片错误: 无响应!"},
    {kStatusOptionByteError, "写Option Byte出错！"},
    {kStatusFlashSizeMismatch, "Flash的大小与芯片不匹配"},
    {kStatusAddressOutOfRange, "地址空间超出芯片范围！"},
    {kStatusChipTypeMismatch, "芯片类型不匹配或没有连接"},
    {kStatusInterfaceNoResponse, "编程接口错误：无响应!"},
    {kStatusFuseIntact, "芯片FUSE未被吹断！"},
    {kStatusFuseBlown, "芯片FUSE已吹，被保护！"},
    {kStatusChipNoResponse2, "芯片错误: 无响应!"},
    {kStatusChipResponseError, "芯片响应错误！"},
    {kStatusUsbError, "USB设备通讯错误！"},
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

template <size_t N>
const char* Lookup(const std::array<CodeText, N>& table, uint8_t code) {
  const auto it =
      std::find_if(table.begin(), table.end(), [code](const CodeText& e) { return e.Code == code; });
  return it == table.end() ? nullptr : it->Text;
}

std::string DeviceResultText(uint8_t code) {
  if (const char* text = Lookup(kDeviceResults, code)) return text;
  return Format("操作失败！错误代码: 0%d/0x%.2X", code, code);
}

}  // namespace

std::string ResultText(uint8_t code, bool isMspm0) {
  if (!isMspm0 || (code < kStatusMspm0TableFirst && code != kStatusBslDetailedError))
    return DeviceResultText(code);
  if (const char* text = Lookup(kMspm0Results, code)) return text;
  return Format("Command Execute Error : 0x%.2X.", code);
}

void ReportResult(Context& ctx, uint8_t code, int channel) {
  if (!ValidChannel(channel)) return;
  const bool good = code == kResultOk || code == kResultAcknowledge;
  const std::string text = good ? "操作成功！" : ResultText(code, ctx.state.IsMSPM0 != 0);
  NoteChipResult(ctx, channel, code, text);
  FinishChannel(ctx, channel, code != kResultOk);
  ctx.channels[channel].LastResultCode = code;
  if (good && ctx.beep) ctx.beep();
  PostChannelMessage(ctx, channel, text);
}

}  // namespace quorlin
