// The sample programs under tests/programs (also the seeds of the parser's
// fuzz run) in the shapes that the system's own script builders produce:
// sheet calculations, Excel mapping, reports, XML templates.  Each compiles
// and runs against stand-ins for the names its host binds; broken.bas must
// report its errors and nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/script/Engine.h"

namespace rv::script {
namespace {

std::filesystem::path ProgramsDir() {
  if (const char* src = std::getenv("RV_SOURCE_DIR")) {
    const auto dir = std::filesystem::path(src) / "platform" / "script" / "tests" / "programs";
    if (std::filesystem::is_directory(dir)) return dir;
  }
  return std::filesystem::path(__FILE__).parent_path() / "programs";
}

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One object that answers every member and every call with an empty text.
struct Anything {
  int dummy = 0;
};

void BindStandIns(Engine& e, Anything& any) {
  ClassInfo& cls = e.Class("TAnything");
  cls.DynamicMembers([&any, &cls](CallContext& c) -> Value {
                       if (c.member == "Command" || c.member == "Link") return Value::Object(&any, &cls);
                       return Value(std::int32_t{1});
                     },
                     [](CallContext&, const Value&) {});
  for (const char* name : {"Q", "U", "M", "A", "S", "XLDefs", "Report", "dgData", "RVForm"})
    e.BindObject(name, Value::Object(&any, &cls));
  for (const char* name : {"SetUseAltData", "XMLWrite", "xOut", "gotoProduct", "Tag", "TagNE", "AppendString"})
    e.DefineFunction(name, 0, kAnyCount, [](CallContext&) { return Value(); });
  e.DefineFunction("_CR", 0, [](CallContext&) { return Value("\r\n"); });
  e.DefineEnum({{"taLeftJustify", 0}, {"rsTitle", 0}, {"DT_RIGHT", 2}});
  e.DefineVariable("currentProduct", Value(0));
  e.DefineVariable("NUM_PRODUCTS", Value(2));
  e.DefineFunction("nextProduct", 0, [&e](CallContext&) {
    e.SetVariable("currentProduct", Value(e.GetVariable("currentProduct").ToInt() + 1));
    return Value();
  });
  e.DefineVariable("Row", Value(0));
  e.DefineVariable("bUseAltData", Value(false));
  e.DefineVariable("InputRow", Value(0));
  e.DefineVariable("Link1", Value(0));
}

TEST(Programs, SamplesCompileAndRun) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ProgramsDir())) {
    if (entry.path().extension() != ".bas") continue;
    ++count;
    Engine e;
    Anything any;
    BindStandIns(e, any);
    e.SetLimits({100000, 100});
    e.SetSource(Read(entry.path()));
    const auto& errors = e.Compile();
    if (entry.path().stem() == "broken") {
      std::vector<int> lines;
      for (const Diagnostic& d : errors) lines.push_back(d.line);
      EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 5, 8, 9, 11})) << e.Errors().size();
      continue;
    }
    ASSERT_TRUE(errors.empty()) << entry.path() << ": line " << errors[0].line << ": " << errors[0].message;
    EXPECT_NO_THROW(e.Run()) << entry.path();
  }
  EXPECT_GE(count, 6);
}

}  // namespace
}  // namespace rv::script
