// libFuzzer target: any bytes as a Basic program must compile or fail with
// diagnostics, never crash, hang or leak; a program that compiles must give
// its syntax tree; the bytes as one expression must parse or fail cleanly.  Built and run by scripts/checks/script_fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/script/Engine.h"
#include "platform/script/Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One engine for all inputs: setting a new source drops the old program,
  // and names a program only reads leave no binding behind.
  static rv::script::Engine engine;
  engine.SetSource(std::string(reinterpret_cast<const char*>(data), size));
  const auto& errors = engine.Compile();
  for (const rv::script::Diagnostic& d : errors)
    if (d.line < 1 || d.column < 1 || d.message.empty()) __builtin_trap();
  if (errors.empty()) (void)engine.SyntaxTree();
  // The same bytes as one expression, as the debugger's evaluation parses it.
  std::vector<rv::script::Diagnostic> exprErrors;
  (void)rv::script::ParseExpression(std::string(reinterpret_cast<const char*>(data), size), exprErrors);
  return 0;
}
