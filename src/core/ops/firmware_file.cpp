/*
 * Reads, checks and unscrambles the programmer firmware file into FirmwareImage, and builds such a
 * file from a plain image. The file holds a masked tag and eight unread bytes. Next comes a mask
 * word W0, followed by the end address and body length, each XORed with W0. After them sit a key
 * area, a body scrambled with that key, a trailer and a little-endian 32-bit sum of everything
 * before it. LoadFirmwareFile undoes these steps in order and records FwStart, FwEnd and
 * FirmwareFileOk in the state. BuildFirmwareFile writes the same layout forwards, checking the
 * same limits the loader does.
 */
#include "ops/firmware_file.h"

#include <algorithm>

#include "image/file_bytes.h"
#include "state/context.h"
#include "wire/byte_order.h"

namespace quorlin {
namespace {

// Body lengths are padded up to whole 16-byte rows, both for scrambling and for locating the
// trailer.
constexpr size_t kBodyRow = 16;
// Keeps the key word index below 2048, so key[2*n+1] stays inside the 4096-byte FirmwareKey; the
// index wraps to 0 after 1024 four-byte groups.
constexpr size_t kKeyIndexMask = 0x7FF;

size_t BodyBytes(size_t bodyLength) {
  // Example: 20 bytes round to (20+15)/16*16 = 32; 32 stays 32 and 0 stays 0.
  return (bodyLength + kBodyRow - 1) / kBodyRow * kBodyRow;
}

uint8_t Unmask(uint8_t stored) {
  // Zero bytes are stored unmasked, so a stored zero reads back as zero.
  return stored == 0 ? 0 : static_cast<uint8_t>(stored ^ kFirmwareTagMask);
}

// XORs `rows` 16-byte rows from `in` to `out` with the key; in and out may be
// the same buffer as long as out never runs ahead of in.
void ApplyBodyKey(const FirmwareKey& key, const uint8_t* in, uint8_t* out, size_t rows) {
  size_t n = 0;
  // Each four-byte group g uses two key bytes twice, with n = 2g mod 2048. For g = 2 (bytes 8 to
  // 11), n = 4, so the bytes use key[8], key[9], key[8], key[9].
  for (size_t i = 0; i < rows * kBodyRow; i += 4) {
    out[i] = in[i] ^ key[2 * n];
    out[i + 1] = in[i + 1] ^ key[2 * n + 1];
    out[i + 2] = in[i + 2] ^ key[2 * n];
    out[i + 3] = in[i + 3] ^ key[2 * n + 1];
    n = (n + 2) & kKeyIndexMask;
  }
}

uint32_t SumBytes(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  for (const uint8_t b : bytes) sum += b;
  return sum;
}

// Refuses the file with the reason in the panel.
void Refuse(MessagePanel& panel, const Clock& clock, RunState& run, const std::string& path,
            const std::string& reason) {
  // Cleared first so that a refused file leaves the upgrade disabled, whichever check failed.
  run.FirmwareFileOk = 0;
  AddInfoLine(panel, clock, "Firmware file " + path + " refused: " + reason);
}

}  // namespace

std::string FirmwareNotFoundText(const Context& ctx) {
  const std::string name = kFirmwareFileName;
  return ctx.state.ProgramDir + FormatText(ctx, TextId::FirmwareNotFound, name.c_str());
}

uint16_t FirmwareBlockCount(uint16_t fwStart, uint16_t fwEnd) {
  // Example: FwEnd 0x2FFF with FwStart 4096 gives (12287-4096)/1024+1 = 8 blocks. A partial last
  // kilobyte still counts as a block.
  return static_cast<uint16_t>((fwEnd - fwStart) / 1024 + 1);
}

void LoadFirmwareFile(Context& ctx, const std::string& path) {
  AppState& s = ctx.state;
  s.FirmwareFileOk = 0;
  auto& image = ctx.images.FirmwareImage;
  // One byte more than the buffer tells an oversized file apart.
  const FileBytes file = ReadFileBytes(path, kFirmwareImageSize + 1);
  if (!file.Ok) return Refuse(ctx.panel, ctx.clock, ctx.state, path, file.Error);
  const size_t size = file.Bytes.size();
  if (size > kFirmwareImageSize)
    return Refuse(ctx.panel, ctx.clock, ctx.state, path, "longer than the 64 KB firmware buffer");
  // Cleared before the copy, so bytes past the end of a short file read as zero rather than as
  // leftovers from an earlier load.
  image.fill(0);
  std::copy(file.Bytes.begin(), file.Bytes.end(), image.begin());
  const std::span<const uint8_t> bytes(image.data(), size);

  if (size < kFirmwareTagSize) return Refuse(ctx.panel, ctx.clock, ctx.state, path, "no firmware tag");
  for (size_t i = 0; i < kFirmwareTagSize; ++i)
    if (Unmask(bytes[i]) != static_cast<uint8_t>(kFirmwareTag[i]))
      return Refuse(ctx.panel, ctx.clock, ctx.state, path, "no firmware tag");
  // The header must reach the body offset (3315) before the mask word, end and length fields can
  // be read.
  if (size < kFirmwareBodyOffset)
    return Refuse(ctx.panel, ctx.clock, ctx.state, path, "the header ends past the end of the file");

  const uint16_t maskWord = GetLe16(bytes, kFirmwareMaskWordOffset);
  const uint16_t fwEnd = GetLe16(bytes, kFirmwareEndOffset) ^ maskWord;
  const uint16_t bodyLength = GetLe16(bytes, kFirmwareBodyLengthOffset) ^ maskWord;
  // Example: a length that unmasks to 100 gives a 112-byte body ending at 3315+112 = 3427. The
  // trailer runs to 4303 and the sum fills 4303 to 4306, so the file needs at least 4307 bytes.
  const size_t bodyEnd = kFirmwareBodyOffset + BodyBytes(bodyLength);
  if (bodyEnd + kFirmwareTrailerSize + kFirmwareSumSize > size)
    return Refuse(ctx.panel, ctx.clock, ctx.state, path, "its body length reaches past the end of the file");
  if (fwEnd < kFirmwareStart)
    return Refuse(ctx.panel, ctx.clock, ctx.state, path, "its end address lies below its start address");

  // Every byte the loader reads is summed as stored; the sum itself is not.
  const uint32_t sum = SumBytes(bytes.first(bodyEnd + kFirmwareTrailerSize));
  // Both sums are taken before unscrambling, because ApplyBodyKey rewrites the buffer from offset
  // 0 onwards.
  const uint32_t storedSum = GetLe32(bytes, bodyEnd + kFirmwareTrailerSize);

  // The key is copied out first, because the unscrambled body is written from offset 0 over the
  // header and key area. Indices past the 3290 stored bytes read zero.
  FirmwareKey key{};
  std::copy_n(bytes.begin() + kFirmwareKeyOffset, kFirmwareKeySize, key.begin());
  ApplyBodyKey(key, image.data() + kFirmwareBodyOffset, image.data(), BodyBytes(bodyLength) / kBodyRow);

  // FwStart and FwEnd are set even when the sum check below fails; only FirmwareFileOk tells
  // whether they may be used.
  s.FwStart = kFirmwareStart;
  s.FwEnd = fwEnd;
  if (sum != storedSum) return Refuse(ctx.panel, ctx.clock, ctx.state, path, "its sum does not match");
  s.FirmwareFileOk = 1;
}

std::optional<std::vector<uint8_t>> BuildFirmwareFile(std::span<const uint8_t> image, uint16_t fwEnd,
                                                      const FirmwareFileParts& parts) {
  // Refuses what the loader would refuse: a body too long for the 64 KB buffer, or an end below
  // FwStart.
  if (image.size() > kMaxFirmwareBodyLength || fwEnd < kFirmwareStart) return std::nullopt;
  const size_t bodyBytes = BodyBytes(image.size());
  // Sized to exactly the header, key, padded body, trailer and sum.
  std::vector<uint8_t> file(kFirmwareFileOverhead + bodyBytes, 0);
  for (size_t i = 0; i < kFirmwareTagSize; ++i)
    file[i] = static_cast<uint8_t>(kFirmwareTag[i]) ^ kFirmwareTagMask;
  std::copy(parts.Unread.begin(), parts.Unread.end(), file.begin() + kFirmwareTagSize);
  const uint16_t w0 = parts.MaskWord;
  PutLe16(file, kFirmwareMaskWordOffset, w0);
  PutLe16(file, kFirmwareEndOffset, fwEnd ^ w0);
  PutLe16(file, kFirmwareSpare1Offset, w0);
  PutLe16(file, kFirmwareSpare2Offset, w0);
  PutLe16(file, kFirmwareBodyLengthOffset, static_cast<uint16_t>(image.size()) ^ w0);
  std::copy(parts.Key.begin(), parts.Key.end(), file.begin() + kFirmwareKeyOffset);

  // The padding rows hold 0xFF, so the loader unscrambles the tail of the last row to 0xFF.
  std::vector<uint8_t> body(bodyBytes, 0xFF);
  std::copy(image.begin(), image.end(), body.begin());
  FirmwareKey key{};
  std::copy(parts.Key.begin(), parts.Key.end(), key.begin());
  // Scrambles from the padded copy straight into the file's body area. The key goes through a
  // zero-filled FirmwareKey, so indices past the 3290-byte key area use zero, just as the loader's
  // do.
  ApplyBodyKey(key, body.data(), file.data() + kFirmwareBodyOffset, bodyBytes / kBodyRow);

  const size_t trailer = kFirmwareBodyOffset + bodyBytes;
  std::copy(parts.Trailer.begin(), parts.Trailer.end(), file.begin() + static_cast<std::ptrdiff_t>(trailer));
  const size_t sumOffset = trailer + kFirmwareTrailerSize;
  // The sum covers every byte from the tag through the trailer, the same range the loader sums as
  // stored.
  PutLe32(file, sumOffset, SumBytes(std::span<const uint8_t>(file).first(sumOffset)));
  return file;
}

}  // namespace quorlin
