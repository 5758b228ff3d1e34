#pragma once
// The main-flash checksums in the panel and status bar, and the hidden
// checksum tools.

namespace quorlin {

struct Context;

// Recomputes the main-flash checksums and shows them in the panel and status bar.
void UpdateMainChecksums(Context& ctx);

// "Clc Blank CRC": BlankCrc32Calc of SpinEditKB into EditCRC.
void ButtonXClick(Context& ctx);
// "Get CRC TAB": the 256 table entries as 32 panel lines.
void ButtonTClick(Context& ctx);

}  // namespace quorlin
