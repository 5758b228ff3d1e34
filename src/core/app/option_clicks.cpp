/*
 * Small handlers of the main window: clearing the message panel, switching language and reapplying
 * captions, and deciding whether a key starts automatic programming.
 */
#include "app/option_clicks.h"

#include "state/context.h"
#include "state/control_texts.h"

namespace quorlin {

void ClearInformation1Click(Context& ctx) {
  ctx.panel.Clear();
}

void EnglishMessages1Click(Context& ctx) {
  ctx.state.LangEnglish = ctx.state.LangEnglish ? 0 : 1;
  ApplyLanguage(ctx.controls, EnglishChosen(ctx));
}

bool KeyStartsAutoProgramming(const RunState& run, int key) {
  const bool startKey = key == ' ' || key == '\r' || key == '\n';
  return startKey && run.ImageLoaded != 0 && run.ChipChosen != 0;
}

}  // namespace quorlin
