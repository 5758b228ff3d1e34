#pragma once
// The port list, the find button that starts a search of the programmers, and
// the two menu commands that act on every port.

#include <string>

namespace quorlin {

struct Context;
struct Controls;

// Rebuilds the port list (ComboBoxCOM) from ConfigFxz.ini when it exists,
// else from the system's free adapter ports, and sets ChannelCount (at most 10).
void BuildPortList(Context& ctx);

// The find button: unlinks and closes every channel, rebuilds the port list
// and opens one port per listed channel. The identity requests go out from
// SearchTick once the ports have settled; the replies arrive through the
// receive path. A port that cannot be opened ends the search with its error
// text in a box and in the panel.
void BitBtnFindDevClick(Context& ctx);

// Takes the entry of a lost port out of the port list; "请连接设备......"
// once none is left.
void RemovePortListEntry(Context& ctx, const std::string& port);

// A programmer found again on its slot: its port goes back in the port list.
void ListPortAgain(Controls& controls, const std::string& port);

// Menu "启用联机监控（复位）": reset every connected programmer of the list.
void ResetProgXClick(Context& ctx);

// Menu "断开COM口连接": close every open port; the channels stay as they are.
void OpenComXClick(Context& ctx);

}  // namespace quorlin
