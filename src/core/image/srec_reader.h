#pragma once
// The Motorola S-record reader (.MOT, .S19).

#include <cstdio>
#include <string>
#include <string_view>

#include "image/record_reader.h"

namespace quorlin {

// Parses one record line into the images; returns a line result code.
int ParseSRecLine(std::string_view line, ReaderState& reader, const ImageTarget& target);

// Reads an S-record file to its end (end records do not stop it).
[[nodiscard]] ReadResult LoadSRecFile(const std::string& path, const ImageTarget& target,
                                      const LineErrorHandler& onLineError);
[[nodiscard]] ReadResult ReadSRecStream(std::FILE* file, const std::string& name, const ImageTarget& target,
                                        const LineErrorHandler& onLineError);

}  // namespace quorlin
