#pragma once
// The standalone download: everything a programmer needs to program chips on
// its own (the download block, the flash driver, the main image, the info and
// BSL or data-flash images), one step per packet, then the reset that starts
// the programmer's standalone mode.

#include <cstdint>

namespace quorlin {

struct Context;

// Time budget (50 ms ticks) of the first download step; the package itself
// also counts as 500 gauge steps.
inline constexpr uint16_t kDownloadPackageLimit = 500;
// The info/BSL block and the single data-flash block count as 4 KB.
inline constexpr uint16_t kDownloadDataKB = 4;

// "下载": chip and file required; the collect step, then the download on every
// idle connected channel. AutoSequence keeps its value.
void SpdBtnDownLoadClick(Context& ctx);

// The steps, in order. MSP430: package, main blocks, info/BSL, complete.
// MSPM0: package, driver, main blocks, data flash (when DataFlashStep), complete.
void StartDownload(Context& ctx, int channel);
void StartDownloadDriver(Context& ctx, int channel);
void StartDownloadMain(Context& ctx, int channel);
void StartDownloadInfoBsl(Context& ctx, int channel);
void StartDownloadDataFlash(Context& ctx, int channel);
// The good end: counts the programmer in DownloadsDone, posts "Download
// Success!" and resets the programmer into standalone mode.
void CompleteDownload(Context& ctx, int channel);

}  // namespace quorlin
