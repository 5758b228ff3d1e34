#pragma once

namespace quorlin {

struct Context;

// Every 50 ms: each busy channel's timed gauge moves on by one and its
// time-out counts down; a step whose time runs out ends failed with
// "命令执行操作超时！".
void WatchdogTick(Context& ctx);

}  // namespace quorlin
