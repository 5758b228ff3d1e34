// Whole text files through the HEX, S-record and TI-TXT readers. The first
// byte chooses the chip and the reader; line errors answer OK, or Abort for
// every third one.
#include <tuple>

#include "fuzz_support.h"
#include "image/hex_reader.h"
#include "image/srec_reader.h"
#include "image/titxt_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlin;
  if (size < 2) return 0;
  const AppState chip = fuzz::ChipFor(data[0]);
  const ImageTarget target{chip, fuzz::FuzzImages()};
  std::FILE* file = fuzz::OpenBytes(data + 1, size - 1);
  if (file == nullptr) return 0;
  int errors = 0;
  const LineErrorHandler onLineError = [&errors](uint32_t, int) { return ++errors % 3 != 0; };
  switch ((data[0] / 3) % 3) {
    case 0:
      std::ignore = ReadHexStream(file, "fuzz.hex", target, onLineError);
      break;
    case 1:
      std::ignore = ReadSRecStream(file, "fuzz.s19", target, onLineError);
      break;
    default:
      std::ignore = ReadTiTxtStream(file, "fuzz.txt", target);
      break;
  }
  std::fclose(file);
  return 0;
}
