/*
 * Checks how the engine logs users on and off, opens and closes their databases, runs internal
 * sessions, locks a database and accepts the host's token. Each test writes the users file, starts
 * an engine on it, and then calls the engine directly or sends a packed request through a
 * TRVSystemManager. Sessions, open databases and locks stay in the engine between calls, so the
 * steps of a test build on one another and can't be reordered freely.
 */
#include "EngineFixture.h"

#include "core/base/PackedStrings.h"
#include "core/data/RVConstants.h"
#include "core/codes/RequestCodes.h"
#include "engine/users/HostLogonToken.h"

namespace rv {

// One engine serves the whole table, so the rows depend on their order: clerk's right password
// makes one entry, logging on again as CLERK finds that same entry and keeps the count at 1, and
// once the log-off has removed it a second log-off has no user to find.
TEST_F(EngineFixture, LogOnAndLogOffAnswers) {
  WriteUsersFile();
  TRVEngine& e = Start();
  struct TCase {
    const char* what;
    std::string user, password;
    bool logoff;
    int result;
    int loggedOn;  // entries afterwards
  };
  const TCase cases[] = {
      {"unknown user", "nobody", "x", false, ERROR_INVALIDUSER, 0},
      {"group name", "Sales", "grp", false, ERROR_INVALIDUSER, 0},
      {"disabled", "off", "pw3", false, ERROR_USERDISABLED, 0},
      {"wrong password", "clerk", "PW1", false, ERROR_INVALIDPASSWORD, 0},
      {"right password", "clerk", "pw1", false, RESULT_OK, 1},
      {"again, right", "CLERK", "pw1", false, RESULT_USER_LOGGEDON, 1},
      {"again, wrong", "clerk", "bad", false, ERROR_INVALIDPASSWORD, 1},
      {"log-off", "clerk", "", true, RESULT_OK, 0},
      {"log-off again", "clerk", "", true, ERROR_INVALIDUSER, 0},
  };
  for (const TCase& c : cases) {
    const int result = c.logoff ? e.Logoff(Caller(c.user)) : LogOn(Caller(c.user), c.password);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(e.Users().Count(), c.loggedOn) << c.what;
  }
  std::vector<std::string> dbs;
  bool admin = true;
  EXPECT_EQ(e.Logon(Caller("boss"), "pw2", dbs, admin), RESULT_OK);
  EXPECT_TRUE(admin);
  EXPECT_EQ(dbs, (std::vector<std::string>{"Alpha", "Beta"}));
}

// A session belongs to the connection that last logged on with the right password. Connection 1
// can ask until connection 2 logs on; then the one entry moves to 2 and connection 1 is refused.
TEST_F(EngineFixture, SessionFromAnotherConnectionIsNotLoggedOnUntilReLogOn) {
  WriteUsersFile();
  TRVSystemManager manager;
  TRVEngine& e = Start(&manager);
  const auto ask = [&](std::uint64_t connection) {
    TMemoryStream request, reply;
    return manager.ExecuteRequest(Caller("clerk", connection), REQUEST_GETAVAILABLEDBS, &request, reply);
  };
  ASSERT_EQ(LogOn(Caller("clerk", 1), "pw1"), RESULT_OK);
  EXPECT_EQ(ask(1), RESULT_OK);
  EXPECT_EQ(ask(2), ERROR_USER_NOTLOGGEDON);
  // A failed log-on must not take the session over, which the refused request after it confirms.
  EXPECT_EQ(LogOn(Caller("clerk", 2), "wrong"), ERROR_INVALIDPASSWORD);
  EXPECT_EQ(ask(2), ERROR_USER_NOTLOGGEDON);
  // The answer is RESULT_USER_LOGGEDON because clerk's entry already exists, yet the session still
  // moves to connection 2.
  EXPECT_EQ(LogOn(Caller("clerk", 2), "pw1"), RESULT_USER_LOGGEDON);
  EXPECT_EQ(ask(2), RESULT_OK);
  EXPECT_EQ(ask(1), ERROR_USER_NOTLOGGEDON);
  EXPECT_EQ(e.Users().Count(), 1);
}

// The body carries the password alone; the user's name comes with the caller's id. The expected
// stream is built by hand, one byte of 1 and then the packed names, so a change in the reply's
// layout shows up here.
TEST_F(EngineFixture, LogOnReplyBytes) {
  WriteUsersFile();
  TRVSystemManager manager;
  Start(&manager);
  TMemoryStream request, reply;
  Norv_WritePackedStr("pw2", request);
  ASSERT_EQ(manager.ExecuteRequest(Caller("boss"), REQUEST_LOGON, &request, reply), RESULT_OK);
  TMemoryStream expected;
  expected.WriteU8(1);
  Norv_WritePackedStrings({"Alpha", "Beta"}, expected);
  EXPECT_EQ(reply.Bytes(), expected.Bytes());
}

TEST_F(EngineFixture, ChangeDatabaseOpensAndClosesTheCallersDatabase) {
  WriteUsersFile();
  TRVSystemManager manager;
  TRVEngine& e = Start(&manager);
  const TRVUserID clerk = Caller("clerk");
  EXPECT_EQ(e.ChangeDatabase(clerk, "Alpha"), ERROR_USER_NOTLOGGEDON);
  ASSERT_EQ(LogOn(clerk, "pw1"), RESULT_OK);
  EXPECT_EQ(e.ChangeDatabase(clerk, ""), RESULT_OK);
  EXPECT_EQ(e.ChangeDatabase(clerk, "Nowhere"), ERROR_INVALID_DATABASE);
  // A name in another case still finds Alpha, which stays open for the checks that follow.
  ASSERT_EQ(e.ChangeDatabase(clerk, "alpha"), RESULT_OK);
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> db;
  ASSERT_EQ(e.GetUserDatabase(clerk, user, db), RESULT_OK);
  EXPECT_TRUE(SameText(db->Name, "Alpha"));
  // The master tables were made in the database's file.
  EXPECT_NE(Shell("Alpha", ".tables").find("Master_General"), std::string::npos);
  std::shared_ptr<TRVQuoteData> quote;
  EXPECT_EQ(e.GetUserQuoteData(clerk, true, quote, db, user), RESULT_OK);
  // No sheet open and none named: there is no sheet data to find.
  EXPECT_EQ(e.GetUserQuoteData(clerk, false, quote, db, user), ERROR_CANNOT_FIND_QUOTEDATA);
  TRVUserID other = clerk;
  // The session has no sheet of this name, and the mismatch is reported ahead of the missing sheet
  // data.
  other.SheetName = "Other";
  EXPECT_EQ(e.GetUserQuoteData(other, false, quote, db, user), ERROR_INCORRECT_FORMNAME);

  // A name with a path is refused before anything is opened.
  TMemoryStream request, reply;
  Norv_WritePackedStr("../Alpha", request);
  EXPECT_EQ(manager.ExecuteRequest(clerk, REQUEST_CHANGEDATABASE, &request, reply), ERROR_INVALID_DATABASENAME);
  EXPECT_EQ(e.ChangeDatabase(clerk, ""), RESULT_OK);
  EXPECT_EQ(e.GetUserDatabase(clerk, user, db), ERROR_CANNOT_FIND_DATABASE);
  // Clerk was the last user of Alpha, so leaving it also takes it off the engine's list.
  EXPECT_EQ(e.Databases().Count(), 0);
}

// The caller sends the first 32 characters of a 40-character sheet name. The version errors in the
// table show that this prefix passes the name check, since a mismatch answers
// ERROR_INCORRECT_FORMNAME, as the last step does.
TEST_F(EngineFixture, SheetNamePrefixAndVersionRefusals) {
  WriteUsersFile();
  TRVEngine& e = Start();
  const std::string longName(40, 'L');
  WriteSheet(longName, 0x0001000200000000ull);
  e.OpenForms().UpdateSheetList(true);
  TRVUserID clerk = Caller("clerk");
  ASSERT_EQ(LogOn(clerk, "pw1"), RESULT_OK);
  ASSERT_EQ(e.ChangeDatabase(clerk, "Alpha"), RESULT_OK);
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> db;
  ASSERT_EQ(e.GetUserDatabase(clerk, user, db), RESULT_OK);
  // The sheet name is set straight on the user object and no sheet data is loaded, which is why
  // even the matching version ends in ERROR_CANNOT_FIND_QUOTEDATA.
  user->SheetName = longName;
  clerk.SheetName = longName.substr(0, 32);
  std::shared_ptr<TRVQuoteData> quote;
  // The server's sheet is at 0x0001000200000000. A caller at 0x0001000100000000 is older and one
  // at 0x0001000300000000 is newer, each with its own error; an equal version gets past the check.
  struct TCase {
    std::uint64_t version;
    int result;
  } cases[] = {{0x0001000100000000ull, ERROR_OUTOFSYNC_OLDCLIENTFILE},
               {0x0001000300000000ull, ERROR_OUTOFSYNC_OLDSERVERFILE},
               {0x0001000200000000ull, ERROR_CANNOT_FIND_QUOTEDATA}};
  for (const TCase& c : cases) {
    clerk.SheetVersion = static_cast<std::int64_t>(c.version);
    EXPECT_EQ(e.GetUserQuoteData(clerk, false, quote, db, user), c.result) << std::hex << c.version;
  }
  clerk.SheetName = "Other";
  EXPECT_EQ(e.GetUserQuoteData(clerk, false, quote, db, user), ERROR_INCORRECT_FORMNAME);
}

TEST_F(EngineFixture, InternalSessionsTakeTheNextAddressAndAreNotPeers) {
  WriteUsersFile();
  TRVEngine& e = Start();
  const TRVUserID clerk = Caller("clerk");
  TRVUserID stranger = Caller("clerk", 1, "other");
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> db;
  EXPECT_EQ(e.OpenInternalSession(stranger, "Alpha", user, db), ERROR_USER_NOTLOGGEDON);
  ASSERT_EQ(LogOn(clerk, "pw1"), RESULT_OK);
  std::vector<TRVUserID> sessions;
  for (int i = 0; i < 4; ++i) {
    // OpenInternalSession turns the id it is given into the new session's id, so each round starts
    // from a fresh copy of clerk.
    TRVUserID id = clerk;
    ASSERT_EQ(e.OpenInternalSession(id, "Alpha", user, db), RESULT_OK);
    ASSERT_TRUE(db);
    sessions.push_back(id);
  }
  EXPECT_EQ(sessions[3].Address, "1.0.0.133");
  // A peer naming an internal session is not that session.
  TRVUserID peer = sessions[0];
  peer.Internal = false;
  TRVUserPtr found;
  EXPECT_EQ(e.GetUser(peer, found), ERROR_USER_NOTLOGGEDON);
  // nor can it log on over it.
  EXPECT_EQ(LogOn(peer, "pw1"), ERROR_USER_NOTLOGGEDON);

  // A refused database makes no private fallback.
  TRVUserID refused = clerk;
  EXPECT_EQ(e.OpenInternalSession(refused, "Stray", user, db), ERROR_INVALID_DATABASE);
  TRVUserID folder = clerk;
  // Named with its folder ending, Beta opens for this session but is not found as Beta in the
  // engine's list.
  ASSERT_EQ(e.OpenInternalSession(folder, "Beta.RV5", user, db), RESULT_OK);
  EXPECT_FALSE(e.Databases().FindDatabase("Beta"));
  EXPECT_EQ(e.CloseInternalSession(folder, db), RESULT_OK);
  for (const TRVUserID& id : sessions) EXPECT_EQ(e.CloseInternalSession(id, db), RESULT_OK);
  EXPECT_EQ(e.Users().Count(), 1);
  EXPECT_EQ(e.Databases().Count(), 0);
}

// The lock is set while clerk already has Alpha open. It shows at clerk's next GetUserDatabase,
// which refuses and leaves the lock's text and status on clerk's user object; after unlocking, the
// same call succeeds and the text is empty.
TEST_F(EngineFixture, LockedDatabaseAnswers3038WithTheLockText) {
  WriteUsersFile();
  TRVEngine& e = Start();
  const TRVUserID clerk = Caller("clerk"), boss = Caller("boss");
  ASSERT_EQ(LogOn(clerk, "pw1"), RESULT_OK);
  ASSERT_EQ(LogOn(boss, "pw2"), RESULT_OK);
  ASSERT_EQ(e.ChangeDatabase(clerk, "Alpha"), RESULT_OK);
  TRVUserPtr bossUser, clerkUser;
  ASSERT_EQ(e.GetUser(boss, bossUser), RESULT_OK);
  ASSERT_EQ(e.SetDatabaseStatus("Alpha", dbsLocked, "Database momentarily locked by BOSS- Repairing.", bossUser.get()),
            RESULT_OK);
  std::shared_ptr<TRVDatabase> db;
  EXPECT_EQ(e.GetUserDatabase(clerk, clerkUser, db), ERROR_DATABASE_NOT_ENABLED);
  EXPECT_EQ(clerkUser->StatusText, "Database momentarily locked by BOSS- Repairing.");
  EXPECT_EQ(clerkUser->DatabaseStatus, 1);
  ASSERT_EQ(e.SetDatabaseStatus("Alpha", dbsEnabled, {}, bossUser.get()), RESULT_OK);
  EXPECT_EQ(e.GetUserDatabase(clerk, clerkUser, db), RESULT_OK);
  EXPECT_EQ(clerkUser->StatusText, "");
  EXPECT_FALSE(TRVEngine::IsServerAccount(clerk));
  EXPECT_TRUE(TRVEngine::IsServerAccount(Caller("rvdevaccount")));
}

// The host's per-run token logs the built-in account on only from the
// host's own process, only for that account, and only while it is set.
TEST_F(EngineFixture, HostTokenLogsTheServerAccountOnFromTheHostOnly) {
  WriteUsersFile();
  TRVEngine& e = Start();
  // The token has 32 characters. The wrong one below is this plus one more and the cut one is its
  // first 31, so a comparison that stopped at the shorter length would let them through.
  const std::string token = "4f1c9a0e7b2d4c6e8a1f3b5d7e9c0a2b";
  SetHostLogonToken(token);
  auto from = [](const std::string& user, bool hostProcess, std::uint64_t connection) {
    TRVUserID id = Caller(user, connection);
    id.FromHostProcess = hostProcess;
    return id;
  };
  // The first four cases each break one condition and leave nobody logged on, so the fifth gets
  // RESULT_OK as a first log-on. The sixth then meets that entry and gets RESULT_USER_LOGGEDON.
  struct TCase {
    const char* what;
    TRVUserID id;
    std::string password;
    int result;
  } const cases[] = {
      {"another process", from(kServerAccountName, false, 1), token, ERROR_INVALIDPASSWORD},
      {"another user", from("clerk", true, 2), token, ERROR_INVALIDPASSWORD},
      {"a wrong token", from(kServerAccountName, true, 3), token + "0", ERROR_INVALIDPASSWORD},
      {"a cut token", from(kServerAccountName, true, 4), token.substr(0, 31), ERROR_INVALIDPASSWORD},
      {"the host's plug-in", from(kServerAccountName, true, 5), token, RESULT_OK},
      // The stored password keeps working beside the token.
      {"the password", from(kServerAccountName, false, 6), "ZIRK_4158", RESULT_USER_LOGGEDON},
  };
  for (const TCase& c : cases) EXPECT_EQ(LogOn(c.id, c.password), c.result) << c.what;
  // The sixth case moved the session to connection 6, so the log-off comes from there.
  ASSERT_EQ(e.Logoff(from(kServerAccountName, false, 6)), RESULT_OK);
  // No token set: nothing is accepted, not even an empty password.
  SetHostLogonToken("");
  EXPECT_EQ(LogOn(from(kServerAccountName, true, 7), token), ERROR_INVALIDPASSWORD);
  EXPECT_EQ(LogOn(from(kServerAccountName, true, 8), ""), ERROR_INVALIDPASSWORD);
}

}  // namespace rv
