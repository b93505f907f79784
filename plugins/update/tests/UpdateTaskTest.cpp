// The Update task plug-in, loaded as hosts load it, against an update site
// served over loopback.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/settings/Prefs.h"
#include "core/settings/TaskParams.h"
#include "engine/tasklib/TaskLibrary.h"
#include "plugins/frame/tests/TestTaskHost.h"
#include "plugins/update/engine/tests/UpdateSiteFixture.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TSiteFile;
using test::WriteAll;

// Where Publish puts the list below www/. "rvserver" is in lower case because the run asks for the
// AppType "RVServer" in that form.
constexpr const char* kLists = "2024/_lists/rvserver/";

// Runs the loaded plug-in against the fixture's site, while host_ records what it reports. Each
// test gets a new object, so the reports start empty and the site starts unpublished.
class UpdateTask : public test::UpdateSite {
protected:
  void SetUp() override {
    // Must come first: it creates the key pair and starts the server that Port() asks for its
    // number.
    UpdateSite::SetUp();
    registry_ = dir_ / "registry.ini";
    std::ofstream(registry_) << "[HKEY_LOCAL_MACHINE\\Software\\Norvane\\Ravlen Enterprise]\nUpdatePublicKey=s:"
                             << PublicKey() << "\n";
    // The plug-in is loaded into this process, so it sees the variable. The file it points to
    // names the public key matching the one Publish signs with by default.
    setenv("RAVLEN_REGISTRY", registry_.c_str(), 1);
  }
  // The variable belongs to the whole process, so it would otherwise still point into this test's
  // folder when the next test runs.
  void TearDown() override { unsetenv("RAVLEN_REGISTRY"); }

  // The host's run values: the site on loopback unless the test sets another.
  TTaskParamList Params() const {
    TTaskParamList p;
    p.Name = "Update";
    p.AddParam("AltUpdateSite", "127.0.0.1:" + Port(), tptString, true);
    p.AddParam("AppType", "RVServer", tptString, false);
    return p;
  }
  std::string Port() const { return std::to_string(server_->Port()); }
  std::string Prefs() const {
    TRVPrefs prefs;
    prefs.UseRegistry = false;
    // The root is the temporary folder itself. Installed files are then expected in its System/
    // folder, which is the fixture's Root().
    prefs.Dirs.SetRootDir(dir_.path());
    return prefs.GetXMLText();
  }
  // Goes through host_, so the run has call-backs that record its reports and can stop it.
  std::int32_t Run(const TTaskParamList& params) { return host_.Run(plugin_, params.GetXML(false, false), Prefs()); }

  std::string registry_;
  TTaskLibrary plugin_{RV_PLUGIN_FILE};
  test::TTestTaskHost host_;
};

TEST_F(UpdateTask, NameAndDescriptionFollowTheContract) {
  ASSERT_TRUE(plugin_.Loaded());
  EXPECT_EQ(plugin_.GetTaskName(), "Update");
  TTaskParamList desc;
  desc.LoadFromXML(plugin_.GetParameterDescriptions());
  EXPECT_EQ(desc.Name, "Update");
  for (const char* name : {"ProxyEnabled", "ProxyAddress", "ProxyPort", "ProxyVersion", "ProxyAuthentication",
                           "ProxyUserID", "ProxyPassword", "IncludeDebugInfoInLog", "AltUpdateSite"}) {
    // Names the parameter in a failure message, since the same checks serve the whole list.
    SCOPED_TRACE(name);
    const TTaskParam* p = desc.Find(name);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->SaveValue);
  }
  EXPECT_EQ(desc.Find("ProxyPort")->CompName, "seProxyPort");
  EXPECT_TRUE(desc.Find("ProxyPassword")->Secret);
  EXPECT_FALSE(desc.GUILines.empty());
  // The name through a buffer of exactly its length, and one too short.
  auto getName = reinterpret_cast<rv_get_task_name_fn>(dlsym(plugin_.Handle(), "GetTaskName"));
  // Seven x's and a terminator, so that any byte written by a refused call shows.
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(getName(buffer, 5), RV_TASK_TOO_LONG);
  EXPECT_STREQ(buffer, "xxxxxxx");
  // The length 6 counts the letters without the terminator, yet a terminator is written as well:
  // otherwise the last x would stay and the buffer would read "Updatex". A caller therefore needs
  // one byte more than the length it passes.
  EXPECT_EQ(getName(buffer, 6), RV_TASK_DONE);
  EXPECT_STREQ(buffer, "Update");
  EXPECT_EQ(dlsym(plugin_.Handle(), "GetUpdateURL"), nullptr);
}

