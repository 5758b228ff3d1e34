#pragma once
// The Intel HEX reader (.HEX, .A43).

#include <cstdio>
#include <string>
#include <string_view>

#include "image/record_reader.h"

namespace quorlin {

// Parses one record line into the images; returns a line result code.
int ParseHexLine(std::string_view line, ReaderState& reader, const ImageTarget& target);

// Reads a HEX file up to its end line or its end.
[[nodiscard]] ReadResult LoadHexFile(const std::string& path, const ImageTarget& target,
                                     const LineErrorHandler& onLineError);
[[nodiscard]] ReadResult ReadHexStream(std::FILE* file, const std::string& name, const ImageTarget& target,
                                       const LineErrorHandler& onLineError);

}  // namespace quorlin
