// Helpers shared by the engine's test programs.
#pragma once

#include <cctype>
#include <string>

#include "platform/script/Engine.h"

namespace rv::script::testing {

// Short readable names for table cases in test listings.
inline std::string Shown(const char* text) {
  std::string out;
  for (; *text && out.size() < 40; ++text) out += std::isalnum(static_cast<unsigned char>(*text)) ? *text : '_';
  return out;
}

// Runs the program on the engine and answers the main block's variable var
// as "Type:text", or the first compile or run-time error.
inline std::string RunAndShow(Engine& e, const std::string& source, const char* var = "r") {
  e.SetSource(source);
  const auto& errors = e.Compile();
  if (!errors.empty()) return "compile error: " + errors[0].message;
  try {
    e.Run();
  } catch (RuntimeError& err) {
    return "runtime error at " + std::to_string(err.Line()) + ": " + err.what();
  }
  const Value v = e.GetVariable(var);
  if (v.IsNull()) return "Null:";
  if (v.IsArray()) return "Array:";
  if (v.IsObject()) return std::string("Object:") + v.TypeName();
  return std::string(v.TypeName()) + ":" + v.ToString();
}

}  // namespace rv::script::testing
