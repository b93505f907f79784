// The commands' messages (client/SessionCommands.h) shown in the message
// dialog, with a toolbar picture in place of the icon when they name one.
#pragma once

#include "client/SessionCommands.h"

namespace rv {

struct TMessageDlgOptions;

TMessageDlgOptions ClientMessageOptions(const TClientMessage& message);
// The index of the button pressed; -1 when the dialog was closed.
int ShowClientMessage(const TClientMessage& message);

}  // namespace rv
