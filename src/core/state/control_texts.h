#pragma once
// The controls' texts in the language in force.

#include <functional>
#include <string>

namespace quorlin {

struct Controls;

// Every text of the controls that the operator reads: captions, hints,
// items, labels, the status bar, the gauges' words. The port list's items are
// port names and stay out.
void ForEachControlText(Controls& controls, const std::function<void(std::string&)>& visit);

// Sets every control's text that has two forms to the form LangEnglish
// chooses; a text the program wrote at run time (a chip name, a port, a
// checksum) keeps its value. Run at start-up before the window is shown and
// whenever LangEnglish changes.
void ApplyLanguage(Controls& controls, bool english);

}  // namespace quorlin
