// bench-deps: bench_fixtures engine_core
// The engine state: a load (1073) re-creating 1,000 sessions on ten
// databases with a sheet each, against the same sessions opening the same
// databases and sheets through 1017 and 1013 in process, in the same run.
// The users list: 1115 of 2,000 definitions against the list written and
// quick-compressed directly.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchRoot.h"
#include "core/base/PackedStrings.h"
#include "core/data/RVConstants.h"
#include "engine/core/Engine.h"
#include "core/codes/RequestCodes.h"

namespace {

namespace fs = std::filesystem;
using namespace rv;

// Spread evenly, this makes 100 sessions on each of the ten databases.
constexpr int kSessions = 1000;
constexpr int kDatabases = 10;
// Counts the accounts bench and boss as well, so the constructor adds 1,998 generated ones.
constexpr int kDefinitions = 2000;

// Takes any session number and wraps it: session 37 works on Db7 with Sheet7. A database is
// therefore always paired with the sheet of the same number.
std::string DatabaseName(int i) { return "Db" + std::to_string(i % kDatabases); }
std::string SheetName(int i) { return "Sheet" + std::to_string(i % kDatabases); }

// The master table gets the standard fields, any other table two key fields and a price, all
// strings of 20.
void TableDefs(const std::string& table, TRVFieldDefListObjectList& lists) {
  auto l = std::make_unique<TRVFieldDefList>();
  l->VersionDate = 1;
  l->KeyFields = {"ModelNumber", "DashCode"};
  if (table == "Master_General")
    for (const TRVStdField& f : RVStdFieldNames) l->AddFieldDef(table, "", std::string(f.Name), "", f.DataType, f.Size, "");
  else
    for (const char* field : {"ModelNumber", "DashCode", "Price"}) l->AddFieldDef(table, "", field, "", dtString, 20, "");
  lists.Add(std::move(l));
}

struct TRoot {
  // Has to come first, because manager and admin are references obtained from it while the members
  // are initialized.
  bench::TBenchRoot fixture{"rvstatebench"};
  TRVSystemManager& manager = fixture.Dispatcher();
  TRVEngine* engine = nullptr;
  TRVUserID& admin = fixture.Caller();
  std::string state;

  TRoot() {
    fixture.WriteSheet("RVMaster", "Master_General", 1);
    for (int d = 0; d < kDatabases; ++d) {
      // Only the folder is made; these databases start out without any products.
      fs::create_directories(fixture.Dirs().DatabaseDir() + DatabaseName(d) + ".RV5");
      fixture.WriteSheet(SheetName(d), SheetName(d) + "_Main", 1);
    }
    // The table name is worked out from the file name and must match what WriteSheet was given
    // above: Sheet3 leads to Sheet3_Main.
    InstallSheetContentLoader([](const std::string& file, const std::vector<std::string>&, TRVOpenFormData& d) {
      const std::string name = fs::path(file).stem().string();
      TableDefs(name == "RVMaster" ? "Master_General" : name + "_Main", d.FieldDefs);
    });
    TRVUserDefList defs;
    // Only these two passwords go through AddUser. The sessions run as bench, and boss is the
    // administrator who asks for the users list.
    defs.AddUser("bench", "pw");
    defs.AddUser("boss", "pw");
    defs.FindName("boss")->Administrator = true;
    for (int i = 0; i < kDefinitions - 2; ++i) {
      // Stored hashes are copied: hashing 2,000 passwords is not what is measured.
      auto def = std::make_shared<TRVUserDef>();
      def->Name = "user" + std::to_string(i);
      def->Password = defs.FindName("bench")->Password;
      def->Enabled = true;
      def->FullName = "User Number " + std::to_string(i);
      def->Email = def->Name + "@example.test";
      defs.Add(std::move(def));
    }
    // Written before StartEngine, so the accounts are on disk when the engine comes up.
    defs.SaveToFile(fixture.Dirs().GetAdminDir() + "RVUsers.bin");
    engine = &fixture.StartEngine();
    // LogOffAll recognizes this session by its instance name "admin" and spares it.
    fixture.LogOn("boss", "pw", "admin");

    TMemoryStream s;
    // The state is built by hand once: two numbers, the second being the session count, then for
    // each session five packed strings and a zero byte. The count must equal the number of records
    // that follow, and the strings must keep this order: user, address, database, sheet, instance.
    s.WriteI32(-1);
    s.WriteI32(kSessions);
    for (int i = 0; i < kSessions; ++i) {
      for (const std::string& text : {std::string("bench"), Address(i), DatabaseName(i), SheetName(i), Instance(i)})
        Norv_WritePackedStr(text, s);
      s.WriteU8(0);
    }
    state = s.Bytes();
  }

