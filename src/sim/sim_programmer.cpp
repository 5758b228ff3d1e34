#include "sim_programmer.h"

#include <algorithm>
#include <cstring>

#include "wire/checks.h"
#include "wire/framing.h"
#include "wire/protocol.h"

namespace quorlin::sim {
namespace {

void PutWord(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

// Adding a command is adding its row.
const Programmer::CommandEntry Programmer::kCommandTable[] = {
    {kCmdResetProgrammer, &Programmer::AnswerReset},
};

Programmer::Programmer(std::string modelText) {
  SetModelText(std::move(modelText));
}

void Programmer::SetModelText(std::string text) {
  if (text.size() > kMaxModelTextLength) text.resize(kMaxModelTextLength);
  modelText_ = std::move(text);
}

void Programmer::Receive(std::span<const uint8_t> bytes) {
  while (!bytes.empty() && !vanished_) {
    // A stream that never closes a frame is noise: start again.
    if (rxCount_ == rx_.size()) rxCount_ = 0;
    const size_t take = std::min(rx_.size() - rxCount_, bytes.size());
    std::memcpy(rx_.data() + rxCount_, bytes.data(), take);
    rxCount_ += take;
    bytes = bytes.subspan(take);
    rxCount_ = DrainStream(rx_, rxCount_, frame_, [this](std::span<const uint8_t> raw) { HandleFrame(raw); });
  }
}

void Programmer::HandleFrame(std::span<const uint8_t> rawFrame) {
  if (vanished_ || fault_ == Fault::Silent) return;
  if (std::ranges::equal(rawFrame, std::span(kIdentifyFrame).first<kIdentifyRawFrameSize>())) {
    AnswerIdentity();
    return;
  }
  const DecodeResult decoded = DecodeFrame(rawFrame, packet_);
  if (decoded.Result != kResultOk) return;  // nothing to answer to
  const std::span<const uint8_t> packet(packet_.data(), decoded.Length);
  const uint16_t check = static_cast<uint16_t>(packet[packet.size() - 2] | (packet[packet.size() - 1] << 8));
  if (Crc16(packet, 0, static_cast<uint32_t>(packet.size() - 3)) != check) {
    ReplyStatus(packet[header::kCode], kResultPacketCheckError);
    return;
  }
  for (const CommandEntry& entry : kCommandTable) {
    if (entry.Code == packet[header::kCode]) {
      (this->*entry.Handle)(packet);
      return;
    }
  }
  ReplyStatus(packet[header::kCode], kStatusUnknownCommand);
}

void Programmer::AnswerIdentity() {
  const size_t n = modelText_.size();
  std::fill_n(reply_.begin(), kIdentityTextOffset, 0);
  std::copy(kIdentitySignature.begin(), kIdentitySignature.end(), reply_.begin());
  PutWord(&reply_[header::kLength], static_cast<uint16_t>(std::max<size_t>(n, 1)));
  std::memcpy(&reply_[kIdentityTextOffset], modelText_.data(), n);
  reply_[kIdentityTextOffset + n] = 0;
  SendReply(kIdentityTextOffset + n + 1);
}

void Programmer::AnswerReset(std::span<const uint8_t> packet) {
  ReplyStatus(packet[header::kCode], kResultAcknowledge);
}

void Programmer::ReplyStatus(uint8_t code, uint8_t status) {
  constexpr size_t kStatusReplySize = kPacketHeaderSize + kStatusReplyMaxLength;
  std::fill_n(reply_.begin(), kStatusReplySize, 0);
  reply_[header::kCode] = code;
  PutWord(&reply_[header::kLength], kStatusReplyMaxLength);
  reply_[header::kPayload] = status;
  SendReply(kStatusReplySize);
}

void Programmer::SendProgress(uint8_t phase, uint8_t result, uint16_t progress, uint16_t total) {
  if (vanished_) return;
  reply_[header::kCode] = kReplyProgress;
  reply_[progress_report::kPhase] = phase;
  reply_[progress_report::kResult] = result;
  PutWord(&reply_[progress_report::kProgress], progress);
  PutWord(&reply_[progress_report::kTotal], total);
  uint8_t sum = 0;
  for (size_t i = 0; i < progress_report::kCheck; ++i) sum = static_cast<uint8_t>(sum + reply_[i]);
  reply_[progress_report::kCheck] = static_cast<uint8_t>(-sum);  // the eight bytes add up to 0
  SendReply(progress_report::kSize);
}

void Programmer::SendReply(size_t n) {
  ++answered_;
  uint16_t check = Crc16(reply_, 0, static_cast<uint32_t>(n - 1));
  if (fault_ == Fault::BadCheck) check = static_cast<uint16_t>(check ^ 0x5A5A);
  PutWord(&reply_[n], check);
  n += 2;
  size_t length = EncodeFrame(std::span<const uint8_t>(reply_.data(), n), txFrame_);
  if (fault_ == Fault::TornFrame) length /= 2;
  if (transmit_ && length > 0) transmit_(std::span<const uint8_t>(txFrame_.data(), length));
}

}  // namespace quorlin::sim
