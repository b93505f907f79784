/*
 * Checks what the engine tells about itself and its accounts: the text and XML status reports, the
 * adding of users and the user lists sent to callers. A test calls StartEngine itself, after
 * preparing the files the engine needs at its start. Sessions then come from log ons or from
 * Restore, which loads a state stream, and the clock reads now_, which stands still so that times
 * can be compared as text. Some replies are decoded by xmllint or Python, so that the engine's
 * writer is not judged by its own reader.
 */
#include "EngineFixture.h"

#include <clocale>
#include <ctime>
#include <fstream>

#include "core/base/PackedStrings.h"
#include "core/codec/QuickCompress.h"
#include "core/codes/RequestCodes.h"
#include "platform/text/DateTime.h"
#include "platform/text/NumberText.h"
#include "testsupport/HexText.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

std::string Packed(const std::vector<std::string>& texts) {
  TMemoryStream s;
  for (const std::string& t : texts) Norv_WritePackedStr(t, s);
  return s.Bytes();
}

// Each inner list must hold user, address, database, sheet and instance in this order. Their
// number is not checked here, and a missing text would shift the ones behind it.
std::string SessionStream(const std::vector<std::vector<std::string>>& sessions) {
  TMemoryStream s;
  s.WriteI32(-1);
  s.WriteI32(static_cast<std::int32_t>(sessions.size()));
  for (const auto& fields : sessions) {
    s.WriteBytes(Packed(fields));
    s.WriteU8(0);
  }
  return s.Bytes();
}

class EngineStatusTest : public EngineFixture {
protected:
  // Left to the tests instead of SetUp, since one needs a start without a users file and another a
  // further database folder beforehand.
  void StartEngine() {
    Start(&manager_);
    engine_->Users().Clock = [this] { return now_; };
  }
  int Ask(const TRVUserID& id, std::uint16_t code, const std::string& request, std::string* reply = nullptr) {
    TMemoryStream in(request), out;
    const int result = manager_.ExecuteRequest(id, code, &in, out);
    if (reply) *reply = out.Bytes();
    return result;
  }
  void Restore(const std::vector<std::vector<std::string>>& sessions) {
    TMemoryStream state(SessionStream(sessions));
    engine_->LoadState(state);
  }
  std::string Report(std::uint8_t type) {
    std::string report;
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that has a result.
    EXPECT_EQ(engine_->GetSystemInfo(type, report), RESULT_OK);
    return report;
  }
  // Builds the payload of REQUEST_ADDNEWUSER, which is read by position: name, password, one byte
  // each for administrator and group, then four texts. The full name is the first of these and the
  // mail address the last.
  static std::string NewUser(const std::string& name, const std::string& password, bool admin, bool group,
                             const std::string& fullName = {}) {
    TMemoryStream s;
    Norv_WritePackedStr(name, s);
    Norv_WritePackedStr(password, s);
    s.WriteU8(admin);
    s.WriteU8(group);
    s.WriteBytes(Packed({fullName, "Acme", "555", "x@acme.test"}));
    return s.Bytes();
  }
  std::string UsersFileBytes() const {
    std::ifstream in(prefs_.Dirs.GetAdminDir() + "RVUsers.bin", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TRVSystemManager manager_;
  TDateTime now_ = EncodeDateTime(2025, 12, 9, 14, 5, 9, 0);
};

TEST_F(EngineStatusTest, TextReportUnderAGermanLocale) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // The text returned belongs to the C library and the next setlocale may overwrite it, hence the
  // copy in saved.
  const char* before = std::setlocale(LC_ALL, nullptr);
  const std::string saved = before ? before : "C";
  // German writes "Dez" for December, while the report has to say "Dec 9" under any process
  // locale.
  std::setlocale(LC_ALL, "de_DE.utf8");
  WriteUsersFile();
  StartEngine();
  EXPECT_EQ(Report(0), "0 Current Users\r\n0 Open Databases\r\n1 Open Form\r\n  RVMaster.rvx\r\n");

  Restore({{"clerk", "10.0.0.5", "", "", "i1"}});
  // The gaps around the dash come from empty texts. The line is address, blank, database, " - ",
  // sheet, blank, so Alpha with Extras gives "Alpha - Extras Last" and Beta without a sheet gives
  // "Beta -  Last".
  EXPECT_EQ(Report(0),
            "1 Current User\r\n"
            "  CLERK (10.0.0.5)  -  Last Access: Dec 9, 2025 14:05:09\r\n"
            "0 Open Databases\r\n"
            "1 Open Form\r\n"
            "  RVMaster.rvx\r\n");

  Restore({{"clerk", "10.0.0.5", "Alpha", "Extras", "i1"}, {"boss", "10.0.0.6", "Beta", "", "i2"}});
  EXPECT_EQ(Report(0),
            "2 Current Users\r\n"
            "  CLERK (10.0.0.5) Alpha - Extras Last Access: Dec 9, 2025 14:05:09\r\n"
            "  BOSS (10.0.0.6) Beta -  Last Access: Dec 9, 2025 14:05:09\r\n"
            "2 Open Databases\r\n"
            "  Alpha\r\n"
            "     RVMaster\r\n"
            "     Extras\r\n"
            "  Beta\r\n"
            "     RVMaster\r\n"
            "2 Open Forms\r\n"
            "  RVMaster.rvx\r\n"
            "  Extras.rvx\r\n");
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_ALL, saved.c_str());

