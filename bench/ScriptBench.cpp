// bench-deps: platform_script lua5.4
// The Basic engine against Lua 5.4 on the same three loop-heavy programs:
// arithmetic, string building, and member calls on a host object.  Goal:
// each within 3x of Lua's time.
#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench/BenchGoals.h"
#include "platform/script/Engine.h"

namespace {

using rv::script::CallContext;
using rv::script::Engine;
using rv::script::Value;

// Runs the same three routines through two script engines and compares their times and results.
// BasicSide and LuaSide each set up an interpreter with a host Counter and offer the same Call(),
// so the Program template can time either one. Every call passes kLoops as n. After the timed
// runs, main checks that both sides agree before it prints a goal.
constexpr int kLoops = 100000;

const char* kBasic = R"(
Function Arith(n)
  total = 0
  For i = 1 To n
    total = total + (i Mod 7) * 3 - i \ 5
  Next
  Arith = total
End Function

Function Build(n)
  total = 0
  For i = 1 To n \ 10
    line = ""
    For j = 1 To 10
      line = line & CStr(j) & ";"
    Next
    total = total + Len(line)
  Next
  Build = total
End Function

Function Calls(n)
  total = 0
  For i = 1 To n
    Counter.Add i
    total = total + Counter.Value
  Next
  Calls = total
End Function
)";

const char* kLua = R"(
function Arith(n)
  local total = 0
  for i = 1, n do
    total = total + (i % 7) * 3 - i // 5
  end
  return total
end

function Build(n)
  local total = 0
  for i = 1, n // 10 do
    local line = ""
    for j = 1, 10 do
      line = line .. tostring(j) .. ";"
    end
    total = total + #line
  end
  return total
end

function Calls(n)
  local total = 0
  for i = 1, n do
    Counter:Add(i)
    total = total + Counter:Value()
  end
  return total
end
)";

struct Counter {
  std::int64_t sum = 0;
};

// ---- Basic ----

struct BasicSide {
  Engine engine;
  Counter counter;
  BasicSide() {
    rv::script::ClassInfo& cls = engine.Class("TCounter");
    cls.Method("Add", 1, [](CallContext& c) {
      c.Self<Counter>().sum += c.Arg(0).ToInt64();
      return Value();
    });
    cls.Property("Value", [](CallContext& c) { return Value::Int(c.Self<Counter>().sum); });
    // The script works on this object's own member through its address, so a BasicSide has to stay
    // where it was built.
    engine.BindObject("Counter", Value::Object(&counter, &cls));
    engine.SetSource(kBasic);
    if (!engine.Compile().empty()) throw std::runtime_error("benchmark script does not compile");
  }
  std::int64_t Call(const char* routine) {
    const Value n(kLoops);
    Value result;
    engine.Run(routine, std::span<const Value>(&n, 1), &result);
    return result.ToInt64();
  }
};

// ---- Lua ----

int LuaAdd(lua_State* L) {
  // Argument 1 is the object before the colon in Counter:Add(i). Any value without the "Counter"
  // metatable raises a Lua error instead of being cast.
  auto* c = static_cast<Counter*>(luaL_checkudata(L, 1, "Counter"));
  c->sum += luaL_checkinteger(L, 2);
  // The return value tells Lua how many results were pushed.
  return 0;
}

int LuaValue(lua_State* L) {
  auto* c = static_cast<Counter*>(luaL_checkudata(L, 1, "Counter"));
  lua_pushinteger(L, c->sum);
  return 1;
}

struct LuaSide {
  lua_State* L = luaL_newstate();
  Counter* counter = nullptr;
  LuaSide() {
    luaL_openlibs(L);
    // Lua owns this memory and frees it in lua_close; the global set below keeps it from being
    // collected earlier. Counter needs no destructor, so there is no __gc.
    counter = static_cast<Counter*>(lua_newuserdatauv(L, sizeof(Counter), 0));
    new (counter) Counter();
    // The name must match the one given to luaL_checkudata.
    luaL_newmetatable(L, "Counter");
    lua_newtable(L);
    lua_pushcfunction(L, LuaAdd);
    lua_setfield(L, -2, "Add");
    lua_pushcfunction(L, LuaValue);
    lua_setfield(L, -2, "Value");
    // The stack holds userdata, metatable and method table. This pops the method table into the
    // metatable's __index, the next call pops the metatable, and lua_setglobal pops the userdata.
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "Counter");
    if (luaL_dostring(L, kLua) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
  }
  ~LuaSide() { lua_close(L); }
  std::int64_t Call(const char* routine) {
    lua_getglobal(L, routine);
    lua_pushinteger(L, kLoops);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
    const std::int64_t r = lua_tointeger(L, -1);
    // lua_pcall replaced the function and its argument with one result; popping it keeps the stack
    // level over repeated calls.
    lua_pop(L, 1);
    return r;
  }
};

template <class Side>
void Program(benchmark::State& state, const char* routine) {
  // Built outside the timed loop, so setup and compiling are not measured. The counter carries
  // over between passes, so each further "Calls" pass returns a larger total.
  Side side;
  std::int64_t r = 0;
  for (auto _ : state) {
    r = side.Call(routine);
    benchmark::DoNotOptimize(r);
  }
  state.counters["result"] = static_cast<double>(r);
}

void Basic(benchmark::State& state, const char* routine) { Program<BasicSide>(state, routine); }
void Lua(benchmark::State& state, const char* routine) { Program<LuaSide>(state, routine); }

// Five runs of each, interleaved; the goals compare medians.
void Repeat(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)); }

// "arith" forms the benchmark name that main looks up as "Basic/arith"; "Arith" is the routine
// called in the script.
BENCHMARK_CAPTURE(Basic, arith, "Arith")->UseRealTime()->Apply(Repeat);
BENCHMARK_CAPTURE(Lua, arith, "Arith")->UseRealTime()->Apply(Repeat);
BENCHMARK_CAPTURE(Basic, strings, "Build")->UseRealTime()->Apply(Repeat);
BENCHMARK_CAPTURE(Lua, strings, "Build")->UseRealTime()->Apply(Repeat);
BENCHMARK_CAPTURE(Basic, calls, "Calls")->UseRealTime()->Apply(Repeat);
BENCHMARK_CAPTURE(Lua, calls, "Calls")->UseRealTime()->Apply(Repeat);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  // CPU time is less disturbed than wall time on a busy machine.
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Both sides compute the same results, so the comparison is of like with like.
  if (BasicSide().Call("Arith") != LuaSide().Call("Arith") || BasicSide().Call("Build") != LuaSide().Call("Build") ||
      BasicSide().Call("Calls") != LuaSide().Call("Calls")) {
    // Each Call compared above ran on a newly built side, so both counters started at zero. A
    // mismatch ends the program with status 1 and no goals printed.
    std::printf("the Basic and Lua programs disagree\n");
    return 1;
  }
  for (const char* name : {"arith", "strings", "calls"})
    PrintTimeGoal(reporter, std::string("script-") + name + "-vs-lua", std::string("Basic/") + name,
                  std::string("Lua/") + name, TGoalBound::kAtMost, 3);
  return 0;
}
