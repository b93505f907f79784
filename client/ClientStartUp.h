// The client's start-up order: every unit that sets up process-wide state
// runs once, in one explicit list, after the application object exists
// (the screen's resolution needs it) and before the first window.  Later
// units rely on earlier ones: the XML output's code lists are read from the
// system folder of the preferences, which must exist by then.
//
// A unit that fails is reported as "<Unit>.initialization Error: <message>".
// The preferences (RVReg), the program settings (RVConstants) and the
// global batch (RVBatch) are not needed to go on; any other failure stops
// the start.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/text/FormatSettings.h"

namespace rv {

struct TClientStartUnit {
  std::string Name;      // the unit's name in its failure message
  bool StopsStart;       // a failure ends the start
  std::function<void()> Run;
  // The unit's run-once guard: set as it starts, so a second pass does
  // nothing even after a failure.
  bool* Ran;
};

// What the units take from the running program.
struct TClientStartEnvironment {
  std::string Edition;
  std::string Root;  // the install; "" for the registered one
  int PixelsPerInchX = 96;
  int PixelsPerInchY = 96;
  TFormatSettings Regional = UserFormatSettings();
};

// The units, in their order.
std::vector<TClientStartUnit> ClientStartUnits(const TClientStartEnvironment& environment);

// The failure message of a unit: the message as it is when it already
// names the unit, else "<unit>.initialization Error: <message>".
std::string StartUnitErrorText(const std::string& unit, const std::string& message);

// Runs each unit that has not run yet; report receives each failure's
// message.  Answers false when a unit that stops the start failed (the
// units after it do not run).
bool RunClientStartUnits(const std::vector<TClientStartUnit>& units,
                         const std::function<void(const std::string& message)>& report);

}  // namespace rv
