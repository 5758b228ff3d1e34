#pragma once
// Saving the images to files and loading the BSL and NONMAIN regions from
// files, for a known path. The commands that ask for the path are in
// ops/file_commands.h.

#include <string>

namespace quorlin {

struct Context;

enum class ImageFileFormat { Binary, TiTxt };

// Each returns why it failed (also put in the panel), or empty when it succeeded.

// The main image as binary from address 0 to the end of main flash, or TI-TXT.
std::string SaveMainImageFile(Context& ctx, const std::string& path, ImageFileFormat format);
// The BSL area as binary or TI-TXT.
std::string SaveBslFile(Context& ctx, const std::string& path, ImageFileFormat format);
// A .BIN or .TXT file into the BSL area. A binary file longer than the 16-bit
// address space above the area's start is refused and changes nothing; any
// other type only shows the invalid-format label.
std::string LoadBslFile(Context& ctx, const std::string& path);
// The device's NONMAIN bytes as binary.
std::string SaveNonmainFile(Context& ctx, const std::string& path);
// A binary file into NonmainImage; a file longer than the device's NONMAIN is
// refused and changes nothing.
std::string LoadNonmainFile(Context& ctx, const std::string& path);

}  // namespace quorlin
