// TNorvScriptLibrary: the general script library every calculator
// registers: string, number and date functions, bar-code masks, a store of
// script-wide globals, and the members of the string lists scripts hold.
// Its Mid, Right, Int, Split and Replace take the place of the
// interpreter's standard functions of those names.  Number texts use the
// engine's format settings (the calculator's).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/script/Engine.h"
#include "platform/text/AsciiCase.h"

namespace rv {

// A string list as scripts hold it (class TStringList, members of TStrings).
struct TScriptStringList {
  std::vector<std::string> Lines;
};

class TNorvScriptLibrary : public script::Library {
public:
  void Register(script::Engine& engine) override;

  // Where ODS and DoIf write their debug lines; without a receiver, the
  // debug output.  Scripts write product values there, so a calculator
  // passes them to its host's sink, and only in debug or trace mode.
  std::function<void(const std::string&)> OnDebugOutput;

  // The globals store: values set by one run are seen by later runs of the
  // same engine.
  std::map<std::string, script::Value, TextLess>& Globals() { return globals_; }

private:
  std::map<std::string, script::Value, TextLess> globals_;
};

// A new empty string list that the script owns (freed with its last
// reference); the class is the one the library registered on engine.
script::Value NewScriptStringList(script::Engine& engine);

// The rules behind the library's functions, for the hosts that need them
// too.
// Pattern walked: "*" takes the next character of value, anything else is
// copied; a "*" after value is used up ends the result.
std::string NorvMask(const std::string& value, const std::string& pattern);
// The result has width characters: text cut or padded with repetitions of
// pad (a blank when empty) at the end, or at the start.
std::string NorvPad(const std::string& text, const std::string& pad, int width, bool atStart);
// valueText in fixed point with decimals digits, zero-padded at the start
// to width; the sign stays in front of the zeros ("-0003.50").
std::string NorvFormatFloat(const std::string& valueText, int width, int decimals, const TFormatSettings& fs);

}  // namespace rv