TEST_F(UpdateTask, InstallsFromTheSiteAndAnswersReplacedFiles) {
  const std::string sheet(9000, 'q');
  // 7FFFFFFF00000000 is very high but still positive as a signed 64-bit stamp; with a leading F it
  // would count as older. The hash of 64 ones does not match the bytes published for "tampered".
  Publish({{"Quote", ".rvx.apz", "7FFF0000", "x/2024/forms/", sheet, true},
           {"tool", ".so", "7FFFFFFF00000000", "x/2024/bin/", "program"},
           {"tampered", ".rvr", "7FFFFFFF00000000", "x/2024/bin/", "bad", false, std::string(64, '1')},
           {"..", ".txt", "7FFFFFFF00000000", "x/2024/bin/", "escape"}},
          {}, kLists);
  // A file that fails its check is reported and left out, but the others are still installed and
  // decide the answer.
  EXPECT_EQ(Run(Params()), RV_TASK_REPLACED_PROGRAMS) << host_.Dump();
  EXPECT_EQ(ReadAll(Root() + "forms/Quote.rvx"), sheet);
  EXPECT_EQ(ReadAll(Root() + "bin/tool.so"), "program");
  EXPECT_FALSE(fs::exists(Root() + "bin/tampered.rvr"));
  EXPECT_FALSE(fs::exists(dir_ / "escape"));
  // The rejected download must leave nothing behind either. The folder has to exist, as is_empty
  // throws when it does not.
  EXPECT_TRUE(fs::is_empty(Temp()));
  EXPECT_TRUE(host_.Has(RV_TASK_LOG_LINE, "-----Update Started-----")) << host_.Dump();
  EXPECT_TRUE(host_.Has(RV_TASK_LOG_LINE | RV_TASK_ERROR, "Error getting tampered.rvr"));
  // The list comes from the lower-cased edition's folder.
  EXPECT_NE(server_->Log().find("/2024/_lists/rvserver/files.zip"), std::string::npos) << server_->Log();
  // Without ShowProgress nothing is sent for a window.
  EXPECT_TRUE(host_.Lines(RV_TASK_PROGRESS).empty());
  EXPECT_FALSE(host_.Mentions("Connecting via HTTP"));
}

TEST_F(UpdateTask, CurrentFilesAnswerDoneAndTheWindowGetsItsLines) {
  // A signed list without files: the pass succeeds with nothing to replace, so it answers DONE and
  // not REPLACED_PROGRAMS.
  Publish({}, {}, kLists);
  TTaskParamList params = Params();
  params.AddParam("ShowProgress", "True", tptBoolean, false);
  EXPECT_EQ(Run(params), RV_TASK_DONE) << host_.Dump();
  EXPECT_TRUE(host_.Has(RV_TASK_LOG_LINE, "Connecting via HTTP"));
  EXPECT_TRUE(host_.Has(RV_TASK_LOG_LINE, "Ravlen Successfully Updated."));
  EXPECT_TRUE(host_.Has(RV_TASK_PROGRESS, "status:Download Complete")) << host_.Dump();
}

TEST_F(UpdateTask, ProgressPartsReachTheWindow) {
  Publish({{"a", ".txt", "7FFFFFFF00000000", "x/2024/", "first"}, {"b", ".txt", "7FFFFFFF00000000", "x/2024/", "second"}},
          {}, kLists);
  TTaskParamList params = Params();
  params.AddParam("ShowProgress", "True", tptBoolean, false);
  EXPECT_EQ(Run(params), RV_TASK_REPLACED_PROGRAMS);
  EXPECT_TRUE(host_.Has(RV_TASK_PROGRESS, "files:Downloading file 2 of 2")) << host_.Dump();
  const auto parts = host_.Lines(RV_TASK_PROGRESS);
  // This looks for a whole line equal to "file:", with no text after the prefix. The window takes
  // only the numbers from such a report.
  EXPECT_NE(std::find(parts.begin(), parts.end(), "file:"), parts.end());
}

