#pragma once
// Programmers plugged back in: a slot whose programmer was lost (or absent at
// the search) is looked at every second, and a programmer that is back on the
// same link, or with the same USB serial number, is opened, identified and
// linked again without a new search.

#include <string>

#include "seams/device_tree.h"
#include "state/channel.h"

namespace quorlin {

struct Context;

// Timer1 ticks between two looks: one second.
inline constexpr int kReplugLookTicks = 20;

// The search opened (or, for an absent link, would have opened) channel's
// port by name: remembers how to know its programmer again.
void LearnSlot(Channel& ch, const DeviceTree& deviceTree, const std::string& name);

// The channel's port was lost: look for its programmer from now on, when the
// search learnt how to know it.
void AwaitReplug(Channel& ch);

// Every Timer1 tick: sends the identity requests of reopened ports once they
// have settled, and each second opens the ports whose programmer is back.
void ReplugTick(ChannelTable& channels, const DeviceTree& deviceTree, int& lookTicks);

// A reopened channel's programmer answered as expected: the channel is linked
// again with the line "Ck: programmer found again on PORT", and DevicesFound
// counts it unless it did before it was lost. (The caller lists the port again.)
void AnnounceReplug(Context& ctx, int channel);

}  // namespace quorlin
