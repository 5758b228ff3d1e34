#pragma once
// The window's chip commands: each checks its preconditions, runs the collect
// step and starts its first step on every idle connected channel.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "ops/lock_guard.h"
#include "seams/prompter.h"
#include "state/channel.h"
#include "state/step_codes.h"
#include "state/texts.h"

namespace quorlin {

class Clock;
class MessagePanel;
struct Context;

// What a command needs before it may start; checked in this order, the first
// missing one shown in an information box.
struct CommandNeeds {
  bool File = false;      // an image is loaded
  bool Channel1 = false;  // channel 1 is connected
  TextId Channel1Missing = TextId::ConnectDeviceFirst;
  LockingCommand Locks = LockingCommand::None;  // a lock for good needs the operator's consent
};

// A refusal or failure the operator must not miss, for nobody may be watching
// the panel: a panel line and a box of the kind given with the same text.
void WarnOperator(MessagePanel& panel, const Clock& clock, Prompter& prompter, const std::string& text,
                  BoxKind kind = BoxKind::Warning);

// A chip is chosen, then the needs above (a command that needs the file also
// needs it ready: ImageReady), then the permanent-lock check. False after the
// box or the refusal was shown.
bool CheckPreconditions(Context& ctx, const CommandNeeds& needs);

// The loaded image may be programmed: it was read without bad lines and holds
// no data outside the chip. Otherwise a panel line and a warning box say why.
bool ImageReady(Context& ctx);

// Commands aimed at given channels do not take a channel that runs a step:
// when any of them is busy, one panel line names the busy ones and false is
// returned, and nothing is to be sent.
bool ChannelsIdle(Context& ctx, std::span<const int> channels);

using ChannelStarter = void (*)(Context& ctx, int channel);

// The commands of these steps can be built: an MSPM0 operation needs its
// flash driver piece. Otherwise a warning box and a panel line say why the
// command does not start, and false is returned.
bool DriverReadyFor(Context& ctx, std::initializer_list<StepCode> steps);

// For every channel slot of the port list in order: the received bytes are
// dropped, single-step commands clear AutoSequence, and an idle connected
// channel gets its first step. operation names the chain in the production
// record (the run command's OP word); null for a chain that works on no chip.
enum class AutoSequenceRule { Clear, Keep };
void StartOnIdleChannels(Context& ctx, AutoSequenceRule rule, ChannelStarter first, const char* operation);
// The channel StartOnIdleChannels starts: connected and running no step. Numbers
// reserved for the channels it counts must match the channels it starts.
bool IdleAndConnected(const Channel& ch);
// The channels StartOnIdleChannels would start now, in channel order: the idle
// connected ones of the port list's channelCount slots.
std::vector<int> ChannelsTakingPart(const ChannelTable& channels, int channelCount);

// Preconditions, the collect step, the driver check of the first step, then
// StartOnIdleChannels. False when the command did not get that far.
bool RunChipCommand(Context& ctx, const CommandNeeds& needs, AutoSequenceRule rule, ChannelStarter first,
                    StepCode firstStep, const char* operation);

void SpdBtnBlankChkClick(Context& ctx);
void SpdBtnEraseClick(Context& ctx);
void SpdBtnProgClick(Context& ctx);
void SpdBtnVerifyClick(Context& ctx);
void SpdBtnWtNoMAClick(Context& ctx);
void SpdBtnFuseClick(Context& ctx);
void AutoProg1Click(Context& ctx);
void DSSMMASSERASE1Click(Context& ctx);
void DSSMFactoryReset1Click(Context& ctx);
void ButtonDSSMClick(Context& ctx);
// "查空" of the fuse: checks its preconditions and sends nothing.
void CheckFuseBtnClick(Context& ctx);

}  // namespace quorlin
