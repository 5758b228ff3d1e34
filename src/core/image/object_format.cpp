/*
 * Picks the reader for an object file in three steps. ELF magic in the first four bytes wins
 * outright, then the upper-cased extension, then the first bytes of the content. FirstBytes feeds
 * both the magic test and the content test. UpperExtension works on the name from FileNameOf, so a
 * dot in a folder name never counts as an extension.
 */
#include "image/object_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "image/elf_reader.h"

namespace quorlin {
namespace {

using FileHead = std::array<uint8_t, 4>;

// The first bytes of a regular file, zeros where it has none. Nothing else
// is opened: a FIFO or a device could block.
FileHead FirstBytes(const std::string& path) {
  FileHead head{};
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return head;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return head;
  const size_t read = std::fread(head.data(), 1, head.size(), file);
  std::fclose(file);
  // A short file keeps zeros in the bytes it lacks, so no content test can match on them.
  for (size_t i = read; i < head.size(); ++i) head[i] = 0;
  return head;
}

ObjectFormat ByExtension(const std::string& extension) {
  if (extension == ".BIN") return ObjectFormat::Bin;
  if (extension == ".HEX" || extension == ".A43") return ObjectFormat::Hex;
  if (extension == ".MOT" || extension == ".S19") return ObjectFormat::SRec;
  if (extension == ".TXT") return ObjectFormat::TiTxt;
  if (extension == ".OUT" || extension == ".ELF" || extension == ".AXF") return ObjectFormat::Elf;
  return ObjectFormat::None;
}

ObjectFormat ByContent(const FileHead& head) {
  if (head[0] == ':') return ObjectFormat::Hex;
  // An 'S' followed by a digit, as in "S0" or "S1", marks S-records; an 'S' alone does not.
  if (head[0] == 'S' && head[1] >= '0' && head[1] <= '9') return ObjectFormat::SRec;
  if (head[0] == '@') return ObjectFormat::TiTxt;
  return ObjectFormat::None;
}

}  // namespace

ObjectFormat ChooseObjectFormat(const std::string& path) {
  const FileHead head = FirstBytes(path);
  // An ELF file is read as one whatever its name: raw, its header would
  // land in flash.
  if (HasElfMagic(head)) return ObjectFormat::Elf;
  const ObjectFormat named = ByExtension(UpperExtension(path));
  // For example, "boot.s19" chooses SRec by its name, while a file with no listed extension that
  // begins with ':' chooses Hex by its content.
  return named != ObjectFormat::None ? named : ByContent(head);
}

std::string FileNameOf(const std::string& path) {
  // Only '/' separates folders here.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string UpperExtension(const std::string& path) {
  const std::string name = FileNameOf(path);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return "";
  std::string extension = name.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
  return extension;
}

}  // namespace quorlin
