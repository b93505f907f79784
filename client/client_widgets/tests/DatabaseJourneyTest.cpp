// The database dialog's management journey against the real server: the
// demo database duplicated, the copy saved to an archive file, deleted and
// loaded back, each through the dialog's pop-up menu.  After every step the
// database folders on the server, the server's list and the dialog's rows
// agree, and the copy's product table answers sqlite3 as the original does.
#include <gtest/gtest.h>

#include <QTableWidget>
#include <algorithm>
#include <filesystem>
#include <set>

#include "client/ClientSession.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "client/tests/ClientJourney.h"
#include "client/tests/DatabaseOperationsFixture.h"
#include "core/codes/RequestCodes.h"
#include "core/settings/Prefs.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "platform/text/AsciiCase.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

// Takes one database through duplicate, save, delete and load against a running server and
// compares three views of it after the steps that change the list: the folders on disk, the
// server's answer and the dialog's rows. The names are turned into sets in capitals first, so
// neither order nor letter case can make the views differ. Every step works on what the one before
// it left, including the scripted prompts, which keep their answers and their messages for the
// whole test.
std::set<std::string> Upper(const std::vector<std::string>& names) {
  std::set<std::string> upper;
  for (const std::string& name : names) upper.insert(UpperCase(name));
  return upper;
}

class DatabaseJourneyTest : public ::testing::Test {
protected:
  // The journey is held by pointer so that it can be built here, after the application object
  // exists. An empty string from InitRVPrefsAt means success, and the preferences are kept under
  // the journey's own client folder.
  void SetUp() override {
    test::App();
    journey_ = std::make_unique<test::TClientJourney>(std::vector<std::string>{"adm:pwa:admin"});
    ASSERT_EQ(InitRVPrefsAt({}, journey_->ClientRoot()), "");
  }
  // The preferences are reached through a global function, so they are released after each test.
  // The test's own session is a local and has already gone by then.
  void TearDown() override { FreeRVPrefs(); }

  // The path ends in a slash, and callers append a folder name to it directly.
  std::string Folders() const { return journey_->ServerRoot() + "Databases/"; }
  // The names of the database folders on the server.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folders())) {
      const std::string name = entry.path().filename().string();
      // The length test keeps substr from starting before the string and also drops a folder
      // called just ".RV5". "Demo.RV5" has eight characters, so the first four, "Demo", are kept.
      if (entry.is_directory() && name.size() > 4 && SameText(name.substr(name.size() - 4), ".RV5"))
        names.push_back(name.substr(0, name.size() - 4));
    }
    return names;
  }
  // The master product rows sqlite3 reads in the database's folder, -1
  // when no file there holds the table.
  int MasterRows(const std::string& name) const {
    // The iterator throws when the folder does not exist, so callers ask only for databases they
    // expect to be there.
    for (const auto& entry : std::filesystem::directory_iterator(Folders() + name + ".RV5")) {
      if (!entry.is_regular_file()) continue;
      // Opened read-only, since the server may be using the same files. Each file is simply tried,
      // so the complaints about files without the table are thrown away and the exit code decides.
      const auto run = test::RunCommand("sqlite3 -readonly " + test::ShellQuote(entry.path().string()) +
                                        " 'SELECT COUNT(*) FROM Master_General' 2>/dev/null");
      if (run.exitCode == 0 && !run.output.empty()) return std::stoi(run.output);
    }
    return -1;
  }
  // The server is asked afresh on each call, while the rows are read as the dialog left them. The
  // dialog therefore has to have updated its list by itself after the operation.
  void ExpectAgreement(TRVClientPort& port, TDlgSelectDatabase& dialog) {
    std::vector<std::string> served;
    port.GetAvailableDatabases(served);
    std::vector<std::string> rows;
    for (int r = 0; r < dialog.ListDBs()->rowCount(); ++r)
      rows.push_back(dialog.ListDBs()->item(r, 0)->text().toStdString());
    EXPECT_EQ(Upper(served), Upper(FolderNames()));
    EXPECT_EQ(Upper(served), Upper(rows));
  }
  // The name is matched without regard to case. The right click makes its row the one that the
  // menu items triggered next work on.
  void Choose(TDlgSelectDatabase& dialog, const std::string& name) {
    const auto found = dialog.ListDBs()->findItems(QString::fromStdString(name), Qt::MatchFixedString);
    ASSERT_FALSE(found.isEmpty()) << name;
    dialog.PopupAt(found.front()->row(), Qt::RightButton);
  }

  std::unique_ptr<test::TClientJourney> journey_;
};