TEST_F(UpdateTask, AFailedPassAnswersIncomplete) {
  struct Case {
    const char* what;
    bool otherKey;
    bool publish;
  } cases[] = {{"list signed with another key", true, true}, {"no list on the site", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the list and files of the case before. Without this the second case would still find
    // the first one's list.
    fs::remove_all(dir_ / "www/2024");
    host_.Reports.clear();
    if (c.publish) {
      const std::string other = dir_ / "other.pem";
      // The list is then properly signed, but not with the key whose public half the registry file
      // names.
      test::Shell("openssl genpkey -algorithm ed25519 -out " + other + " 2>&1");
      Publish({{"a", ".txt", "7FFFFFFF00000000", "x/2024/", "x"}}, c.otherKey ? other : std::string(), kLists);
    }
    EXPECT_EQ(Run(Params()), RV_TASK_INCOMPLETE);
    // The engine's own error lines, then the pass's error.
    ASSERT_FALSE(host_.Lines(RV_TASK_ERROR).empty()) << host_.Dump();
    // Safe to call back() here, because the assertion above has shown that there is at least one
    // report.
    EXPECT_EQ(host_.Reports.back().Kind, RV_TASK_ERROR);
    EXPECT_FALSE(fs::exists(Root() + "a.txt"));
  }
  // Without call-backs the same run ends silently with the same result.
  EXPECT_EQ(plugin_.TriggerTask(Params().GetXML(false, false), Prefs()), RV_TASK_INCOMPLETE);
}

TEST_F(UpdateTask, SiteWithAFolderKeepsIt) {
  fs::create_directories(dir_ / "www/mirror");
  // Only the list lies under mirror/. Its URL entry still points at /2024, where Publish puts the
  // file, so the folder in the site's address matters for finding the list alone.
  Publish({{"m", ".txt", "7FFFFFFF00000000", "top/", "mirrored"}}, {}, "mirror/2024/_lists/rvserver/");
  TTaskParamList params = Params();
  // Replaces the plain address that Params() has set.
  params.SetString("AltUpdateSite", "127.0.0.1:" + Port() + "/mirror");
  EXPECT_EQ(Run(params), RV_TASK_REPLACED_PROGRAMS) << host_.Dump();
  EXPECT_NE(server_->Log().find("/mirror/2024/_lists/rvserver/files.zip"), std::string::npos);
  EXPECT_EQ(ReadAll(Root() + "m.txt"), "mirrored");
}

TEST_F(UpdateTask, CancelAfterAnInstallStillAnswersReplaced) {
  Publish({{"a", ".txt", "7FFFFFFF00000000", "top/", "1"},
           {"b", ".txt", "7FFFFFFF00000000", "top/", "2"},
           {"c", ".txt", "7FFFFFFF00000000", "top/", "3"}},
          {}, kLists);
  // Stop once the second file is announced: the first is in place.
  host_.StopAtReport = "Updating 2 of 3";
  // The answer must tell the host that a file was replaced, even though the run was cut short.
  // Nothing is checked about b.txt, which was being handled when the stop came.
  EXPECT_EQ(Run(Params()), RV_TASK_REPLACED_PROGRAMS) << host_.Dump();
  EXPECT_TRUE(fs::exists(Root() + "a.txt"));
  EXPECT_FALSE(fs::exists(Root() + "c.txt"));
  host_.Reports.clear();
  host_.StopAtReport.clear();
  // Now the run is stopped from the start. Nothing gets replaced, so the answer is DONE.
  host_.StopAfter = 0;
  // Takes away the a.txt of the first run, so the check below can only see what the second one
  // installs.
  fs::remove_all(Root());
  EXPECT_EQ(Run(Params()), RV_TASK_DONE) << host_.Dump();
  EXPECT_FALSE(fs::exists(Root() + "a.txt"));
}

// DownloadFile holds "target|address on the site", and blanks around the bar are ignored. An empty
// target or address is refused before any request is sent. An empty answer from the server counts
// as done but creates no file.
TEST_F(UpdateTask, SingleFileMode) {
  WriteAll(dir_ / "www/files/one.txt", "one file");
  WriteAll(dir_ / "www/files/empty.txt", "");
  struct Case {
    const char* request;
    std::int32_t result;
    const char* target;   // "" when nothing may be written
    const char* content;
  } cases[] = {
      {"%L/got.txt | files/one.txt", RV_TASK_DONE, "got.txt", "one file"},
      {"%L/empty.txt|files/empty.txt", RV_TASK_DONE, "", ""},
      {"%L/none.txt|", RV_TASK_BAD_REQUEST, "", ""},
      {"|files/one.txt", RV_TASK_BAD_REQUEST, "", ""},
      {"%L/missing.txt|files/missing.txt", RV_TASK_DOWNLOAD_FAILED, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    host_.Reports.clear();
    std::string request = c.request;
    // "%L" is replaced here in the test, not by the plug-in: "%L/got.txt" becomes got/got.txt in
    // the temporary folder. The request without a target has no "%L" and stays as it is.
    if (request.rfind("%L", 0) == 0) request = dir_ / ("got" + request.substr(2));
    TTaskParamList params = Params();
    params.AddParam("DownloadFile", request, tptString, false);
    // The server's log is kept so that a refused request can be shown to have caused no traffic.
    const std::string before = server_->Log();
    EXPECT_EQ(Run(params), c.result) << host_.Dump();
    if (*c.target) {
      EXPECT_EQ(ReadAll(dir_ / ("got/" + std::string(c.target))), c.content);
    }
    if (c.result == RV_TASK_BAD_REQUEST) {
      EXPECT_EQ(server_->Log(), before) << "a bad request fetched";
    }
    // Nothing is logged in this mode but the failure of a download (the
    // client's debug lines aside).
    std::vector<test::TTaskReport> logged;
    for (const auto& r : host_.Reports)
      if (r.Kind != RV_TASK_DEBUG) logged.push_back(r);
    EXPECT_EQ(logged.size(), c.result == RV_TASK_DOWNLOAD_FAILED ? 1u : 0u) << host_.Dump();
    if (c.result == RV_TASK_DOWNLOAD_FAILED) {
      EXPECT_EQ(logged[0].Kind, RV_TASK_ERROR);
      EXPECT_EQ(logged[0].Msg, "HTTP status 404");
    }
  }
  EXPECT_FALSE(fs::exists(dir_ / "got/empty.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "got/missing.txt"));
}

TEST_F(UpdateTask, ProxyPasswordNeverReachesTheLog) {
  Publish({}, {}, kLists);
  TTaskParamList params = Params();
  params.AddParam("ProxyEnabled", "True", tptBoolean, true);
  params.AddParam("ProxyAddress", "127.0.0.1", tptString, true);
  // Has to stay in scope until the run is over, as it stands for the port that refuses
  // connections.
  const test::TRefusingLoopbackPort nobody;
  params.AddParam("ProxyPort", std::to_string(nobody.Port()), tptInteger, true);
  params.AddParam("ProxyUserID", "proxyuser", tptString, true);
  params.AddParam("ProxyPassword", "pr0xy-s3cret", tptString, true);
  params.AddParam("IncludeDebugInfoInLog", "True", tptBoolean, true);
  // The site is up and its list is valid, so the failure shows that the run really went through
  // the proxy settings.
  EXPECT_EQ(Run(params), RV_TASK_INCOMPLETE) << host_.Dump();
  // Without debug lines the password check below would pass on an empty log and prove nothing.
  EXPECT_FALSE(host_.Lines(RV_TASK_LOG_LINE | RV_TASK_DEBUG).empty()) << "debug lines are forwarded when asked";
  EXPECT_FALSE(host_.Mentions("pr0xy-s3cret")) << host_.Dump();
}

}  // namespace
}  // namespace rv
