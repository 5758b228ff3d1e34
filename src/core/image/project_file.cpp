/*
 * Converts a programming setup to and from the project file byte layout. EncodeProjectFile writes
 * a 354-byte header of masked names and table-driven numbers, then a 2150-byte random pad. After
 * the pad come the CFG, MFM, EEP and BSL sections, masked with pad bytes and per-run key bytes,
 * then a 32-bit byte sum and random trailing bytes. DecodeProjectFile walks the same layout with
 * SectionReader, whose running sum must equal the stored word. ProjectFromState and
 * ApplyProjectFile move fields and image regions between AppState, Images and ProjectFile, with
 * main data positions wrapping at 1 MiB on both sides.
 */
#include "image/project_file.h"

#include <algorithm>
#include <optional>

#include "state/app_state.h"
#include "state/images.h"
#include "state/text_format.h"
#include "wire/byte_fields.h"
#include "wire/byte_order.h"

namespace quorlin {
namespace {

constexpr char kMagic[] = "Orvane";
constexpr size_t kMagicSize = 6;
constexpr uint8_t kFormatByte = 2;
constexpr size_t kHeaderSize = 354;
constexpr size_t kPadSize = 2150;
constexpr size_t kKeyedStride = 1024;  // a fresh key byte after every 1024 data bytes
constexpr size_t kTrailingBytes = 256;
// The names sit in header bytes 8 to 23, 24 to 43 and 44 to 91, after the magic, the format byte
// at 6 and the model code at 7.
constexpr size_t kModelNameOffset = 8, kModelNameSize = 16;
constexpr size_t kChipNameOffset = 24, kChipNameSize = 20;
constexpr size_t kObjNameOffset = 44, kObjNameSize = 48;
constexpr uint32_t kMainDataWindow = 0x100000;  // main data positions wrap at 1 MiB

// The header fields by their offsets. The memory starts and the 16-bit
// checksums are stored as 32-bit words.
namespace field {
constexpr ByteField kModelCode{7, 1, "ModelCode"};
constexpr ByteField kImageAcc32{124, 4, "ImageAcc32"};
constexpr ByteField kFileAcc32{128, 4, "FileAcc32"};
constexpr ByteField kFileCrc32{132, 4, "FileCrc32"};
constexpr ByteField kBlankCrc32{136, 4, "BlankCrc32"};
constexpr ByteField kImageCrc32{140, 4, "ImageCrc32"};
constexpr ByteField kCountLimit{156, 4, "CountLimit"};
constexpr ByteField kFileRangeStart{160, 4, "FileRangeStart"};
constexpr ByteField kFileRangeEnd{164, 4, "FileRangeEnd"};
constexpr ByteField kFlagByte1{256, 1, "FlagByte1"};
// Kept out of kHeaderTable: the writer derives it from Main.size(), and the reader uses it only as
// the length of the MFM run.
constexpr ByteField kMainSize{258, 4, "MainSize"};  // the length of the main data section
constexpr ByteField kInfoFlashSize{262, 2, "InfoFlashSize"};
constexpr ByteField kMainFlashStart{280, 4, "MainFlashStart"};
constexpr ByteField kInfoFlashStart{284, 4, "InfoFlashStart"};
constexpr ByteField kBslFlashStart{288, 4, "BslFlashStart"};
constexpr ByteField kSnStep{292, 2, "SnStep"};
constexpr ByteField kSnLow{294, 4, "SnLow"};
constexpr ByteField kFlagByte2{305, 1, "FlagByte2"};
constexpr ByteField kMainAcc16{306, 4, "MainAcc16"};
constexpr ByteField kMainCrc16{310, 4, "MainCrc16"};
constexpr ByteField kInfoAcc16{314, 4, "InfoAcc16"};
constexpr ByteField kInfoCrc16{318, 4, "InfoCrc16"};
constexpr ByteField kNonmainAcc16{322, 4, "NonmainAcc16"};
constexpr ByteField kNonmainCrc16{326, 4, "NonmainCrc16"};
constexpr ByteField kBslAcc16{330, 4, "BslAcc16"};
constexpr ByteField kBslCrc16{334, 4, "BslCrc16"};
}  // namespace field

// The header's numbers, read and written from this one table.
constexpr BoundField<ProjectFile> kHeaderTable[] = {
    Bind<&ProjectFile::ModelCode>(field::kModelCode),
    Bind<&ProjectFile::ImageAcc32>(field::kImageAcc32),
    Bind<&ProjectFile::FileAcc32>(field::kFileAcc32),
    Bind<&ProjectFile::FileCrc32>(field::kFileCrc32),
    Bind<&ProjectFile::BlankCrc32>(field::kBlankCrc32),
    Bind<&ProjectFile::ImageCrc32>(field::kImageCrc32),
    Bind<&ProjectFile::CountLimit>(field::kCountLimit),
    Bind<&ProjectFile::FileRangeStart>(field::kFileRangeStart),
    Bind<&ProjectFile::FileRangeEnd>(field::kFileRangeEnd),
    Bind<&ProjectFile::FlagByte1>(field::kFlagByte1),
    Bind<&ProjectFile::InfoFlashSize>(field::kInfoFlashSize),
    Bind<&ProjectFile::MainFlashStart>(field::kMainFlashStart),
    Bind<&ProjectFile::InfoFlashStart>(field::kInfoFlashStart),
    Bind<&ProjectFile::BslFlashStart>(field::kBslFlashStart),
    Bind<&ProjectFile::SnStep>(field::kSnStep),
    Bind<&ProjectFile::SnLow>(field::kSnLow),
    Bind<&ProjectFile::FlagByte2>(field::kFlagByte2),
    Bind<&ProjectFile::MainAcc16>(field::kMainAcc16),
    Bind<&ProjectFile::MainCrc16>(field::kMainCrc16),
    Bind<&ProjectFile::InfoAcc16>(field::kInfoAcc16),
    Bind<&ProjectFile::InfoCrc16>(field::kInfoCrc16),
    Bind<&ProjectFile::NonmainAcc16>(field::kNonmainAcc16),
    Bind<&ProjectFile::NonmainCrc16>(field::kNonmainCrc16),
    Bind<&ProjectFile::BslAcc16>(field::kBslAcc16),
    Bind<&ProjectFile::BslCrc16>(field::kBslCrc16),
};

using Pad = std::span<const uint8_t, kPadSize>;

void PutMaskedText(std::span<uint8_t> header, size_t offset, size_t size, const std::string& text) {
  // Only the bytes Utf8CutLength allows within size are written. The rest of the field keeps the
  // zeros of the fresh header, and GetMaskedText takes the first zero as the end.
  const size_t length = Utf8CutLength(text, size);
  for (size_t i = 0; i < length; ++i) header[offset + i] = static_cast<uint8_t>(text[i]) ^ kProjectNameMask;
}

std::string GetMaskedText(std::span<const uint8_t> header, size_t offset, size_t size) {
  std::string text;
  // A name that fills its whole field has no zero, so reading stops at size.
  for (size_t i = 0; i < size && header[offset + i] != 0; ++i)
    text += static_cast<char>(header[offset + i] ^ kProjectNameMask);
  return text;
}

void PutTag(std::vector<uint8_t>& out, const char* tag, uint8_t mask) {
  for (int i = 0; i < 3; ++i) out.push_back(static_cast<uint8_t>(tag[i]) ^ mask);
}

// Each output byte is the data byte XOR the pad byte at its place in a 1024-byte stride XOR the
// current key. A new key follows every 1024th byte, including after the last one, so 2048 bytes
// take 1 + 2048 + 2 = 2051 bytes, the count KeyedRun expects.
void PutKeyedRun(std::vector<uint8_t>& out, std::span<const uint8_t> data, Pad pad, RandomSource& random) {
  uint8_t key = random.Byte();
  out.push_back(key);
  size_t j = 0;
  for (const uint8_t value : data) {
    out.push_back(value ^ pad[j] ^ key);
    if (++j == kKeyedStride) {
      j = 0;
      key = random.Byte();
      out.push_back(key);
    }
  }
}

// Reads the file front to back, summing every byte it takes. A take past the
// end marks the reader ended and yields nothing.
class SectionReader {
 public:
  explicit SectionReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  std::optional<std::span<const uint8_t>> Take(size_t count) {
    // The test compares against the remaining count, so position_ + count cannot overflow and
    // position_ never passes the end.
    if (count > bytes_.size() - position_) {
      ended_ = true;
      return std::nullopt;
    }
    const auto taken = bytes_.subspan(position_, count);
    // The sum wraps modulo 2^32, as the writer's sum does.
    for (const uint8_t b : taken) sum_ += b;
    position_ += count;
    return taken;
  }
  bool Tag(const char* tag, uint8_t mask) {
    const auto bytes = Take(3);
    // The three bytes are consumed even when they do not match.
    return bytes && std::equal(bytes->begin(), bytes->end(), tag,
                               [mask](uint8_t b, char c) { return (b ^ mask) == static_cast<uint8_t>(c); });
  }
  std::optional<uint16_t> Le16() {
    const auto bytes = Take(2);
    if (!bytes) return std::nullopt;
    return GetLe16(*bytes, 0);
  }
  bool KeyedRun(std::vector<uint8_t>& data, size_t length, Pad pad) {
    // A run carries one leading key plus one key for each full 1024 bytes, so 2500 bytes take 1 +
    // 2500 + 2 = 2503.
    const auto bytes = Take(1 + length + length / kKeyedStride);
    if (!bytes) return false;
    data.resize(length);
    uint8_t key = (*bytes)[0];
    size_t in = 1, j = 0;
    for (size_t k = 0; k < length; ++k) {
      data[k] = (*bytes)[in++] ^ pad[j] ^ key;
      if (++j == kKeyedStride) {
        j = 0;
        // The key bytes are counted in the taken span, so in ends exactly at its size.
        key = (*bytes)[in++];
      }
    }
    return true;
  }
  bool Ended() const { return ended_; }
  uint32_t Sum() const { return sum_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  uint32_t sum_ = 0;
  bool ended_ = false;
};

void DecodeHeader(std::span<const uint8_t> h, ProjectFile& p) {
  p.ChipName = GetMaskedText(h, kChipNameOffset, kChipNameSize);
  p.ObjFileName = GetMaskedText(h, kObjNameOffset, kObjNameSize);
  // The model name stored at offset 8 is not read back; ModelCode comes from the table.
  ReadFields(h, kHeaderTable, p);
}

// The EEP and BSL sections: the tag, a length word and, when the length is not
// 0, a keyed run. False when the tag does not match; the section's bytes are
// then left unread, as the next tag follows in a well-formed file.
bool ReadLengthSection(SectionReader& reader, const char* tag, std::vector<uint8_t>& data, Pad pad) {
  if (!reader.Tag(tag, kProjectSectionTagMask)) return false;
  const auto length = reader.Le16();
  // If the file ends inside the length word, data stays empty and the reader's ended flag tells
  // the caller.
  if (length && *length > 0) reader.KeyedRun(data, *length, pad);
  return true;
}

void PutLengthSection(std::vector<uint8_t>& out, const char* tag, std::span<const uint8_t> data, Pad pad,
                      RandomSource& random) {
  PutTag(out, tag, kProjectSectionTagMask);
  // The length is little-endian, low byte first, matching Le16 on the reader side.
  out.push_back(static_cast<uint8_t>(data.size()));
  out.push_back(static_cast<uint8_t>(data.size() >> 8));
  if (!data.empty()) PutKeyedRun(out, data, pad, random);
}

// The regions a decoded file names must lie inside their images.
bool SectionsFit(const ProjectFile& p) {
  // When IsMspm0 holds, InfoData goes to the start of DataFlashImage; otherwise it goes to
  // MainImage at InfoFlashStart. That case tests the size first and then the start against the
  // room left, so the subtraction cannot wrap.
  const bool infoFits = p.IsMspm0() ? p.InfoData.size() <= kDataFlashImageSize
                                    : p.InfoData.size() <= kMainImageSize &&
                                          p.InfoFlashStart <= kMainImageSize - p.InfoData.size();
  // BslFlashEnd is a 16-bit address.
  return infoFits && p.BslFlashStart + p.Bsl.size() <= 0x10000;
}

}  // namespace

std::string ProgrammerModelName(uint8_t modelCode) {
  // Only kProjectModelCode gets the first name; every other code shares one fallback name.
  return modelCode == kProjectModelCode ? "Fenlix200MSP" : "Fenlix200XXX";
}

std::vector<uint8_t> EncodeProjectFile(const ProjectFile& p, RandomSource& random) {
  // Zero-initialized, so header bytes that no field writes stay 0.
  std::array<uint8_t, kHeaderSize + kPadSize> header{};
  std::copy_n(kMagic, kMagicSize, header.begin());
  header[6] = kFormatByte;
  PutMaskedText(header, kModelNameOffset, kModelNameSize, ProgrammerModelName(p.ModelCode));
  PutMaskedText(header, kChipNameOffset, kChipNameSize, p.ChipName);
  PutMaskedText(header, kObjNameOffset, kObjNameSize, p.ObjFileName);
  WriteFields(header, kHeaderTable, p);
  WriteField(header, field::kMainSize, static_cast<uint32_t>(p.Main.size()));
  // The pad is random for each file and stored inside it, so the decoder recovers the same pad
  // from the same offsets.
  for (size_t i = 0; i < kPadSize; ++i) header[kHeaderSize + i] = random.Byte();
  const Pad pad = std::span(header).subspan<kHeaderSize, kPadSize>();

  std::vector<uint8_t> out(header.begin(), header.end());
  PutTag(out, "CFG", kProjectCfgTagMask);
  const uint8_t key = random.Byte();
  out.push_back(key);
  // The CFG block has a single key byte with no rekeying, and takes its pad bytes from index 0.
  for (size_t i = 0; i < kProjectCfgBlockSize; ++i) out.push_back(p.Cfg[i] ^ pad[i] ^ key);
  PutTag(out, "MFM", kProjectMfmTagMask);
  // MFM has no length word; its length travels in the MainSize header field.
  PutKeyedRun(out, p.Main, pad, random);
  PutLengthSection(out, "EEP", p.InfoData, pad, random);
  PutLengthSection(out, "BSL", p.Bsl, pad, random);

  uint32_t sum = 0;
  // The sum covers everything from the magic to the end of the BSL section, the same bytes
  // SectionReader sums before it takes the stored word.
  for (const uint8_t b : out) sum += b;
  const size_t sumOffset = out.size();
  out.resize(sumOffset + 4);
  PutLe32(out, sumOffset, sum);
  // These bytes follow the sum and DecodeProjectFile never reads them.
  for (size_t i = 0; i < kTrailingBytes; ++i) out.push_back(random.Byte());
  return out;
}

int DecodeProjectFile(std::span<const uint8_t> bytes, ProjectFile& project) {
  SectionReader reader(bytes);
  const auto magic = reader.Take(kMagicSize);
  if (!magic || !std::equal(magic->begin(), magic->end(), kMagic)) return kProjectNotOrvane;
  // A file too short to hold the header and pad is reported as a bad sum.
  if (!reader.Take(kHeaderSize + kPadSize - kMagicSize)) return kProjectSumBad;
  // The fixed-extent first<>() stays in range because the Take above proved the file holds that
  // many bytes.
  const auto header = bytes.first<kHeaderSize + kPadSize>();
  const Pad pad = header.subspan<kHeaderSize, kPadSize>();
  ProjectFile p;
  DecodeHeader(header, p);
  const uint32_t mainLength = ReadField(header, field::kMainSize);

  // A file that ends early is corrupted at once, unless a tag already failed.
  int result = kProjectOk;
  // Each Ended check comes before that step's tag result is recorded. A read past the end
  // therefore gives kProjectSumBad, unless an earlier tag had already failed, in which case that
  // tag's code is returned instead.
  const auto endedEarly = [&result] { return result == kProjectOk ? kProjectSumBad : result; };
  // After a failed tag, reading goes on from the following bytes only to learn whether the file
  // ends early; none of the decoded contents reach the caller.
  const bool cfgTag = reader.Tag("CFG", kProjectCfgTagMask);
  if (cfgTag) {
    const auto cfg = reader.Take(1 + kProjectCfgBlockSize);
    if (cfg)
      for (size_t i = 0; i < kProjectCfgBlockSize; ++i) p.Cfg[i] = (*cfg)[1 + i] ^ pad[i] ^ (*cfg)[0];
  }
  if (reader.Ended()) return endedEarly();
  if (!cfgTag) result = kProjectCfgTagBad;
  const bool mfmTag = reader.Tag("MFM", kProjectMfmTagMask);
  if (mfmTag) reader.KeyedRun(p.Main, mainLength, pad);
  if (reader.Ended()) return endedEarly();
  // A later failed tag overwrites an earlier code: with both CFG and MFM bad, the result is
  // kProjectMfmTagBad.
  if (!mfmTag) result = kProjectMfmTagBad;
  for (const auto& [tag, data] : {std::pair{"EEP", &p.InfoData}, std::pair{"BSL", &p.Bsl}}) {
    const bool matched = ReadLengthSection(reader, tag, *data, pad);
    if (reader.Ended()) return endedEarly();
    if (!matched) result = kProjectSectionBad;
  }
  const uint32_t runningSum = reader.Sum();
  const auto storedSum = reader.Take(4);
  if (reader.Ended()) return endedEarly();
  // A tag failure takes precedence over the sum and fit tests.
  if (result != kProjectOk) return result;
  if (GetLe32(*storedSum, 0) != runningSum) return kProjectSumBad;
  // The fit test runs last, on the decoded lengths, before anything is moved into the caller's
  // project.
  if (!SectionsFit(p)) return kProjectSectionBad;
  project = std::move(p);
  return kProjectOk;
}

ProjectFile ProjectFromState(const AppState& s, const Images& images) {
  ProjectFile p;
  p.ChipName = s.ChipName;
  p.ObjFileName = s.ObjFileName;
  p.ImageAcc32 = s.ImageAcc32;
  p.FileAcc32 = s.FileAcc32;
  p.FileCrc32 = s.FileCrc32;
  p.BlankCrc32 = s.BlankCrc32;
  p.ImageCrc32 = s.ImageCrc32;
  p.CountLimit = s.CountLimit;
  p.FileRangeStart = s.FileRangeStart;
  p.FileRangeEnd = s.FileRangeEnd;
  p.FlagByte1 = s.ProjectFlagByte1;
  p.FlagByte2 = s.ProjectFlagByte2;
  p.InfoFlashSize = s.InfoFlashSize;
  p.MainFlashStart = s.MainFlashStart;
  p.InfoFlashStart = s.InfoFlashStart;
  p.BslFlashStart = s.BslFlashStart;
  p.SnStep = s.SnStep;
  p.SnLow = s.SnLow;
  p.MainAcc16 = s.MainAcc16;
  p.MainCrc16 = s.MainCrc16;
  p.InfoAcc16 = s.InfoAcc16;
  p.InfoCrc16 = s.InfoCrc16;
  p.NonmainAcc16 = s.NonmainAcc16;
  p.NonmainCrc16 = s.NonmainCrc16;
  p.BslAcc16 = s.BslAcc16;
  p.BslCrc16 = s.BslCrc16;

  // Main covers FlashSizeKB KiB from MainFlashStart and wraps at 1 MiB. A start of 0xFFC00 with 2
  // KiB reads 0xFFC00 to 0xFFFFF, then 0x00000 to 0x003FF.
  p.Main.resize(static_cast<size_t>(s.FlashSizeKB) * 1024);
  for (size_t k = 0; k < p.Main.size(); ++k)
    p.Main[k] = images.MainImage[(s.MainFlashStart + k) % kMainDataWindow];
  if (s.IsMSPM0) {
    p.InfoData.assign(images.DataFlashImage.begin(), images.DataFlashImage.begin() + s.InfoFlashSize);
  } else {
    // InfoFlashStart 0x1000 with InfoFlashEnd 0x10FF gives 256 bytes. A region that would run past
    // MainImage leaves InfoData empty.
    const auto length = static_cast<uint16_t>(s.InfoFlashEnd - s.InfoFlashStart + 1);
    if (s.InfoFlashStart <= kMainImageSize - length)
      p.InfoData.assign(images.MainImage.begin() + s.InfoFlashStart,
                        images.MainImage.begin() + s.InfoFlashStart + length);
  }
  // The real BSL region, so that loading the project restores it; at most
  // what a 16-bit length holds.
  if (s.BslFlashEnd >= s.BslFlashStart) {
    // The cap matches the 16-bit length word that PutLengthSection writes. BslFlashStart 0x1000
    // with BslFlashEnd 0x1FFF gives 4096 bytes.
    const size_t length = std::min<size_t>(s.BslFlashEnd - s.BslFlashStart + 1u, 0xFFFF);
    p.Bsl.assign(images.MainImage.begin() + s.BslFlashStart,
                 images.MainImage.begin() + s.BslFlashStart + length);
  }
  return p;
}

void ApplyProjectFile(AppState& s, Images& images, const ProjectFile& p) {
  s.ChipName = p.ChipName;
  s.ObjFileName = p.ObjFileName;
  s.ImageAcc32 = p.ImageAcc32;
  s.FileAcc32 = p.FileAcc32;
  s.FileCrc32 = p.FileCrc32;
  s.BlankCrc32 = p.BlankCrc32;
  s.ImageCrc32 = p.ImageCrc32;
  s.FileRangeStart = p.FileRangeStart;
  s.FileRangeEnd = p.FileRangeEnd;
  // A project holds only the chip's regions and passed its sum.
  s.FileLineErrorCount = 0;
  s.FileOutsideRangeCount = 0;
  s.ProjectFlagByte1 = p.FlagByte1;
  s.ProjectFlagByte2 = p.FlagByte2;
  // Rounds down: only whole KiB of Main are counted.
  s.FlashSizeKB = static_cast<uint16_t>(p.Main.size() / 1024);
  s.InfoFlashSize = p.InfoFlashSize;
  s.MainFlashStart = p.MainFlashStart;
  s.InfoFlashStart = p.InfoFlashStart;
  s.BslFlashStart = p.BslFlashStart;
  s.SnStep = p.SnStep;
  s.SnLow = p.SnLow;
  // IsMSPM0 follows bit 0x20 of FlagByte2, so the flag bytes decide below where InfoData is
  // written.
  s.IsMSPM0 = p.IsMspm0() ? 1 : 0;
  s.MainAcc16 = p.MainAcc16;
  s.MainCrc16 = p.MainCrc16;
  s.InfoAcc16 = p.InfoAcc16;
  s.InfoCrc16 = p.InfoCrc16;
  s.NonmainAcc16 = p.NonmainAcc16;
  s.NonmainCrc16 = p.NonmainCrc16;
  s.BslAcc16 = p.BslAcc16;
  s.BslCrc16 = p.BslCrc16;
  s.BslSizeAdjust = static_cast<uint16_t>(p.Bsl.size());

  images.ProjectCfgBlock = p.Cfg;
  // Main data is written first and the information and BSL data after it, so wherever they share
  // MainImage bytes the later sections win.
  for (size_t k = 0; k < p.Main.size(); ++k)
    images.MainImage[(p.MainFlashStart + k) % kMainDataWindow] = p.Main[k];
  // These destinations rely on SectionsFit having passed in DecodeProjectFile.
  const auto info = p.IsMspm0() ? images.DataFlashImage.begin() : images.MainImage.begin() + p.InfoFlashStart;
  std::copy(p.InfoData.begin(), p.InfoData.end(), info);
  std::copy(p.Bsl.begin(), p.Bsl.end(), images.MainImage.begin() + p.BslFlashStart);
}

}  // namespace quorlin
