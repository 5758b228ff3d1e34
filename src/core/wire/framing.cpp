/*
 * Builds wire frames for outgoing packets and takes incoming ones apart. On the receive side
 * DrainStream calls ExtractFrame again and again to cut raw frames, delimiters included, out of an
 * accumulating buffer and hand them to a consumer. Each raw frame then goes to DecodeFrame, which
 * unescapes it into a packet. CheckPacket finally tests the packet's trailing Crc16 and yields its
 * status byte.
 */
#include "wire/framing.h"

#include <algorithm>
#include <cstring>

#include "wire/byte_order.h"
#include "wire/checks.h"

namespace quorlin {

size_t EncodeFrame(std::span<const uint8_t> packet, std::span<uint8_t> out) {
  // The worst case counts every byte as escaped, so a 10-byte packet needs 2*10+2+5 = 27 bytes of
  // out even when nothing needs escaping.
  if (packet.empty() || out.size() < MaxFrameSize(packet.size())) return 0;
  uint8_t* o = out.data();
  *o++ = kFrameDelimiter;
  for (uint8_t b : packet) {
    if (b == kFrameDelimiter) {
      *o++ = kFrameEscape;
      *o++ = kEscapedDelimiter;
    } else if (b == kFrameEscape) {
      *o++ = kFrameEscape;
      *o++ = kEscapedEscape;
    } else {
      *o++ = b;
    }
  }
  *o++ = kFrameDelimiter;
  // The padding counts in the returned length: a 3-byte packet with no escapes returns 1+3+1+5 =
  // 10.
  std::memset(o, 0xFF, kFramePadding);
  o += kFramePadding;
  return static_cast<size_t>(o - out.data());
}

bool ExtractFrame(std::span<const uint8_t> stream, size_t& pos, std::span<uint8_t> out, size_t& frameLength) {
  frameLength = 0;
  const size_t count = stream.size();
  // Find the opening delimiter; in a run of delimiters the last one opens.
  for (;;) {
    const uint8_t* found = static_cast<const uint8_t*>(
        pos < count ? std::memchr(stream.data() + pos, kFrameDelimiter, count - pos) : nullptr);
    if (found == nullptr) {
      pos = count;
      return false;
    }
    pos = static_cast<size_t>(found - stream.data()) + 1;
    // In C0 C0 01 the second C0 opens the frame. A delimiter that closed one frame and one that
    // opens the next are therefore never read as an empty frame.
    if (pos < count && stream[pos] == kFrameDelimiter) continue;
    break;
  }
  const size_t open = pos - 1;
  const uint8_t* close = static_cast<const uint8_t*>(
      pos < count ? std::memchr(stream.data() + pos, kFrameDelimiter, count - pos) : nullptr);
  // pos goes to the end, but DrainStream keeps everything after the last complete frame, so this
  // partial frame survives for the next call.
  if (close == nullptr) {
    pos = count;
    return false;
  }
  const size_t end = static_cast<size_t>(close - stream.data()) + 1;
  // Both delimiters count: open at 2 and close at 6 give end 7 and length 5.
  const size_t length = end - open;
  frameLength = std::min(length, out.size());
  std::memcpy(out.data(), stream.data() + open, frameLength);
  pos = end;
  return true;
}

size_t DrainStream(std::span<uint8_t> buffer, size_t count, std::span<uint8_t> frameScratch,
                   const FrameConsumer& consumer) {
  count = std::min(count, buffer.size());
  std::span<const uint8_t> stream(buffer.data(), count);
  size_t pos = 0;
  size_t start = 0;
  size_t frameLength = 0;
  while (ExtractFrame(stream, pos, frameScratch, frameLength)) {
    consumer(std::span<const uint8_t>(frameScratch.data(), frameLength));
    // Only complete frames move start. When no frame is found, start stays 0 and count comes back
    // unchanged.
    start = pos;
  }
  const size_t remaining = count - start;
  // The regions can overlap, hence memmove.
  if (start > 0 && remaining > 0) std::memmove(buffer.data(), buffer.data() + start, remaining);
  return remaining;
}

DecodeResult DecodeFrame(std::span<const uint8_t> raw, std::span<uint8_t> packet) {
  const size_t n = raw.size();
  size_t i = 0;
  while (i < n && raw[i] != kFrameDelimiter) ++i;
  if (i == n) return {};
  ++i;
  // A second leading delimiter is skipped, matching ExtractFrame's run rule.
  if (i < n && raw[i] == kFrameDelimiter) ++i;
  size_t written = 0;
  for (; i < n; ++i) {
    uint8_t b = raw[i];
    if (b == kFrameDelimiter) {
      if (written < kPacketHeaderSize) return {kResultFrameError, written};
      return {kResultOk, written};
    }
    if (b == kFrameEscape) {
      if (i + 1 >= n) return {};
      uint8_t next = raw[i + 1];
      if (next == kEscapedDelimiter) {
        b = kFrameDelimiter;
      } else if (next == kEscapedEscape) {
        b = kFrameEscape;
      } else if (next == kFrameDelimiter) {
        // i is not advanced, so the next round reads the delimiter at i+1 and closes the packet.
        continue;  // the escape is dropped; the delimiter closes the packet next round
      } else {
        return {};
      }
      ++i;
    }
    if (written == packet.size()) return {};
    packet[written++] = b;
  }
  // With no closing delimiter the result is the default: a frame error with length 0.
  return {};
}

uint8_t CheckPacket(std::span<const uint8_t> packet) {
  const size_t n = packet.size();
  if (n < kPacketHeaderSize) return kResultFrameError;
  // The check is the last two bytes. For n = 10 it is read from bytes 8..9 and compared with Crc16
  // over bytes 0..7.
  const uint16_t stored = GetLe16(packet, n - kPacketCheckSize);
  if (Crc16(packet, 0, static_cast<uint32_t>(n - kPacketCheckSize - 1)) != stored)
    return kResultPacketCheckError;
  const uint16_t length = GetLe16(packet, header::kLength);
  // A length of 3 or more marks a data reply, which counts as success.
  if (length > kStatusReplyMaxLength) return kResultOk;
  // A reply that ends before its status byte has none to give.
  if (n <= kPacketHeaderSize) return kResultFrameError;
  return packet[header::kPayload];
}

}  // namespace quorlin
