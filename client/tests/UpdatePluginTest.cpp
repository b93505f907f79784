/*
 * Runs the update plug-in functions on a small install in a temporary folder, with real plug-in
 * files built for the tests. One place_ record names the folders and the key file for the
 * functions that find, run or replace the plug-in, so a test prepares the files there and then
 * calls them. A run first takes in a newer staged copy if the signed list vouches for it, then
 * starts the plug-in, collects its lines and answers its result. The update log is separate and
 * gets its folder as an argument.
 */
#include "client/UpdatePlugin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "testsupport/ShellCommand.h"
#include "testsupport/SignedSiteList.h"
#include "testsupport/TempFolder.h"
#include "core/base/FileCopy.h"
#include "core/settings/TaskParams.h"
#include "engine/tasklib/TaskLibrary.h"
#include "platform/stream/Stream.h"
#include "platform/win/Digest.h"
#include "platform/win/VersionStamp.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// The folder comes from the build as a string literal macro, so the tests do not compile without
// that definition.
const std::string kPluginDir = RV_TEST_PLUGIN_DIR;

// An install with Programs/, System/bin/ and the settings folder.
class UpdatePluginTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const std::string& d : {place_.ProgramsDir, place_.StagingDir, place_.SettingsDir}) fs::create_directories(d);
  }
  // Whatever plug-in is chosen gets the fixed name the functions look for. copy_file throws if the
  // target exists, so a test can install only once.
  void Install(const std::string& plugin) {
    fs::copy_file(kPluginDir + "/" + plugin, place_.ProgramsDir + kUpdatePluginFile);
  }
  // A copy of a test plug-in with its version stamp raised, staged in System/bin.
  std::string StageNewer(const std::string& plugin) {
    std::string bytes = ReadWholeFile(kPluginDir + "/" + plugin);
    const auto own = ReadVersionStamp(kPluginDir + "/" + plugin);
    const std::size_t at = bytes.find(EncodeVersionStamp(*own));
    bytes.replace(at, kVersionStampSize, EncodeVersionStamp({static_cast<std::uint16_t>(own->Major + 1), 0, 0, 0}));
    const std::string staged = place_.StagingDir + kUpdatePluginFile;
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(staged, std::ios::binary) << bytes;
    return staged;
  }
  std::int32_t Run(const std::string& alt, std::vector<std::string>& lines) {
    TUpdateRun run;
    // The test plug-in reads its orders from the alternate site: "lines=2;result=42" makes it
    // write two lines and answer 42.
    run.AltUpdateSite = alt;
    run.ShowProgress = false;
    return RunUpdatePlugin(place_, run, lines);
  }

  // Has to be declared before place_, whose initialisers use its path; members are built in the
  // order of their declaration.
  test::TempFolder root_{"rvupdate"};
  TUpdatePluginPlace place_{root_.path() + "/Programs/", root_.path() + "/System/bin/",
                            root_.path() + "/Admin/Settings/Plugins/", ""};
};

TEST_F(UpdatePluginTest, RunAnswersThePluginsResultAndCollectsItsLines) {
  Install("rv_task_complete.rtp");
  // Negative, zero and positive results must all come back unchanged, so a plug-in's own code is
  // not folded into a general failure.
  for (const std::int32_t code : {-3, 0, -6, 42}) {
    std::vector<std::string> lines;
    EXPECT_EQ(Run("lines=2;kinds;result=" + std::to_string(code), lines), code);
    EXPECT_EQ(lines, (std::vector<std::string>{"line 1", "line 2", "log line", "error line", "log with progress"}));
  }
}

TEST_F(UpdatePluginTest, AMissingPluginAnswersMinusOneAndNoAddress) {
  std::vector<std::string> lines;
  EXPECT_EQ(Run("result=0", lines), -1);
  EXPECT_EQ(GetUpdatePluginURL(place_), "");
  TTaskParamList list;
  EXPECT_FALSE(LoadUpdatePluginParams(place_, list));
  Install("rv_task_no_trigger.rtp");
  // A plug-in that is there but cannot be run gives the same -1 as a missing one, and adds no
  // lines.
  EXPECT_EQ(Run("result=0", lines), -1);
  EXPECT_TRUE(lines.empty());
}

