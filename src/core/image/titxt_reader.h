#pragma once
// The TI-TXT reader (.TXT): "@address" lines, lines of hex byte pairs, "q".

#include <cstdio>
#include <string>

#include "image/record_reader.h"

namespace quorlin {

// Reads a TI-TXT file. RangeStart is the lowest '@' address (0xFFFFFFFF when
// there is none) and RangeEnd is always 0xFFFF. Reports no line errors.
[[nodiscard]] ReadResult LoadTiTxtFile(const std::string& path, const ImageTarget& target);
[[nodiscard]] ReadResult ReadTiTxtStream(std::FILE* file, const std::string& name, const ImageTarget& target);

}  // namespace quorlin
