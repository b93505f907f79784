// A client port in local mode over a scripted engine in this process: every
// request is recorded (code, body, the caller's sheet) and answered with the
// result and reply bytes set for its code.  Folders live under a temporary
// root of their own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "EngineServer.h"
#include "core/data/RVConstants.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "core/codes/RequestCodes.h"
#include "engine/system/EntryPoints.h"
#include "engine/system/SystemManager.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv::test {

// Routes the port's requests to handlers inside the test process. SetUp builds the folders, starts
// the engine system, installs one handler per request code and only then switches the port to
// local mode. A test sets an answer, calls the port and reads what arrived through Sent; DumpLine
// and ExpectBodiesRead pass those bytes to a Python script. TearDown undoes the setup in reverse,
// because the handlers point back into this object.
class ScriptedPortFixture : public ::testing::Test {
protected:
  struct TSent {
    std::uint16_t Code;
    std::string Body;
    std::string SheetName;  // of the caller's header
  };
  struct TAnswer {
    int Result = RESULT_OK;
    std::string Reply;
  };

  void SetUp() override {
    ::setenv("RAVLEN_REGISTRY", (root_ + "/registry.ini").c_str(), 1);
    prefs_.Dirs.SetRootDir(root_);
    std::filesystem::create_directories(prefs_.Dirs.GetFormsDir());
    std::filesystem::create_directories(prefs_.Dirs.GetPreferencesDir());
    std::filesystem::create_directories(prefs_.Dirs.DatabaseDir());
    std::filesystem::create_directories(prefs_.Dirs.PictureDir());
    InitRVSystem();
    manager_ = CurrentSystemManager();
    // Approves whatever it is asked, so the scripted answer decides the result and not the rights
    // of the user.
    manager_->SetAccessCheck([](const TRVUserID&, std::uint16_t, TRVRequestRight) { return int{RESULT_OK}; });
    // Both ends are included; a request code outside 1002 to 1130 gets no handler here.
    for (int code = 1002; code <= 1130; ++code) {
      manager_->SetHandler(static_cast<std::uint16_t>(code),
                           [this, code](const TRVUserID& caller, TStream& request, TStream& reply) {
                             std::lock_guard guard(mutex_);
                             // Reads up to the end of the request, so the record holds the whole
                             // body.
                             sent_.push_back({static_cast<std::uint16_t>(code),
                                              request.ReadBytes(request.Remaining()), caller.SheetName});
                             // The lookup creates a missing entry, so a code without a set answer
                             // replies RESULT_OK and no bytes.
                             const TAnswer& answer = answers_[static_cast<std::uint16_t>(code)];
                             reply.WriteBytes(answer.Reply);
                             return answer.Result;
                           });
    }
    port_.Prefs = &prefs_;
    port_.SetUserName("ann");
    port_.LocalEngine = LinkedEngine;
    port_.SetIsRemote(false);
  }
  void TearDown() override {
    // The port leaves local mode before the engine system it calls is shut down.
    port_.SetIsRemote(true);
    // Gives up this object's share of the manager ahead of the shutdown.
    manager_.reset();
    ShutdownRVSystem(true);
    ::unsetenv("RAVLEN_REGISTRY");
  }

  // Replaces an earlier answer for the code and stays in force until the next one; it is not used
  // up by a request.
  void Answer(std::uint16_t code, int result, std::string reply = {}) { answers_[code] = {result, std::move(reply)}; }
  template <typename Write>
  void AnswerWith(std::uint16_t code, int result, Write write) {
    // Lets the caller write the reply with stream functions, then stores the finished bytes.
    TMemoryStream reply;
    write(reply);
    Answer(code, result, reply.Bytes());
  }
  std::vector<TSent> Sent() {
    // Returns a copy made under the lock, so the caller can look through it without holding the
    // mutex.
    std::lock_guard guard(mutex_);
    return sent_;
  }
  void ClearSent() {
    std::lock_guard guard(mutex_);
    sent_.clear();
  }

  static void WriteSheet(const std::string& file, std::uint64_t version) { WriteSheetFile(file, version); }

  // One line of a body dump: "name code hex-body" ("-" for no bytes).
  static std::string DumpLine(const std::string& name, const TSent& sent) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // The unsigned type keeps the shift in range for high bytes: 0xAB gives index 10, then 11, so
    // "ab".
    for (unsigned char c : sent.Body) {
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
    return name + " " + std::to_string(sent.Code) + " " + (hex.empty() ? "-" : hex) + "\n";
  }
  // Has the Python reader next to this file (script) check the dump.
  void ExpectBodiesRead(const std::string& dump, const char* script) {
    WriteFileAtomic(root_ + "/bodies.txt", dump);
    // The script is looked up beside this header through __FILE__, so the source folder must be
    // there when the test runs.
    const auto checked = RunCommand("/usr/bin/python3 " +
                                    ShellQuote(std::filesystem::path(__FILE__).parent_path() / script) + " " +
                                    ShellQuote(root_ + "/bodies.txt"));
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_EQ(checked.output, "ok\n");
  }

  // Must stay ahead of root_, which is initialised from it; members are constructed in the order
  // of declaration.
  TempFolder temp_{"rvport"};
  const std::string root_ = temp_.path();
  TRVPrefs prefs_;
  TRVClientPort port_;
  std::shared_ptr<TRVSystemManager> manager_;
  std::mutex mutex_;
  std::vector<TSent> sent_;
  std::map<std::uint16_t, TAnswer> answers_;
};

}  // namespace rv::test
