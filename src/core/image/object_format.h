#pragma once
// Which reader takes an object file: by its extension, and by its first
// bytes where the extension names none (or where they are the ELF magic).

#include <string>

namespace quorlin {

enum class ObjectFormat { None, Bin, Hex, SRec, TiTxt, Elf };

// Reads at most the first bytes of a regular file; a file that cannot be
// read is chosen by its extension alone.
ObjectFormat ChooseObjectFormat(const std::string& path);

// The file name without its folder.
std::string FileNameOf(const std::string& path);
// The extension with its dot, upper-cased; empty when the name has none.
std::string UpperExtension(const std::string& path);

}  // namespace quorlin
