#pragma once
// Serial numbers on the serial-number page: the display radix, which fields
// can be edited, and the online numbers that an automatic run gives each chip.

#include <cstdint>

namespace quorlin {

struct Context;
struct Controls;

// The fields that only serial numbers use are enabled exactly when
// CheckBoxSN is ticked; SNEditH also needs CheckBox8B.
void CheckBoxSNClick(Context& ctx);
void CheckBox8BClick(Context& ctx);
// Rewrites SNEdit and SNEditH in decimal when ChkBoxSNDP is ticked, else as
// 0x and eight hexadecimal digits.
void ChkBoxSNDPClick(Context& ctx);

// Automatic programming writes serial numbers: ChkBoxPCSN and CheckBoxSN are
// both ticked.
bool OnlineSerialNumbersOn(const Controls& controls);

// An automatic run with online serial numbers, after the collect step: the
// run begins at the collected number, each channel it starts takes the next
// one (its rank among them x SnStep above the first, SnLength bytes, low byte
// first unless the order is reversed) and is shown it, and at the end SnLow
// (and SnHigh for 8 bytes) moves past every number taken, so that a number
// is never given twice, whether its chip ends good or not. With a series in
// force the numbers of every channel to start are reserved from it at once
// instead, with its step and length; false when they could not be: nothing
// is to be started then (a panel line said why).
bool BeginOnlineSerialRun(Context& ctx);
// Gives the channel its number, then starts its automatic erase. The shared
// images stay as they are: the channel's packets carry the number and the
// checks of its own images.
void StartAutoEraseWithSerialNumber(Context& ctx, int channel);
// Moves the number on and reports the run's first number and the next one;
// numbers from a series leave the panel's number as it is.
void EndOnlineSerialRun(Context& ctx);

}  // namespace quorlin
