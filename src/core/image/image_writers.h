#pragma once
// Writers of the target image: raw binary ranges and TI-TXT text, every line
// ended by CR LF, 16 bytes per data line from a 16-byte boundary.

#include <cstdint>
#include <span>
#include <string>

namespace quorlin {

struct ChipMap;
struct Images;

// Creates or replaces the file with buffer[first] to buffer[last]; an empty
// file when last < first. A range past the buffer's end is refused. Returns an
// empty text, or the reason.
std::string WriteBinRange(const std::string& path, std::span<const uint8_t> buffer, uint32_t first,
                          int64_t last);

// The information block and then main flash as TI-TXT. An MSP430 takes the
// information block from MainImage, an MSPM0 its NONMAIN block from NonmainImage.
std::string TiTxtImageText(const ChipMap& chip, const Images& images);
std::string WriteTiTxtImage(const ChipMap& chip, const Images& images, const std::string& path);

// The BSL area of MainImage as TI-TXT: 1 to 256 data lines.
std::string TiTxtBslText(const ChipMap& chip, const Images& images);
std::string WriteTiTxtBsl(const ChipMap& chip, const Images& images, const std::string& path);

}  // namespace quorlin
