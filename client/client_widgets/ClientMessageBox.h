// The commands' messages (client/SessionCommands.h) shown in the message
// dialog, with a toolbar picture in place of the icon when they name one.
#pragma once

#include "client/SessionCommands.h"

namespace rv {

class TDialogPrompts;
struct TMessageDlgOptions;

TMessageDlgOptions ClientMessageOptions(const TClientMessage& message);
// The index of the button pressed; -1 when the dialog was closed.
int ShowClientMessage(const TClientMessage& message);
// The same through prompts (which tests replace).
int AskClientMessage(TDialogPrompts& prompts, const TClientMessage& message);

}  // namespace rv