TEST_F(UpdatePluginTest, ParamsCarrySavedValuesAndTheRunsSettingsButNoAccount) {
  Install("rv_task_complete.rtp");
  TTaskParamList saved;
  ASSERT_TRUE(LoadUpdatePluginParams(place_, saved));
  saved.SetString("Folder", "kept");
  // Saved values reach the run through the settings folder, so the save has to come before
  // BuildUpdateParams.
  saved.SaveValues(place_.SettingsDir);
  TTaskLibrary plugin(place_.ProgramsDir + kUpdatePluginFile);
  TUpdateRun run;
  run.AppType = "RVEnterprise";
  // The blanks are trimmed, and the local and remote names are joined with a bar into the single
  // DownloadFile value.
  run.LocalFile = " a.zip ";
  run.RemotePath = "bin/a.zip";
  run.AltUpdateSite = "http://alt.example/";
  TTaskParamList sent;
  sent.LoadFromXML(BuildUpdateParams(plugin, place_, run));
  EXPECT_EQ(sent.GetString("Folder", ""), "kept");
  EXPECT_EQ(sent.GetString("ShowProgress", ""), "True");
  EXPECT_EQ(sent.GetString("AppType", ""), "RVEnterprise");
  EXPECT_EQ(sent.GetString("DownloadFile", ""), "a.zip|bin/a.zip");
  EXPECT_EQ(sent.GetString("AltUpdateSite", ""), "http://alt.example/");
  EXPECT_EQ(sent.Find("FTPUserName"), nullptr);
  EXPECT_EQ(sent.Find("FTPPassword"), nullptr);
}

// A plug-in without its own address leaves the stored alternate site.
TEST_F(UpdatePluginTest, TheAlternateSiteStaysWithoutThePluginsOwnAddress) {
  EXPECT_FALSE(ResetAlternateUpdateSite(place_));
  Install("rv_task_complete.rtp");
  // Makes sure that this plug-in has no address of its own; otherwise the next line would check a
  // different case.
  ASSERT_EQ(GetUpdatePluginURL(place_), "");
  EXPECT_FALSE(ResetAlternateUpdateSite(place_));
}

TEST_F(UpdatePluginTest, OnlyASignedNewerStagedPluginIsTaken) {
  // The installed copy cannot run and the staged one can, so the result of a run tells which of
  // them is in place: -1 for the old, 0 for the new.
  Install("rv_task_no_trigger.rtp");
  const std::string installed = place_.ProgramsDir + kUpdatePluginFile;
  const std::string staged = StageNewer("rv_task_complete.rtp");
  // Without a key nothing is taken.
  EXPECT_NE(TakeStagedUpdatePlugin(place_), "");
  const std::string keys = root_.path() + "/keys";
  fs::create_directories(keys);
  place_.PublicKeyFile = test::MakeUpdateKey(keys);
  // A list that does not name the file refuses it.
  ASSERT_TRUE(test::WriteSignedSiteList(place_.StagingDir, keys, {{"Other.rtp", std::string(64, 'a')}}));
  EXPECT_NE(TakeStagedUpdatePlugin(place_), "");
  EXPECT_NE(test::RunCommand("cmp -s '" + installed + "' '" + staged + "'").exitCode, 0);
  std::vector<std::string> lines;
  EXPECT_EQ(Run("result=0", lines), -1);  // the old copy stays, and it cannot run

  // Now the list names the plug-in with the SHA-256 of the staged file. No separate take call
  // follows, because the run itself takes the staged copy in before it starts the plug-in.
  ASSERT_TRUE(test::WriteSignedSiteList(place_.StagingDir, keys, {{kUpdatePluginFile, FileSha256Hex(staged)}}));
  EXPECT_EQ(Run("result=0", lines), 0);
  EXPECT_EQ(test::RunCommand("cmp -s '" + installed + "' '" + staged + "'").exitCode, 0);
}

TEST_F(UpdatePluginTest, UpdateLogEndsWithTheSeparatorAndAMissingFolderIsIgnored) {
  const std::string logs = root_.path() + "/Admin/UserEventLogs/";
  AppendUpdateLog(logs, {"first"});  // no folder: nothing, and no error
  EXPECT_FALSE(fs::exists(logs));
  fs::create_directories(logs);
  AppendUpdateLog(logs, {"one", "two"});
  AppendUpdateLog(logs, {"three"});
  const std::string file = logs + kUpdateLogFile;
  // 43 bytes are exactly the last entry: 5 for "three", 2 for its line end, 32 equal signs and 4
  // for the two line ends after them.
  EXPECT_EQ(test::RunCommand("tail -c 43 '" + file + "'").output,
            "three\r\n" + std::string(32, '=') + "\r\n\r\n");
  // A search pinned to position 0 tests how the file begins, which shows that the second call
  // added to the log and did not replace it.
  EXPECT_EQ(ReadWholeFile(file).rfind("one\r\ntwo\r\n", 0), 0u);
}

}  // namespace
}  // namespace rv