  // Gives each session an address of its own. The last part runs from 1 to 250 and the third part
  // goes up by one every 250 sessions: session 251 gets 1 and 2, session 999 gets 3 and 250.
  static std::string Address(int i) { return "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1); }
  static std::string Instance(int i) { return "i" + std::to_string(i); }

  // Sends a request as the host, not as a logged-on user. The bytes are put into a new stream each
  // time, so the saved state can be sent again and again.
  int Host(std::uint16_t code, const std::string& request) {
    TRVUserID host;
    host.HostCall = true;
    TMemoryStream in(request), out;
    return manager.ExecuteRequest(host, code, &in, out);
  }

  // Every session but the administrator's logged off.
  void LogOffAll() {
    // Goes from the end to the start, so a session that drops out of the list does not shift those
    // still to be visited.
    for (int i = engine->Users().Count() - 1; i >= 0; --i) {
      const TRVUserPtr u = engine->Users().Get(i);
      TRVUserID id;
      u->GetID(id);
      // The connection is filled in from the session's origin, so that the logoff names the very
      // session found in the list.
      id.ConnectionID = u->Origin.ConnectionID;
      if (u->InstanceID != "admin") engine->Logoff(id);
    }
  }
  // The sessions of the state, logged on without a database.
  void PlainSessions() {
    // Clears away the sessions of the repetition before, which still have their databases and
    // sheets open.
    LogOffAll();
    // The sessions are added straight to the list, without logon requests or password checks.
    // BM_OpenRequests builds the same instances and addresses again to reach them.
    for (int i = 0; i < kSessions; ++i)
      engine->Users().Add(engine->DatabaseFolder(), "bench", Instance(i), Address(i), {}, fixture.Dirs().GetTempDir());
  }
};

TRoot& Root() {
  static TRoot root;
  return root;
}

void BM_LoadState(benchmark::State& state) {
  TRoot& root = Root();
  for (auto _ : state) {
    // The server sends the state to an engine it has just loaded: no
    // sessions yet.
    state.PauseTiming();
    root.LogOffAll();
    state.ResumeTiming();
    // The count must be exactly 1,000. The administrator's session was still there before the
    // load, so this also shows that the load replaced the sessions and did not add to them.
    if (root.Host(REQUEST_SYSTEM_LOAD, root.state) != RESULT_OK || root.engine->Users().Count() != kSessions)
      state.SkipWithError("load failed");
  }
}

void BM_OpenRequests(benchmark::State& state) {
  TRoot& root = Root();
  for (auto _ : state) {
    state.PauseTiming();
    root.PlainSessions();
    state.ResumeTiming();
    // Each session sends two requests, and the order matters: the sheet is opened in the database
    // chosen just before.
    for (int i = 0; i < kSessions; ++i) {
      // User name, address and instance have to equal those PlainSessions used, or the request
      // would not belong to one of its sessions.
      TRVUserID id;
      id.UserName = "bench";
      id.Address = TRoot::Address(i);
      id.InstanceID = TRoot::Instance(i);
      TMemoryStream change, reply;
      Norv_WritePackedStr(DatabaseName(i), change);
      if (root.manager.ExecuteRequest(id, REQUEST_CHANGEDATABASE, &change, reply) != RESULT_OK)
        state.SkipWithError("change database failed");
      TMemoryStream open;
      Norv_WritePackedStr(SheetName(i), open);
      open.WriteU64(0);
      root.manager.ExecuteRequest(id, REQUEST_OPENQUOTESHEET, &open, reply);
    }
  }
}

void BM_UsersListRequest(benchmark::State& state) {
  TRoot& root = Root();
  // A state load logs every session off: the administrator's comes back
  // without a password check, which is not what is measured.
  if (!root.engine->Users().FindUser(root.admin, root.admin.Origin()))
    root.engine->Users().Add(root.engine->DatabaseFolder(), root.admin.UserName, root.admin.InstanceID,
                           root.admin.Address);
  for (auto _ : state) {
    // Made anew in each iteration, so every call reads its one-byte request from the start.
    TMemoryStream request(std::string(1, '\1')), reply;
    if (root.manager.ExecuteRequest(root.admin, REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED, &request, reply) != RESULT_OK)
      state.SkipWithError("1115 failed");
    benchmark::DoNotOptimize(reply.Bytes().data());
  }
}

void BM_UsersListDirect(benchmark::State& state) {
  TRoot& root = Root();
  for (auto _ : state) {
    TMemoryStream stream;
    // Writes the same definitions the engine holds in memory, so both sides of the comparison
    // handle the same 2,000 accounts.
    root.engine->UserDefs().SaveToStream(stream, true, 5, true, false);
    benchmark::DoNotOptimize(stream.Bytes().data());
  }
}

// One iteration per repetition, as both benchmarks that use this must have their sessions reset,
// untimed, before each pass.
void Setup(benchmark::internal::Benchmark* b) {
  rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)->Iterations(1));
}

BENCHMARK(BM_LoadState)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_OpenRequests)->UseRealTime()->Apply(Setup);
// The users list changes nothing on the engine, so its two benchmarks may repeat as often as the
// library likes.
BENCHMARK(BM_UsersListRequest)->UseRealTime()->Apply([](benchmark::internal::Benchmark* b) {
  rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond));
});
BENCHMARK(BM_UsersListDirect)->UseRealTime()->Apply([](benchmark::internal::Benchmark* b) {
  rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond));
});

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunInterleavedMedians(
      argc, argv, [] { Root(); },
      [](const TGoalReporter& reporter) {
        // Upper bounds on ratios: if the single requests take 400 ms, the state load may take 600
        // ms, and a users list written directly in 10 ms may take 13 ms as a request.
        PrintTimeGoal(reporter, "state-load-vs-open-requests", "BM_LoadState", "BM_OpenRequests", TGoalBound::kAtMost,
                      1.5);
        PrintTimeGoal(reporter, "users-list-vs-stream", "BM_UsersListRequest", "BM_UsersListDirect",
                      TGoalBound::kAtMost, 1.3);
      });
}