  // The "x" is there to show that a refused report type empties the reply.
  std::string reply = "x";
  EXPECT_EQ(engine_->GetSystemInfo(3, reply), ERROR_UNHANDLED_INFOTYPE);
  EXPECT_EQ(reply, "");
}

TEST_F(EngineStatusTest, XmlReportIsAValidDocumentWhateverTheNames) {
  // The folder name becomes the database name. Its &, < and quote would break a quoted XML
  // attribute if they were written as they are.
  std::filesystem::create_directories(Dbs() + "R&D <\"1\">.RV5");
  WriteUsersFile();
  StartEngine();
  // A 1252 user name with a letter beyond ASCII.
  Restore({{"M\xFC" "ller", "10.0.0.5", "", "", "i&1"}, {"clerk", "10.0.0.6", "R&D <\"1\">", "Extras", "i2"}});
  const std::string xml = Report(4);
  const std::string file = root_ + "/report.xml";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // xmllint opens it.
  std::ofstream(file, std::ios::binary) << xml;
  const auto lint = test::RunCommand("xmllint --noout " + test::ShellQuote(file) + " 2>&1");
  EXPECT_EQ(lint.exitCode, 0) << lint.output << xml;
  EXPECT_NE(xml.find("<Database Name=\"R&amp;D &lt;&quot;1&quot;&gt;\">"), std::string::npos) << xml;
  // FC is a small u umlaut in code page 1252 and becomes C3 BC in UTF-8. The upper casing of the
  // user name changes the ASCII letters and leaves this one small.
  EXPECT_NE(xml.find("<Name>M\xC3\xBCLLER</Name>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<InstanceID>i&amp;1</InstanceID>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<LastAccess>" + FloatToStr(now_) + "</LastAccess>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Form>(Extras) - "), std::string::npos) << xml;
  // The reply of 1021 is the same document, for an administrator only.
  ASSERT_EQ(LogOn(Caller("boss"), "pw2"), RESULT_OK);
  std::string reply;
  EXPECT_EQ(Ask(Caller("boss"), REQUEST_GETSYSTEMINFO, std::string(1, '\4'), &reply), RESULT_OK);
  EXPECT_EQ(reply.substr(0, 38), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  ASSERT_EQ(LogOn(Caller("clerk"), "pw1"), RESULT_OK);
  EXPECT_EQ(Ask(Caller("clerk"), REQUEST_GETSYSTEMINFO, std::string(1, '\0')), ERROR_NOADMINRIGHTS);
}

TEST_F(EngineStatusTest, AddNewUserNeedsAnAdministratorAndANewName) {
  WriteUsersFile();
  StartEngine();
  ASSERT_EQ(LogOn(Caller("clerk"), "pw1"), RESULT_OK);
  ASSERT_EQ(LogOn(Caller("boss", 2), "pw2"), RESULT_OK);
  const std::string fileBefore = UsersFileBytes();
  const int count = engine_->UserDefs().Count();
  struct TCase {
    const char* what;
    TRVUserID caller;
    std::string payload;
    int result;
  };
  const TCase refused[] = {
      {"not an administrator", Caller("clerk"), NewUser("neo", "pw", false, false), ERROR_NOADMINRIGHTS},
      {"not logged on", Caller("ghost", 9), NewUser("neo", "pw", false, false), ERROR_USER_NOTLOGGEDON},
      {"name in another case", Caller("boss", 2), NewUser("CLERK", "pw", false, false), RESULT_USER_EXISTS},
      {"blank name", Caller("boss", 2), NewUser("  ", "pw", false, false), ERROR_INVALIDUSER},
      {"blank password", Caller("boss", 2), NewUser("neo", " ", false, false), ERROR_INVALIDPASSWORD},
  };
  // Each refusal must leave both the list and the file as they were, so the name "neo" is still
  // free for the accepted request below.
  for (const TCase& c : refused) {
    EXPECT_EQ(Ask(c.caller, REQUEST_ADDNEWUSER, c.payload), c.result) << c.what;
    EXPECT_EQ(engine_->UserDefs().Count(), count) << c.what;
    EXPECT_EQ(UsersFileBytes(), fileBefore) << c.what;
  }
  EXPECT_EQ(engine_->UserDefs().FindName("clerk")->Name, "clerk");

  // Blanks around the name and the password are cut off: the user is found below as "neo" and
  // accepts "secret".
  EXPECT_EQ(Ask(Caller("boss", 2), REQUEST_ADDNEWUSER, NewUser(" neo ", " secret ", true, false, "Thomas A")),
            RESULT_OK);
  // The request asks for an administrator with a full name and a password, but a group is stored
  // without the right, without the full name, and with no password that works.
  EXPECT_EQ(Ask(Caller("boss", 2), REQUEST_ADDNEWUSER, NewUser("Team", "grp", true, true, "ignored")), RESULT_OK);
  // A new list is read from the file, so the checks see what was saved and not what the engine
  // holds in memory.
  TRVUserDefList stored;
  stored.LoadFromFile(prefs_.Dirs.GetAdminDir() + "RVUsers.bin");
  const TRVUserDefPtr neo = stored.FindName("neo"), team = stored.FindName("Team");
  ASSERT_TRUE(neo && team);
  EXPECT_TRUE(neo->Administrator);
  EXPECT_EQ(neo->FullName, "Thomas A");
  EXPECT_EQ(neo->Email, "x@acme.test");
  EXPECT_TRUE(neo->CheckPassword("secret"));
  // The request has no field for rights, so a new user gets these two without asking.
  EXPECT_EQ(neo->Rights.Count(), 2);
  EXPECT_TRUE(team->IsGroup);
  EXPECT_FALSE(team->Administrator);
  EXPECT_EQ(team->FullName, "");
  EXPECT_FALSE(team->CheckPassword("grp"));
}

TEST_F(EngineStatusTest, FirstUserOfAFreshInstallOnlyInProcess) {
  StartEngine();  // no users file: the built-in account alone
  // This caller and the refused one below differ in the second argument alone: 0 is let through, 5
  // is not.
  TRVUserID process = Caller("anyone", 0);
  EXPECT_EQ(Ask(Caller("anyone", 5), REQUEST_ADDNEWUSER, NewUser("first", "pw", true, false)),
            ERROR_USER_NOTLOGGEDON);
  EXPECT_EQ(Ask(process, REQUEST_ADDNEWUSER, NewUser("first", "pw", true, false)), RESULT_OK);
  // The way in without a log on closes with the first user, so the same caller is refused the
  // second time.
  EXPECT_EQ(Ask(process, REQUEST_ADDNEWUSER, NewUser("second", "pw", true, false)), ERROR_USER_NOTLOGGEDON);
  std::vector<std::string> names;
  engine_->UserDefs().GetNames(names);
  EXPECT_EQ(names.size(), 2u);
  std::string reply;
  EXPECT_EQ(Ask(Caller("x", 3), REQUEST_RETRIEVE_USERNAMES, {}, &reply), RESULT_OK);
  EXPECT_NE(reply.find("first\r\n"), std::string::npos);
  EXPECT_NE(reply.find(std::string(kServerAccountName) + "\r\n"), std::string::npos);
}

// Python's reading of the users list: per record its version, name,
// password length, administrator and enabled flags and whether it is a
// group, after checking that each record's fields fill its chunk exactly.
const char* kUsersListReader = R"(
import struct,sys
data = bytes.fromhex(sys.stdin.read().strip())
assert data[:4] == b'ULST'
size, = struct.unpack_from('<i', data, 4)
assert size == len(data) - 8
pos = 8
def ps(buf, at):
    n = buf[at]
    assert n & 0x80 and (n & 7) == 0
    n = (n >> 3) & 15
    return buf[at + 1:at + 1 + n], at + 1 + n
while pos < len(data):
    tag = data[pos:pos + 4]; n, = struct.unpack_from('<i', data, pos + 4)
    assert tag == b'USR1'
    rec = data[pos + 8:pos + 8 + n]; pos += 8 + n
    v, = struct.unpack_from('<i', rec, 0)
    name, at = ps(rec, 4)
    pw, at = ps(rec, at)
    admin, enabled = rec[at], rec[at + 1]
    at += 6 + (1 if v >= 5 else 0)
    for i in range(4): _, at = ps(rec, at)
    if rec[at:at + 4] == b'URGT':
        m, = struct.unpack_from('<i', rec, at + 4); at += 8 + m
    group = rec[at]; _, at = ps(rec, at + 1)
    assert at == len(rec), (at, len(rec))
    print(v, name.decode('latin-1'), len(pw), admin, enabled, group)
)";

