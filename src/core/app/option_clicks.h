#pragma once
// The main window's own rules: the option check boxes that enable their
// spin edits (ops/option_enabling.h), the message panel's pop-up item and the
// key that starts automatic programming.

#include "ops/option_enabling.h"

namespace quorlin {

struct Context;
struct RunState;

// "Clear Information" of the message panel's pop-up menu.
void ClearInformation1Click(Context& ctx);

// "English messages": switches between the Chinese and the English texts, the
// controls' captions with them.
void EnglishMessages1Click(Context& ctx);

// Space or Enter starts automatic programming once a chip is chosen and a file
// is loaded; every other key, and these keys otherwise, do nothing.
bool KeyStartsAutoProgramming(const RunState& run, int key);

}  // namespace quorlin
