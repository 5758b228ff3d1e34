#pragma once
// Serial numbers on the serial-number page: the display radix, which fields
// can be edited, and the online number that automatic programming writes into
// the image before it starts.

namespace quorlin {

struct Context;

// The fields that only serial numbers use are enabled exactly when
// CheckBoxSN is ticked; SNEditH also needs CheckBox8B.
void CheckBoxSNClick(Context& ctx);
void CheckBox8BClick(Context& ctx);
// Rewrites SNEdit and SNEditH in decimal when ChkBoxSNDP is ticked, else as
// 0x and eight hexadecimal digits.
void ChkBoxSNDPClick(Context& ctx);

// Writes SnHigh:SnLow into the image at SnAddress (SnLength bytes, low byte
// first unless ChkBoxOrder asks for the reverse), refreshes the checks of the
// area it landed in and reports the current and next numbers.
void InsertSerialNumber(Context& ctx);

// Automatic programming, after the collect step: when online serial numbers
// are on, moves the number on by SnStep if the previous automatic run wrote
// one and ended good on a channel, then inserts it.
void PrepareOnlineSerialNumber(Context& ctx);

}  // namespace quorlin