TEST_F(EngineStatusTest, UsersListVersionsDecodedByPython) {
  WriteUsersFile();
  StartEngine();
  ASSERT_EQ(LogOn(Caller("boss"), "pw2"), RESULT_OK);
  // An empty payload gets records of version 4 and the byte 7 gets version 5. These are one byte
  // longer behind the flags, which the Python reader steps over.
  for (const auto& [payload, version] : {std::pair{std::string(), 4}, std::pair{std::string(1, '\7'), 5}}) {
    std::string reply;
    ASSERT_EQ(Ask(Caller("boss"), REQUEST_RETRIEVEUSERDEFLIST, payload, &reply), RESULT_OK);
    const std::string script = test::ShellQuote(kUsersListReader);
    // The reply passes through the shell as hex because it holds zero bytes. The error output is
    // joined in, so that a failed assert in the script shows up in the test's message.
    const auto run = test::RunCommand("echo " + test::Hex(reply) + " | /usr/bin/python3 -c " + script + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string v = std::to_string(version);
    // Groups first, then by name; no password in any record.
    EXPECT_EQ(run.output, v + " Sales 0 0 1 1\n" + v + " boss 0 1 1 0\n" + v + " clerk 0 0 1 0\n" + v +
                              " off 0 0 0 0\n");
  }
}

TEST_F(EngineStatusTest, NoReplyCarriesAPasswordAndOthersSeeOnlyTheLogOnFields) {
  WriteUsersFile();
  StartEngine();
  engine_->UserDefs().FindName("boss")->FullName = "Big Boss";
  engine_->UserDefs().FindName("clerk")->FullName = "Clark K";
  // These are the stored forms of the passwords. The search below looks for them as well as for
  // the plain ones, and in the replies to an administrator too.
  const std::string clerkHash = engine_->UserDefs().FindName("clerk")->Password;
  const std::string bossHash = engine_->UserDefs().FindName("boss")->Password;
  ASSERT_EQ(LogOn(Caller("clerk"), "pw1"), RESULT_OK);
  ASSERT_EQ(LogOn(Caller("boss", 2), "pw2"), RESULT_OK);
  // A compressed reply has to be unpacked first, or the search would find nothing even if a
  // password were inside.
  const auto plain = [](std::uint16_t code, const std::string& reply) {
    if (code != REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED) return reply;
    TMemoryStream in(reply), out;
    QuickDecompressStream(in, out);
    return out.Bytes();
  };
  for (const TRVUserID& caller : {Caller("clerk"), Caller("boss", 2)})
    for (std::uint16_t code : {REQUEST_RETRIEVEUSERINFO, REQUEST_RETRIEVEUSERDEFLIST,
                               REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED}) {
      std::string reply;
      ASSERT_EQ(Ask(caller, code, std::string(1, '\1'), &reply), RESULT_OK) << code;
      const std::string bytes = plain(code, reply);
      for (const std::string& secret : {std::string("pw1"), std::string("pw2"), clerkHash, bossHash})
        EXPECT_EQ(bytes.find(secret), std::string::npos) << code << " " << caller.UserName;
    }

  const auto listFor = [&](const TRVUserID& caller) {
    std::string reply;
    EXPECT_EQ(Ask(caller, REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED, std::string(1, '\1'), &reply), RESULT_OK);
    TMemoryStream in(reply);
    auto list = std::make_unique<TRVUserDefList>();
    list->LoadFromStream(in, true);
    return list;
  };
  const auto asClerk = listFor(Caller("clerk"));
  EXPECT_EQ(asClerk->FindName("clerk")->FullName, "Clark K");
  EXPECT_EQ(asClerk->FindName("clerk")->Rights.Count(), 2);
  // clerk gets its own record in full, but for others the name and the flags alone carry meaning:
  // the full name and the rights of boss arrive empty.
  const TRVUserDefPtr boss = asClerk->FindName("boss");
  EXPECT_TRUE(boss->Administrator && boss->Enabled);
  EXPECT_EQ(boss->FullName, "");
  EXPECT_EQ(boss->Rights.Count(), 0);
  EXPECT_TRUE(asClerk->FindName("Sales")->IsGroup);
  EXPECT_FALSE(asClerk->FindName("off")->Enabled);
  // This caller never logged on and still gets the list, but without clerk's full name.
  const auto anonymous = listFor(Caller("nobody", 4));
  EXPECT_EQ(anonymous->FindName("clerk")->FullName, "");
  // An administrator gets the records of others in full too.
  EXPECT_EQ(listFor(Caller("boss", 2))->FindName("boss")->FullName, "Big Boss");
  EXPECT_EQ(listFor(Caller("boss", 2))->FindName("clerk")->Rights.Count(), 2);
}

}  // namespace
}  // namespace rv
