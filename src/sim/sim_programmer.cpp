/*
 * Simulates one programmer's side of the wire. Receive gathers bytes into frames, and HandleFrame
 * answers the identity request or decodes a packet. HandlePacket checks the packet's CRC and
 * length and the parameter block size, then applies injected step failures, the awaiting-firmware
 * gate and the chip's type and protection refusals. After that it dispatches through
 * kCommandTable, with chip commands going on through kSelectorTable. lastParams_ keeps the
 * parameter block of the last chip operation that carried one, for commands that carry none. Every
 * answer is built in reply_ and leaves through SendReply, where the bad-check and torn-frame
 * faults are applied.
 */
#include "sim_programmer.h"

#include <algorithm>
#include <cstring>

#include "chips/family_rules.h"
#include "image/checksums.h"
#include "image/lock_facts.h"
#include "link/command_packets.h"
#include "link/dssm_commands.h"
#include "wire/byte_order.h"
#include "wire/checks.h"
#include "wire/framing.h"
#include "wire/protocol.h"

namespace quorlin::sim {
namespace {

// A status reply is a header plus the status payload. Decoded frames shorter than this cannot hold
// a command and get a frame error.
constexpr size_t kStatusPacketSize = kPacketHeaderSize + kStatusReplyMaxLength;
// The longest data reply: one image block.
constexpr size_t kMaxDataReply = kImageBlockSize;
// Where an MSPM0 shows its data flash to a read at an address.
constexpr uint32_t kMspm0DataFlashAddress = 0x41D00000;

uint16_t PayloadLength(std::span<const uint8_t> packet) {
  return GetLe16(packet, header::kLength);
}

std::span<const uint8_t> Payload(std::span<const uint8_t> packet) {
  return packet.subspan(header::kPayload, PayloadLength(packet));
}

uint16_t Parameter(std::span<const uint8_t> packet) {
  return GetLe16(packet, header::kParameter);
}

// Commands whose payload opens with a parameter block.
bool CarriesParamBlock(std::span<const uint8_t> packet) {
  // These three commands always open with a parameter block. The BSL program command and the
  // download and firmware commands never do.
  const uint8_t code = packet[0];
  if (code == kCmdProgramMainBlock || code == kCmdReadMainBlock || code == kCmdReadBslBlock) return true;
  if (code != kCmdChipCommand) return false;
  // The information write of an MSP430 carries image bytes only.
  return Parameter(packet) != kSelectorWriteConfig || PayloadLength(packet) != kImageBlockSize;
}

// Commands that reach the chip, and so must pass ChipRefusal first.
bool IsChipOperation(uint8_t code) {
  return code == kCmdChipCommand || code == kCmdProgramMainBlock || code == kCmdProgramBslBlock ||
         code == kCmdReadMainBlock || code == kCmdReadBslBlock;
}

}  // namespace

// Adding a command is adding its row.
const Programmer::CommandEntry Programmer::kCommandTable[] = {
    {kCmdResetProgrammer, &Programmer::AnswerReset},
    {kCmdChipCommand, &Programmer::AnswerChipCommand},
    {kCmdProgramMainBlock, &Programmer::AnswerProgramMain},
    {kCmdProgramBslBlock, &Programmer::AnswerProgramBsl},
    {kCmdReadMainBlock, &Programmer::AnswerReadMain},
    {kCmdReadBslBlock, &Programmer::AnswerReadBsl},
    {kCmdDownloadPackage, &Programmer::AnswerDownloadPackage},
    {kCmdDownloadMainBlock, &Programmer::AnswerDownloadMain},
    {kCmdDownloadDataBlock, &Programmer::AnswerDownloadData},
    {kCmdDownloadDriver, &Programmer::AnswerDownloadDriver},
    {kCmdFirmwareBlock, &Programmer::AnswerFirmwareBlock},
    {kCmdFirmwareFinish, &Programmer::AnswerFirmwareFinish},
};

// An unlisted selector is answered as an unknown command. Both DSSM selectors share ChipDssm,
// which tells them apart by the parameter field.
const Programmer::SelectorEntry Programmer::kSelectorTable[] = {
    {kSelectorErase, &Programmer::ChipErase},
    {kSelectorBlankCheck, &Programmer::ChipBlankCheck},
    {kSelectorVerify, &Programmer::ChipVerify},
    {kSelectorWriteLockBits, &Programmer::ChipLockBits},
    {kSelectorReadConfig, &Programmer::ChipReadConfig},
    {kSelectorWriteConfig, &Programmer::ChipWriteConfig},
    {kSelectorReadAddress, &Programmer::ChipReadAddress},
    {kSelectorDssmMassErase, &Programmer::ChipDssm},
    {kSelectorDssmFactoryReset, &Programmer::ChipDssm},
};

Programmer::Programmer(std::string modelText) {
  SetModelText(std::move(modelText));
}

// Text is cut to the identity field's limit. normalModelText_ keeps the last text that was not the
// awaiting-firmware model, and AnswerFirmwareFinish switches back to it.
void Programmer::SetModelText(std::string text) {
  if (text.size() > kMaxModelTextLength) text.resize(kMaxModelTextLength);
  modelText_ = std::move(text);
  if (!AwaitingFirmware()) normalModelText_ = modelText_;
}

bool Programmer::AwaitingFirmware() const {
  return modelText_.starts_with(kAwaitingFirmwareModel);
}

void Programmer::Receive(std::span<const uint8_t> bytes) {
  while (!bytes.empty() && !vanished_) {
    // A stream that never closes a frame is noise: start again.
    if (rxCount_ == rx_.size()) rxCount_ = 0;
    const size_t take = std::min(rx_.size() - rxCount_, bytes.size());
    std::memcpy(rx_.data() + rxCount_, bytes.data(), take);
    rxCount_ += take;
    bytes = bytes.subspan(take);
    // DrainStream hands each complete frame to HandleFrame and returns how many unconsumed bytes
    // remain in rx_. The loop stops once the programmer vanishes, even partway through the input.
    rxCount_ = DrainStream(rx_, rxCount_, frame_, [this](std::span<const uint8_t> raw) { HandleFrame(raw); });
  }
}

void Programmer::HandleFrame(std::span<const uint8_t> rawFrame) {
  if (vanished_) return;
  // Every frame counts here, including those a fault then swallows.
  ++heard_;
  if (FaultActive()) {
    if (faults_.Kind == Fault::Silent) return;
    if (faults_.Kind == Fault::Vanish) {
      Vanish();
      return;
    }
  }
  // The identity request is recognised on its raw bytes, before any decoding.
  if (std::ranges::equal(rawFrame, std::span(kIdentifyFrame).first(kIdentifyRawFrameSize))) {
    AnswerIdentity();
    return;
  }
  const DecodeResult decoded = DecodeFrame(rawFrame, packet_);
  if (decoded.Result != kResultOk || decoded.Length < kStatusPacketSize) {
    // Too short to name a command: answer a packet error under no code.
    std::fill_n(packet_.begin(), kPacketHeaderSize, 0);
    // The header is zeroed, so the error reply echoes no command code.
    ReplyStatus(std::span<const uint8_t>(packet_.data(), kPacketHeaderSize), kResultFrameError);
    return;
  }
  HandlePacket(std::span<const uint8_t>(packet_.data(), decoded.Length));
}

void Programmer::HandlePacket(std::span<const uint8_t> packet) {
  const uint16_t check = GetLe16(packet, packet.size() - 2);
  // The CRC covers bytes 0 through size-3, everything before the trailing two-byte check.
  if (Crc16(packet, 0, static_cast<uint32_t>(packet.size() - 3)) != check) {
    ReplyStatus(packet, kResultPacketCheckError);
    return;
  }
  // Past this point the packet excludes its check, so the length field must match the payload
  // exactly.
  packet = packet.first(packet.size() - 2);
  if (PayloadLength(packet) != packet.size() - kPacketHeaderSize) {
    ReplyStatus(packet, kResultFrameError);
    return;
  }
  if (CarriesParamBlock(packet) && PayloadLength(packet) < kParamBlockSize) {
    ReplyStatus(packet, kResultFrameError);
    return;
  }
  // Injected failures take priority over everything except malformed packets, including the
  // firmware gate and chip refusals.
  if (const auto step = StepOfPacket(packet)) {
    for (const StepFailure& failure : faults_.Failures) {
      if (failure.Step == *step) {
        ReplyStatus(packet, failure.Status);
        return;
      }
    }
  }
  // While awaiting firmware, only the firmware commands are carried out. Even an identity request
  // still answers, because HandleFrame handles it first.
  if (AwaitingFirmware() && packet[0] != kCmdFirmwareBlock && packet[0] != kCmdFirmwareFinish) {
    ReplyStatus(packet, kStatusUnknownCommand);
    return;
  }
  if (IsChipOperation(packet[0])) {
    // A read-protected MSPM0 still accepts the DSSM selectors, which is how mass erase or factory
    // reset can lift protection.
    const bool dssm = StepOfPacket(packet) == SimStep::Dssm;
    if (const auto refusal = ChipRefusal(packet, dssm)) {
      ReplyStatus(packet, *refusal);
      return;
    }
    // The block is kept only after the chip accepted the command, so a refused command leaves the
    // previous layout in place.
    if (CarriesParamBlock(packet)) lastParams_ = ReadParamFields(Payload(packet));
  }
  for (const CommandEntry& entry : kCommandTable) {
    if (entry.Code == packet[0]) {
      (this->*entry.Handle)(packet);
      return;
    }
  }
  ReplyStatus(packet, kStatusUnknownCommand);
}

// A configured chip type must match both the family code and the variant in the header. With no
// type, any chip the PC names is accepted and only protection decides.
std::optional<uint8_t> Programmer::ChipRefusal(std::span<const uint8_t> packet, bool dssm) const {
  const uint8_t family = packet[header::kFamilyCode];
  const uint8_t variant = packet[header::kChipVariant];
  if (const auto& type = chip_.Type()) {
    if (type->Map.FamilyCode != family) return kStatusChipTypeMismatch;
    if (type->Map.ChipVariant != variant) return kStatusWrongChip;
  }
  switch (chip_.GetProtection()) {
    case Protection::None:
      return std::nullopt;
    case Protection::ReadProtected:
      return dssm ? std::nullopt : std::optional<uint8_t>(kStatusReadProtected);
    case Protection::FuseBlown:
      return kStatusFuseBlown;
  }
  return std::nullopt;
}

// The layout falls back in order: the last parameter block, then the downloaded standalone
// package, then the socket's chip type.
std::optional<ParamFields> Programmer::Layout() const {
  if (lastParams_) return lastParams_;
  if (standalone_.HasPackage()) return standalone_.Settings().Params;
  if (chip_.Type()) return chip_.Type()->Map;
  return std::nullopt;
}

void Programmer::AnswerIdentity() {
  const size_t n = modelText_.size();
  // The header is zeroed up to the text, and the signature then overwrites its start. The length
  // field counts the text but is at least 1. The text is followed by a terminating zero, so the
  // reply has n+1 bytes after the offset.
  std::fill_n(reply_.begin(), kIdentityTextOffset, 0);
  std::copy(kIdentitySignature.begin(), kIdentitySignature.end(), reply_.begin());
  PutLe16(reply_, header::kLength, static_cast<uint16_t>(std::max<size_t>(n, 1)));
  std::memcpy(&reply_[kIdentityTextOffset], modelText_.data(), n);
  reply_[kIdentityTextOffset + n] = 0;
  SendReply(kIdentityTextOffset + n + 1);
}

void Programmer::AnswerReset(std::span<const uint8_t> packet) {
  ReplyStatus(packet, kResultAcknowledge);
  // The acknowledge goes out first, then the standalone runner starts over.
  standalone_.Restart();
}

void Programmer::AnswerChipCommand(std::span<const uint8_t> packet) {
  const uint16_t selector = Parameter(packet);
  for (const SelectorEntry& entry : kSelectorTable) {
    if (entry.Selector == selector) {
      // A command carrying a parameter block must use it. The MSP430 information write carries
      // none and takes the fallback layout instead.
      const auto layout = CarriesParamBlock(packet) ? lastParams_ : Layout();
      if (!layout) {
        ReplyStatus(packet, kStatusCommandFailed);
        return;
      }
      (this->*entry.Handle)(packet, *layout);
      return;
    }
  }
  ReplyStatus(packet, kStatusUnknownCommand);
}

void Programmer::ChipErase(std::span<const uint8_t> packet, const ParamFields& p) {
  chip_.Erase(p);
  ReplyStatus(packet, kResultAcknowledge);
}

void Programmer::ChipBlankCheck(std::span<const uint8_t> packet, const ParamFields& p) {
  ReplyStatus(packet, chip_.IsBlank(p) ? kResultAcknowledge : kStatusNotBlank);
}

void Programmer::ChipVerify(std::span<const uint8_t> packet, const ParamFields& p) {
  // Out of range when the main flash start and end leave no byte inside the image.
  const auto range = ClipRange(p.MainFlashStart, p.MainFlashEnd, kMainImageSize);
  if (!range) {
    ReplyStatus(packet, kStatusAddressOutOfRange);
    return;
  }
  const std::span<const uint8_t> main = chip_.Main();
  const auto sum = static_cast<uint16_t>(AccSum(main, range->first, range->second));
  const uint16_t crc = Crc16(main, range->first, range->second);
  // The checks sit at fixed packet offsets; the payload starts at header::kPayload.
  std::array<uint8_t, verify_reply::kMspm0Check16 + 2 - header::kPayload> checks{};
  const auto put = [&](size_t packetOffset, uint16_t value) {
    PutLe16(checks, packetOffset - header::kPayload, value);
  };
  // There are three reply layouts. MSP430 puts the sum and CRC-16 at kSum16 and kCheck16. MSPM0
  // over JTAG puts the sum at kSum16 and the CRC-16 at kMspm0Check16. Any other MSPM0 interface
  // gets the TI CRC-32, split into high and low words. Offsets left unused stay zero.
  if (!p.IsMspm0()) {
    put(verify_reply::kSum16, sum);
    put(verify_reply::kCheck16, crc);
  } else if ((p.IfaceFlags & kIfaceMask) == kIfaceJtag) {
    put(verify_reply::kSum16, sum);
    put(verify_reply::kMspm0Check16, crc);
  } else {
    const uint32_t crc32 = Crc32Ti(main, range->first, range->second);
    put(verify_reply::kCrc32High, static_cast<uint16_t>(crc32 >> 16));
    put(verify_reply::kCrc32Low, static_cast<uint16_t>(crc32));
  }
  ReplyData(packet, checks);
}

void Programmer::ChipLockBits(std::span<const uint8_t> packet, const ParamFields& p) {
  if (p.IsMspm0()) {
    ReplyStatus(packet, kStatusUnknownCommand);
    return;
  }
  // The fuse is blown when the block asks for it or when main memory carries the key-lock
  // signature. Otherwise the reply is that the fuse is intact. On success the reply is the
  // fuse-blown status itself.
  if (p.FuseMode != kOptionOn && !HasKeyLockSignature(chip_.Main())) {
    ReplyStatus(packet, kStatusFuseIntact);
    return;
  }
  chip_.SetProtection(Protection::FuseBlown);
  ReplyStatus(packet, kStatusFuseBlown);
}

void Programmer::ChipReadConfig(std::span<const uint8_t> packet, const ParamFields& p) {
  // At most one data reply is returned. On MSPM0 the read starts at NONMAIN offset 0. On MSP430 it
  // starts at the information address in main memory and is refused unless all n bytes fit.
  const size_t n = std::min<size_t>(p.InfoBytes(), kMaxDataReply);
  if (n == 0) {
    ReplyStatus(packet, kStatusAddressOutOfRange);
    return;
  }
  if (p.IsMspm0()) {
    ReplyData(packet, chip_.Nonmain().first(n));
    return;
  }
  const auto range =
      ClipRange(p.InfoFlashStart, static_cast<uint32_t>(p.InfoFlashStart + n - 1), kMainImageSize);
  if (!range || range->second - range->first + 1 != n) {
    ReplyStatus(packet, kStatusAddressOutOfRange);
    return;
  }
  ReplyData(packet, chip_.Main().subspan(range->first, n));
}

void Programmer::ChipWriteConfig(std::span<const uint8_t> packet, const ParamFields& p) {
  const auto payload = Payload(packet);
  if (p.IsMspm0()) {
    if (payload.size() < kParamBlockSize + kNonmainWriteDataSize) {
      ReplyStatus(packet, kResultFrameError);
      return;
    }
    // If the block gives no information size, the full NONMAIN write size is used. Either way n is
    // capped at that size, and NONMAIN is rewritten as a whole.
    const size_t n =
        std::min<size_t>(p.InfoBytes() == 0 ? kNonmainWriteDataSize : p.InfoBytes(), kNonmainWriteDataSize);
    chip_.WriteNonmain(payload.subspan(kParamBlockSize, n));
    ReplyStatus(packet, kResultAcknowledge);
    return;
  }
  // The information memory itself, from the start of its first row.
  const uint32_t at = p.InfoFlashStart - p.InfoFlashStart % kImageRowSize;
  // Rows are written whole from the row start, but ProgramMain keeps only bytes in
  // [InfoFlashStart, InfoChangeableLast]. An information size of 0 acknowledges without writing.
  const uint32_t last = p.InfoChangeableLast();
  const bool good = p.InfoBytes() == 0 || chip_.ProgramMain(at, payload, p.InfoFlashStart, last);
  ReplyStatus(packet, good ? kResultAcknowledge : kStatusProgramVerifyError);
}

void Programmer::ChipReadAddress(std::span<const uint8_t> packet, const ParamFields& p) {
  // Whole rows, at least one.
  const size_t n =
      std::clamp<size_t>((size_t{p.ReadLength} + kImageRowSize - 1) / kImageRowSize * kImageRowSize,
                         kImageRowSize, kMaxDataReply);
  std::span<const uint8_t> memory = chip_.Main();
  // 64-bit, so that at + n cannot wrap. On MSPM0, addresses from InfoFlashStart up to the data
  // flash address read NONMAIN, higher ones read data flash, and lower ones index main memory
  // directly.
  uint64_t at = p.ReadAddress;
  if (p.IsMspm0() && at >= p.InfoFlashStart && at < kMspm0DataFlashAddress) {
    memory = chip_.Nonmain();
    at -= p.InfoFlashStart;
  } else if (p.IsMspm0() && at >= kMspm0DataFlashAddress) {
    memory = chip_.DataFlash();
    at -= kMspm0DataFlashAddress;
  }
  if (at + n > memory.size()) {
    ReplyStatus(packet, kStatusAddressOutOfRange);
    return;
  }
  ReplyData(packet, memory.subspan(static_cast<size_t>(at), n));
}

void Programmer::ChipDssm(std::span<const uint8_t> packet, const ParamFields& p) {
  const auto payload = Payload(packet);
  if (!p.IsMspm0()) {
    ReplyStatus(packet, kStatusUnknownCommand);
    return;
  }
  // The programmer runs the step table it is given: anything else would not
  // reach the debug port.
  if (payload.size() < kParamBlockSize + kDssmStepTableSize ||
      !std::equal(kDssmStepTable.begin(), kDssmStepTable.end(), payload.begin() + kParamBlockSize)) {
    ReplyStatus(packet, kStatusCommandFailed);
    return;
  }
  if (Parameter(packet) == kSelectorDssmFactoryReset)
    chip_.FactoryReset();
  else
    chip_.MassErase();
  ReplyStatus(packet, kResultAcknowledge);
}

void Programmer::AnswerProgramMain(std::span<const uint8_t> packet) {
  const auto payload = Payload(packet);
  if (payload.size() < kProgramMainPayloadSize) {
    ReplyStatus(packet, kResultFrameError);
    return;
  }
  // This is always set here: the command carries a parameter block, and HandlePacket stored it
  // after checking its size.
  const ParamFields& p = *lastParams_;
  // The block index counts in kBlockIndexBytes from the row-aligned main start, so parameter 3
  // addresses aligned start + 3 x kBlockIndexBytes. The 64-bit sum cannot wrap.
  const uint64_t at = uint64_t{p.MainFlashStart} - p.MainFlashStart % kImageRowSize +
                      uint64_t{kBlockIndexBytes} * Parameter(packet);
  if (at > p.MainFlashEnd || at >= kMainImageSize) {
    ReplyStatus(packet, kStatusAddressOutOfRange);
    return;
  }
  // The image block follows the parameter block. ProgramMain drops bytes outside [MainFlashStart,
  // MainFlashEnd], so partial first and last rows work.
  const bool good =
      chip_.ProgramMain(static_cast<uint32_t>(at), payload.subspan(kParamBlockSize, kImageBlockSize),
                        p.MainFlashStart, p.MainFlashEnd);
  ReplyStatus(packet, good ? kResultAcknowledge : kStatusProgramVerifyError);
}

void Programmer::AnswerProgramBsl(std::span<const uint8_t> packet) {
  const auto payload = Payload(packet);
  const auto layout = Layout();
  // With no parameter block, the BSL bounds come from Layout(). If there is no layout at all, the
  // command fails instead of reporting a frame error.
  if (payload.size() < kImageBlockSize || !layout) {
    ReplyStatus(packet, layout ? kResultFrameError : kStatusCommandFailed);
    return;
  }
  const uint32_t at = kBslImageBase + kBlockIndexBytes * Parameter(packet);
  const bool good =
      chip_.ProgramMain(at, payload.first(kImageBlockSize), layout->BslFlashStart, layout->BslFlashEnd);
  ReplyStatus(packet, good ? kResultAcknowledge : kStatusProgramVerifyError);
}

void Programmer::AnswerReadMain(std::span<const uint8_t> packet) {
  const ParamFields& p = *lastParams_;
  const uint64_t at = uint64_t{p.MainFlashStart} - p.MainFlashStart % kImageRowSize +
                      uint64_t{kBlockIndexBytes} * Parameter(packet);
  // Refused if the whole block would run past the main image. A partial read is never returned.
  if (at + kImageBlockSize > kMainImageSize) {
    ReplyStatus(packet, kStatusAddressOutOfRange);
    return;
  }
  ReplyData(packet, chip_.Main().subspan(static_cast<size_t>(at), kImageBlockSize));
}

void Programmer::AnswerReadBsl(std::span<const uint8_t> packet) {
  const ParamFields& p = *lastParams_;
  // The parameter is ignored: the reply covers every BSL row from the row-aligned start, and must
  // fit one data reply.
  const uint32_t first = p.BslFlashStart - p.BslFlashStart % kImageRowSize;
  const size_t rows =
      p.BslFlashEnd >= p.BslFlashStart ? (p.BslFlashEnd - p.BslFlashStart) / kImageRowSize + 1 : 0;
  const size_t n = rows * kImageRowSize;
  if (n == 0 || n > kMaxDataReply || first + n > kMainImageSize) {
    ReplyStatus(packet, kStatusAddressOutOfRange);
    return;
  }
  ReplyData(packet, chip_.Main().subspan(first, n));
}

void Programmer::AnswerDownloadPackage(std::span<const uint8_t> packet) {
  // The download commands hand their parameter and payload to the standalone runner and answer
  // with whatever status it returns.
  ReplyStatus(packet, standalone_.TakePackage(Payload(packet), Parameter(packet)));
}

void Programmer::AnswerDownloadMain(std::span<const uint8_t> packet) {
  ReplyStatus(packet, standalone_.TakeMainBlock(Parameter(packet), Payload(packet)));
}

void Programmer::AnswerDownloadData(std::span<const uint8_t> packet) {
  const bool mspm0 = IsMspm0Family(packet[header::kFamilyCode]);
  ReplyStatus(packet, standalone_.TakeDataBlock(mspm0, Parameter(packet), Payload(packet)));
}

void Programmer::AnswerDownloadDriver(std::span<const uint8_t> packet) {
  ReplyStatus(packet, standalone_.TakeDriver(Parameter(packet), Payload(packet)));
}

void Programmer::AnswerFirmwareBlock(std::span<const uint8_t> packet) {
  const auto payload = Payload(packet);
  if (payload.size() < kFirmwarePayloadSize) {
    ReplyStatus(packet, kResultFrameError);
    return;
  }
  // Header byte 1 is 4 x the block number; bytes 2-3 the block's key.
  const uint8_t keyLow = packet[header::kParameter + 1];
  const uint8_t keyHigh = packet[header::kParameter + 2];
  // The block number is the parameter byte divided by 4, and each block fills kFirmwareDataSize
  // bytes of firmware_ starting at blockNumber x kFirmwareDataSize. Each data byte is the XOR of a
  // payload byte and the byte kFirmwareDataSize later, then XORed with keyLow or keyHigh by
  // position.
  const size_t blockNumber = packet[header::kParameter] / 4u;
  const size_t first = static_cast<uint16_t>(blockNumber * kFirmwareDataSize);
  for (size_t i = 0; i < kFirmwareDataSize; i += 4) {
    const auto data = [&](size_t k) {
      return static_cast<uint8_t>(payload[i + k] ^ payload[i + k + kFirmwareDataSize]);
    };
    firmware_[first + i] = data(0) ^ keyLow;
    firmware_[first + i + 1] = data(1) ^ keyHigh;
    firmware_[first + i + 2] = data(2) ^ keyLow;
  }
  ++firmwareBlocks_;
  ReplyStatus(packet, kResultAcknowledge);
}

void Programmer::AnswerFirmwareFinish(std::span<const uint8_t> packet) {
  // At least one block must have arrived. The acknowledge is sent before the model text changes,
  // so only the next identity request shows the normal text.
  if (firmwareBlocks_ == 0) {
    ReplyStatus(packet, kStatusCommandFailed);
    return;
  }
  ReplyStatus(packet, kResultAcknowledge);
  // Restarts with the new firmware.
  modelText_ = normalModelText_;
}

bool Programmer::RunStandaloneChip() {
  if (vanished_) return false;
  // Progress reports from the run go out as unsolicited progress frames. Nothing runs once the
  // programmer has vanished.
  return standalone_.RunNext(chip_, [this](uint8_t phase, uint8_t result, uint16_t progress, uint16_t total) {
    SendProgress(phase, result, progress, total);
  });
}

void Programmer::ReplyStatus(std::span<const uint8_t> request, uint8_t status) {
  // The reply echoes the request's header up to its length field, so code, parameter and chip
  // bytes come back unchanged.
  std::copy_n(request.begin(), header::kLength, reply_.begin());
  PutLe16(reply_, header::kLength, kStatusReplyMaxLength);
  reply_[header::kPayload] = status;
  reply_[header::kPayload + 1] = 0;
  SendReply(kStatusPacketSize);
}

void Programmer::ReplyData(std::span<const uint8_t> request, std::span<const uint8_t> payload) {
  std::copy_n(request.begin(), header::kLength, reply_.begin());
  PutLe16(reply_, header::kLength, static_cast<uint16_t>(payload.size()));
  std::copy(payload.begin(), payload.end(), reply_.begin() + header::kPayload);
  SendReply(header::kPayload + payload.size());
}

void Programmer::SendProgress(uint8_t phase, uint8_t result, uint16_t progress, uint16_t total) {
  if (vanished_) return;
  // Only the code byte and the report fields are written. Other header bytes keep whatever the
  // last reply left in reply_. The check byte makes all bytes up to and including it sum to 0 mod
  // 256: a sum of 0x37 gives a check of 0xC9.
  reply_[header::kCode] = kReplyProgress;
  reply_[progress_report::kPhase] = phase;
  reply_[progress_report::kResult] = result;
  PutLe16(reply_, progress_report::kProgress, progress);
  PutLe16(reply_, progress_report::kTotal, total);
  uint8_t sum = 0;
  for (size_t i = 0; i < progress_report::kCheck; ++i) sum = static_cast<uint8_t>(sum + reply_[i]);
  reply_[progress_report::kCheck] = static_cast<uint8_t>(0x100 - sum);
  SendReply(progress_report::kSize);
}

void Programmer::SendReply(size_t n) {
  ++answered_;
  const bool faulty = FaultActive();
  // The CRC covers bytes 0 through n-1 and is appended little-endian after them. The bad-check
  // fault XORs it with 0x5A5A.
  uint16_t check = Crc16(reply_, 0, static_cast<uint32_t>(n - 1));
  if (faulty && faults_.Kind == Fault::BadCheck) check = static_cast<uint16_t>(check ^ 0x5A5A);
  PutLe16(reply_, n, check);
  n += 2;
  size_t length = EncodeFrame(std::span<const uint8_t>(reply_.data(), n), txFrame_);
  // The torn-frame fault sends only the first half of the encoded frame: a 21-byte frame sends 10.
  // The rest is never sent.
  if (faulty && faults_.Kind == Fault::TornFrame) length /= 2;
  // With no transmit callback set, the reply is counted in answered_ but goes nowhere.
  if (transmit_ && length > 0) transmit_(std::span<const uint8_t>(txFrame_.data(), length));
}

}  // namespace quorlin::sim
