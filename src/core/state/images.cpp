#include "state/images.h"

namespace quorlin {

Images::Images() {
  MainImage.fill(0xFF);
  NonmainImage.fill(0x00);
  // Erased flash reads 0xFF; a data-flash image that nothing loaded yet should too.
  DataFlashImage.fill(0xFF);
  DriverImage.fill(0xFF);
  ProjectCfgBlock.fill(0x00);
  FirmwareImage.fill(0x00);
}

}  // namespace quorlin