// The copy is made from the demo database, written to an archive, removed and restored. The number
// of master products must be the same after duplicating and after loading.
TEST_F(DatabaseJourneyTest, DuplicateSaveDeleteAndLoadBack) {
  TRVPrefs& prefs = *RVPrefs();
  // The connection settings are filled in before the session is built from them.
  prefs.ClientPrefs.CommunicationMode = cmRemote;
  prefs.ClientPrefs.HostName = "127.0.0.1";
  prefs.ClientPrefs.HostPort = journey_->Port();
  TClientSession session(prefs);
  session.Open();
  session.Port.SetUserName("adm");
  bool administrator = false;
  ASSERT_EQ(session.Port.Logon("pwa", administrator), RESULT_OK);

  test::TScriptedPrompts prompts;
  TDlgSelectDatabase dialog;
  dialog.Mode = 2;
  dialog.Prompts = &prompts;
  std::vector<std::string> names;
  session.Port.GetAvailableDatabases(names);
  // Without the demo database the later steps have nothing to copy, so the test stops here.
  ASSERT_NE(std::find(names.begin(), names.end(), "Demo"), names.end());
  for (const std::string& name : names) dialog.Lists.Add(name, true);
  TClientPortDatabases port(session.Port);
  dialog.Prepare(port, true);
  const int demoRows = MasterRows("Demo");
  // A count above zero gives the later comparisons some weight: -1 for a missing table or 0 for an
  // empty one would also compare equal to itself.
  ASSERT_GT(demoRows, 0);

  Choose(dialog, "Demo");
  // Duplicating asks for a name while the menu item runs, so the reply has to be ready before the
  // trigger.
  prompts.NameOk = true;
  prompts.TypedName = "Demo Copy";
  dialog.MenuItem("Duplicate")->trigger();
  // The text after the check is evaluated only when the check fails, so front is not called on an
  // empty list.
  EXPECT_TRUE(prompts.Messages.empty()) << prompts.Messages.front().Text;
  ExpectAgreement(session.Port, dialog);
  EXPECT_EQ(MasterRows("Demo Copy"), demoRows);

  const std::string archive = journey_->Folder() + "/Demo Copy.rvz";
  Choose(dialog, "Demo Copy");
  // This file name stays in the prompts and serves again for the loading step below.
  prompts.FileName = archive;
  dialog.MenuItem("Save to File")->trigger();
  ASSERT_TRUE(std::filesystem::exists(archive));
  // The script compares the first four bytes of the archive with the expected mark. A match makes
  // the comparison false, which Python turns into exit code 0.
  EXPECT_EQ(test::RunCommand("/usr/bin/python3 -c \"import sys; sys.exit(open(sys.argv[1],'rb').read(4) != b'RVBK')\" " +
                             test::ShellQuote(archive))
                .exitCode,
            0);

  Choose(dialog, "Demo Copy");
  prompts.Answers["Delete Database"] = 6;
  dialog.MenuItem("Delete")->trigger();
  // The one message so far is the question about deleting; an error would be a second. The list is
  // never emptied, so the same count after loading means that loading raised none.
  EXPECT_TRUE(prompts.Messages.size() == 1) << prompts.Messages.back().Text;
  ExpectAgreement(session.Port, dialog);
  EXPECT_EQ(Upper(FolderNames()).count("DEMO COPY"), 0u);

  // Duplicating has already used the name dialog, so the counter starts again to show whether
  // loading asks for a name. It must not, because the deletion has freed the one in the archive.
  prompts.NameDialogs = 0;
  dialog.MenuItem("Load Ravlen Enterprise Database File")->trigger();
  EXPECT_EQ(prompts.NameDialogs, 0) << "the archive's name is free again";
  EXPECT_EQ(prompts.Messages.size(), 1u) << prompts.Messages.back().Text;
  ExpectAgreement(session.Port, dialog);
  EXPECT_EQ(MasterRows("Demo Copy"), demoRows);
  session.Port.Logoff();
}

}  // namespace
}  // namespace rv
