/*
 * Drives the requests for client variables, common defaults, server variables, logs, disconnects
 * and the user update list. SetUp logs on clerk as a plain user and boss as administrator, while
 * "anyone" is never logged on; setting the three side by side shows what each request demands of
 * its caller. Settings are checked twice, in the answer and in the file under the administration
 * folder. The payloads are packed strings, except for server variables, whose texts are word
 * strings.
 */
#include "EngineFixture.h"

#include <fstream>
#include <thread>

#include "core/base/PackedStrings.h"
#include "core/data/UserUpdateList.h"
#include "core/settings/FolderRegistry.h"
#include "core/codes/RequestCodes.h"
#include "testsupport/HexText.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

std::string Packed(const std::vector<std::string>& texts) {
  TMemoryStream s;
  for (const std::string& t : texts) Norv_WritePackedStr(t, s);
  return s.Bytes();
}

std::string Words(const std::vector<std::string>& texts) {
  TMemoryStream s;
  for (const std::string& t : texts) Norv_WriteWordStr(t, s);
  return s.Bytes();
}

// A null value leaves the value off, which is the form of a read request. A write request has the
// same head with the value behind it.
std::string ClientVar(const std::string& section, const std::string& name, std::uint8_t type,
                      const std::string* value = nullptr) {
  std::string bytes = Packed({section, name}) + std::string(1, static_cast<char>(type));
  if (value) bytes += Packed({*value});
  return bytes;
}

class EngineVariablesTest : public EngineFixture {
protected:
  // The clock is set before the log ons, so their LastAccess starts from now_ and not from the
  // real time.
  void SetUp() override {
    EngineFixture::SetUp();
    WriteUsersFile();
    Start(&manager_);
    engine_->Users().Clock = [this] { return now_; };
    ASSERT_EQ(LogOn(clerk_, "pw1"), RESULT_OK);
    ASSERT_EQ(LogOn(boss_, "pw2"), RESULT_OK);
  }
  int Ask(const TRVUserID& id, std::uint16_t code, const std::string& request, std::string* reply = nullptr) {
    TMemoryStream in(request), out;
    const int result = manager_.ExecuteRequest(id, code, &in, out);
    if (reply) *reply = out.Bytes();
    return result;
  }
  std::string Admin(const std::string& file) const { return prefs_.Dirs.GetAdminDir() + file; }
  // Opened as binary so that the CR LF line ends stay visible. A missing file reads as an empty
  // text.
  std::string FileText(const std::string& file) const {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int SetVar(const std::string& section, const std::string& name, std::uint8_t type, const std::string& value) {
    return Ask(clerk_, REQUEST_SET_EXTRA_CLIENT_VAR, ClientVar(section, name, type, &value));
  }
  // The value text of a 2000 answer, or the answer's code.
  std::string GetVar(const std::string& section, const std::string& name, std::uint8_t type) {
    std::string reply;
    const int result = Ask(Caller("anyone", 9), REQUEST_GET_EXTRA_CLIENT_VAR, ClientVar(section, name, type), &reply);
    // A failure comes back as its code in digits, such as "2020" for a variable that is not there.
    if (result != RESULT_OK) return std::to_string(result);
    TMemoryStream in(reply);
    EXPECT_EQ(Norv_ReadPackedStr(in), section);
    EXPECT_EQ(Norv_ReadPackedStr(in), name);
    EXPECT_EQ(in.ReadU8(), type);
    return Norv_ReadPackedStr(in);
  }

  TRVSystemManager manager_;
  TDateTime now_ = 46000.5;
  const TRVUserID clerk_ = Caller("clerk", 1), boss_ = Caller("boss", 2);
};

TEST_F(EngineVariablesTest, ClientVariablesByType) {
  struct TCase {
    std::uint8_t type;
    std::string written, fileLine, readBack;
  };
  // An empty fileLine marks a type that is not kept: the write answers RESULT_OK all the same,
  // nothing reaches the file, and the read answers 2020.
  const TCase cases[] = {
      {dtInteger, " 42 ", "v2=42", "42"},
      {dtAutoInc, "7", "v9=7", "7"},
      {dtInt64, "-5", "v12=-5", "-5"},
      {dtBoolean, "true", "v3=1", "True"},
      {dtFloat, "1.5", "v4=1.5", "1.5"},
      {dtCurrency, "2", "v5=2", "2"},
      {dtDateTime, "45000.25", "v6=45000.25", "45000.25"},
      {dtPicture, "pic", "", "2020"},
      {dtBlob, "blob", "", "2020"},
      {dtXML, "<x/>", "", "2020"},
      {dtUnknown, "a=b c", "v0=a=b c", "a=b c"},
      // Stored as given; the INI file drops the blanks around the value as it
      // reads it.
      {dtString, "  two words ", "v1=  two words ", "two words"},
      {dtMemo, "memo", "v8=memo", "memo"},
      {dtGUID, "{G}", "v10={G}", "{G}"},
  };
  for (const TCase& c : cases) {
    // The name is made from the number of the type, so dtInteger, which is 2, uses "v2" and no
    // case overwrites another.
    const std::string name = "v" + std::to_string(c.type);
    EXPECT_EQ(SetVar("Shared", name, c.type, c.written), RESULT_OK) << name;
    const std::string file = FileText(Admin("clientvars.ini"));
    if (c.fileLine.empty())
      EXPECT_EQ(file.find(name + "="), std::string::npos) << name;
    else
      EXPECT_NE(file.find(c.fileLine + "\r\n"), std::string::npos) << name << "\n" << file;
    // A value passes through its type both ways: " 42 " is stored as 42, and "true" is stored as 1
    // and read back as "True".
    EXPECT_EQ(GetVar("Shared", name, c.type), c.readBack) << name;
  }
  // Read back by another type than written.
  EXPECT_EQ(GetVar("Shared", "v1", dtInteger), "0");
  EXPECT_EQ(GetVar("Shared", "v1", dtPicture), "2020");
  EXPECT_EQ(GetVar("Shared", "missing", dtString), "2020");
  EXPECT_EQ(GetVar("Other", "v1", dtString), "2020");

  // Texts that do not convert raise (3001) and write nothing.
  const std::string before = FileText(Admin("clientvars.ini"));
  for (const auto& [type, text] : {std::pair{dtInteger, "abc"}, std::pair{dtBoolean, "maybe"},
                                   std::pair{dtFloat, "1,5x"}, std::pair{dtInt64, "99999999999"}})
    EXPECT_EQ(SetVar("Shared", "bad", type, text), ERROR_GENERICERROR) << text;
  EXPECT_EQ(FileText(Admin("clientvars.ini")), before);
  // A caller that is not logged on may read but not write.
  const std::string x = "1";
  EXPECT_EQ(Ask(Caller("anyone", 9), REQUEST_SET_EXTRA_CLIENT_VAR, ClientVar("S", "n", dtString, &x)),
            ERROR_USER_NOTLOGGEDON);
}

TEST_F(EngineVariablesTest, NamesThatWouldChangeTheIniFileAreRefused) {
  const std::string value = "v";
  ASSERT_EQ(SetVar("Good", "key", dtString, value), RESULT_OK);
  const std::string clientVars = FileText(Admin("clientvars.ini"));
  struct TCase {
    std::string section, key;
  };
  // A bracket or a line break in a section name would end its header early or start a new line,
  // and "=" in a key would move the point where the value begins.
  const TCase cases[] = {{"a]b", "k"}, {"a[b", "k"}, {"a\r\nb", "k"}, {"s", "k=v"}, {"s", "[k"},
                         {"s", "k]"},  {"s", "k\nj"}};
  for (const TCase& c : cases) {
    EXPECT_EQ(SetVar(c.section, c.key, dtString, value), ERROR_INVALID_PARAMS) << c.section << "/" << c.key;
    EXPECT_EQ(GetVar(c.section, c.key, dtString), std::to_string(ERROR_INVALID_PARAMS));
    EXPECT_EQ(Ask(clerk_, REQUEST_SET_COMMONDEFAULT, Packed({c.section, "Table", c.key, "v"})), ERROR_INVALID_PARAMS);
    // This request names no key. In the cases with section "s" the key alone is bad, so here they
    // succeed.
    EXPECT_EQ(Ask(clerk_, REQUEST_GET_COMMONDEFAULTS, Packed({c.section, "T"})),
              c.section == "s" ? RESULT_OK : ERROR_INVALID_PARAMS);
  }
  // A line break in the value would add a second line to the file, so values are checked as well
  // as names.
  EXPECT_EQ(SetVar("Good", "key", dtString, "two\r\nlines"), ERROR_INVALID_PARAMS);
  EXPECT_EQ(FileText(Admin("clientvars.ini")), clientVars);
  EXPECT_FALSE(std::filesystem::exists(Admin("Common_Defaults.ini")));
}

TEST_F(EngineVariablesTest, TwoThreadsWritingClientVariablesLoseNothing) {
  const auto writer = [this](const std::string& prefix) {
    // The prefixes keep the keys of the two threads apart, so 2 * 40 = 80 keys must be there at
    // the end. A write based on an outdated copy of the file would drop keys of the other thread.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(SetVar("Race", prefix + std::to_string(i), dtInteger, std::to_string(i)), RESULT_OK);
  };
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  TIniFile ini(Admin("clientvars.ini"));
  EXPECT_EQ(ini.ReadSection("Race").size(), 80u);
  EXPECT_EQ(ini.ReadInteger("Race", "b39", 0), 39);
}

TEST_F(EngineVariablesTest, CommonDefaults) {
  std::string reply;
  // Blanks are cut from the first two names but not from the value: " Alpha " and "Master_General
  // " make the section [Alpha>Master_General], where the next request lands too, and "  x " stays
  // as it is.
  ASSERT_EQ(Ask(clerk_, REQUEST_SET_COMMONDEFAULT, Packed({" Alpha ", "Master_General ", "Carton", "  x "})), RESULT_OK);
  ASSERT_EQ(Ask(clerk_, REQUEST_SET_COMMONDEFAULT, Packed({"Alpha", "Master_General", "Color", "red"})), RESULT_OK);
  const std::string file = FileText(Admin("Common_Defaults.ini"));
  EXPECT_NE(file.find("[Alpha>Master_General]\r\nCarton=  x \r\nColor=red\r\n"), std::string::npos) << test::Hex(file);
  // A blank value removes the key instead of storing blanks.
  ASSERT_EQ(Ask(clerk_, REQUEST_SET_COMMONDEFAULT, Packed({"Alpha", "Master_General", "Carton", "   "})), RESULT_OK);
  EXPECT_EQ(FileText(Admin("Common_Defaults.ini")).find("Carton"), std::string::npos);
  ASSERT_EQ(Ask(Caller("anyone", 9), REQUEST_GET_COMMONDEFAULTS, Packed({"Alpha", "Master_General"}), &reply), RESULT_OK);
  TMemoryStream in(reply);
  std::vector<std::string> lines;
  Norv_ReadPackedStrings(lines, in);
  EXPECT_EQ(lines, std::vector<std::string>{"Color=red"});
  EXPECT_EQ(Ask(Caller("anyone", 9), REQUEST_SET_COMMONDEFAULT, Packed({"A", "B", "C", "D"})), ERROR_USER_NOTLOGGEDON);
}

TEST_F(EngineVariablesTest, ServerVariables) {
  // Writes the settings straight into the administration folder, so that there are a number, plain
  // strings and a secret to ask the engine for.
  TNorvRegFolder reg;
  reg.SetRootFolder(prefs_.Dirs.GetAdminDir());
  ASSERT_TRUE(reg.OpenKey("Settings/ServerPrefs", true));
  reg.WriteInteger("ServerPort", 11000);
  reg.WriteString("UseCommonDefaults", "False");
  ASSERT_TRUE(reg.OpenKey("Settings/Plugins/Backup", true));
  reg.WriteString("BackupDir", "/backups");
  reg.WriteSecretString("SmtpKey", "k3y");
  // Stored as an ordinary string, yet the read below answers "" for it even to an administrator,
  // just as for the secret.
  reg.WriteString("ProxyPassword", "p4ss");
  const auto get = [&](const TRVUserID& who, const std::string& path) {
    std::string reply;
    const int result = Ask(who, REQUEST_GET_SERVER_VAR, Words({path}), &reply);
    if (result != RESULT_OK) return std::to_string(result);
    TMemoryStream in(reply);
    return Norv_ReadWordStr(in);
  };
  struct TCase {
    TRVUserID who;
    std::string path, answer;
  };
  // The last dot parts the value name from its key and the dots before it part the folders:
  // "Plugins.Backup.BackupDir" is BackupDir in Settings/Plugins/Backup. Letter case and outer
  // blanks do not count. A missing key or value answers with an empty text, not a code. A slash or
  // an empty part makes the path invalid, and that is found before the rights: clerk gets
  // ERROR_INVALID_PARAMS for the path with "/../", not ERROR_NOADMINRIGHTS.
  const TCase reads[] = {
      {clerk_, "ServerPrefs.ServerPort", "11000"},
      {clerk_, " serverprefs.serverport ", "11000"},
      {clerk_, "ServerPrefs.Missing", ""},
      {clerk_, "NoKey.Value", ""},
      {clerk_, "Plugins.Backup.BackupDir", std::to_string(ERROR_NOADMINRIGHTS)},
      {boss_, "Plugins.Backup.BackupDir", "/backups"},
      {boss_, "Plugins.Backup.SmtpKey", ""},
      {boss_, "Plugins.Backup.ProxyPassword", ""},
      {clerk_, "ServerPrefs/../Plugins.Backup.BackupDir", std::to_string(ERROR_INVALID_PARAMS)},
      {clerk_, "ServerPrefs..ServerPort", std::to_string(ERROR_INVALID_PARAMS)},
      {clerk_, "..", std::to_string(ERROR_INVALID_PARAMS)},
      {Caller("anyone", 9), "ServerPrefs.ServerPort", std::to_string(ERROR_USER_NOTLOGGEDON)},
  };
  for (const TCase& c : reads) EXPECT_EQ(get(c.who, c.path), c.answer) << c.who.UserName << " " << c.path;

  std::string flag;
  ASSERT_EQ(Ask(Caller("anyone", 9), REQUEST_USE_COMMONDEFAULTS, {}, &flag), RESULT_OK);
  // The answer is a single byte, 0 for the stored text "False". The same request answers 1 below,
  // right after the change and without a restart.
  EXPECT_EQ(flag, std::string(1, '\0'));
  const auto set = [&](const TRVUserID& who, const std::string& path, const std::string& value) {
    return Ask(who, REQUEST_SET_SERVER_VAR, Words({path, value}));
  };
  EXPECT_EQ(set(clerk_, "ServerPrefs.UseCommonDefaults", "True"), ERROR_NOADMINRIGHTS);
  EXPECT_EQ(set(boss_, "ServerPrefs.UseCommonDefaults", "True"), RESULT_OK);
  ASSERT_EQ(Ask(Caller("anyone", 9), REQUEST_USE_COMMONDEFAULTS, {}, &flag), RESULT_OK);
  EXPECT_EQ(flag, std::string(1, '\1'));
  // The type a value is stored with stays, so the preferences still load.
  EXPECT_EQ(set(boss_, "ServerPrefs.ServerPort", "port"), ERROR_CANNOT_SET_SERVER_VAR);
  // The value arrives as text but is stored as an integer, the type it had before, which is why
  // "port" was refused.
  EXPECT_EQ(set(boss_, "ServerPrefs.ServerPort", "12000"), RESULT_OK);
  ASSERT_TRUE(reg.OpenKey("Settings/ServerPrefs", false));
  EXPECT_EQ(reg.ReadInteger("ServerPort"), 12000);
  // A write does not create a missing key, so no folder may appear for it.
  EXPECT_EQ(set(boss_, "NoKey.Value", "x"), ERROR_CANNOT_SET_SERVER_VAR);
  EXPECT_FALSE(std::filesystem::exists(Admin("Settings/NoKey")));
  EXPECT_EQ(set(boss_, "ServerPrefs.x/y", "x"), ERROR_CANNOT_SET_SERVER_VAR);
  EXPECT_EQ(set(boss_, "..", "x"), ERROR_CANNOT_SET_SERVER_VAR);
  // A secret stays readable by its owner only.
  EXPECT_EQ(set(boss_, "Plugins.Backup.SmtpKey", "n3w"), RESULT_OK);
  // Writing through the request keeps the value marked as secret, although the request itself
  // carries just a path and a text.
  ASSERT_TRUE(reg.OpenKey("Settings/Plugins/Backup", false));
  EXPECT_TRUE(reg.IsSecretValue("SmtpKey"));
  EXPECT_EQ(reg.ReadString("SmtpKey"), "n3w");
  EXPECT_FALSE(reg.IsSecretValue("BackupDir"));
}

TEST_F(EngineVariablesTest, LogsInflatedByPython) {
  std::filesystem::create_directories(Admin("Server Logs"));
  // The three lines end in LF, in CR LF and in nothing at all. The reply must end each of them
  // with CR LF.
  std::ofstream(Admin("Server Logs/Backup.log"), std::ios::binary) << "first line\nsecond\r\nthird";
  const auto inflated = [&](std::uint8_t kind) {
    std::string reply;
    EXPECT_EQ(Ask(clerk_, REQUEST_GET_LOG, std::string(1, static_cast<char>(kind)), &reply), RESULT_OK);
    // zlib.decompress takes the reply as it stands, so the zlib stream starts at the first byte
    // with no length or code in front. Hex carries it through the shell in both directions.
    const auto run = test::RunCommand("/usr/bin/python3 -c 'import zlib,sys; sys.stdout.write(zlib.decompress(bytes.fromhex(\"" +
                                      test::Hex(reply) + "\")).hex())'");
    EXPECT_EQ(run.exitCode, 0);
    std::string bytes;
    for (std::size_t i = 0; i + 1 < run.output.size(); i += 2)
      bytes += static_cast<char>(std::stoi(run.output.substr(i, 2), nullptr, 16));
    return bytes;
  };
  EXPECT_EQ(inflated(0), "first line\r\nsecond\r\nthird\r\n");
  // The test made no file for these kinds, and the answer is one line of text rather than an
  // error.
  EXPECT_EQ(inflated(1), "No Log Entries\r\n");
  EXPECT_EQ(inflated(5), "No Log Entries\r\n");
  EXPECT_EQ(Ask(Caller("anyone", 9), REQUEST_GET_LOG, std::string(1, '\0')), ERROR_USER_NOTLOGGEDON);
}

TEST_F(EngineVariablesTest, OrphansAreDisconnectedFromHalfAnHourOfSilence) {
  const TRVUserID idle = Caller("clerk", 3, "idle"), nearly = Caller("clerk", 4, "nearly");
  ASSERT_EQ(LogOn(idle, "pw1"), RESULT_OK);
  ASSERT_EQ(LogOn(nearly, "pw1"), RESULT_OK);
  const auto session = [&](const TRVUserID& id) { return engine_->Users().FindUser(id, id.Origin()); };
  now_ += 1.0 / 48;
  // This session sits on the limit of 1/48 day and the next one is a second, 1/86400 day, short of
  // it, so the first goes and the second stays.
  session(idle)->LastAccess = now_ - 1.0 / 48;
  session(nearly)->LastAccess = now_ - (1.0 / 48 - 1.0 / 86400);
  session(clerk_)->LastAccess = now_;
  EXPECT_EQ(Ask(clerk_, REQUEST_ADMIN_DISCONNECT_ORPHANS, {}), ERROR_NOADMINRIGHTS);
  // The refused request has dropped nobody: clerk_, boss_, idle and nearly are still there.
  EXPECT_EQ(engine_->Users().Count(), 4);
  EXPECT_EQ(Ask(boss_, REQUEST_ADMIN_DISCONNECT_ORPHANS, {}), RESULT_OK);
  EXPECT_FALSE(session(idle));
  EXPECT_TRUE(session(nearly));
  EXPECT_TRUE(session(clerk_));
  // The test does not renew LastAccess for boss_, which logged on half an hour ago by the clock,
  // yet the caller's own session outlasts its request.
  EXPECT_TRUE(session(boss_));
}

TEST_F(EngineVariablesTest, DisconnectingOneUser) {
  const auto target = [](const TRVUserID& id, bool withInstance) {
    return Packed({id.UserName, id.Address}) + (withInstance ? Packed({id.InstanceID}) : std::string());
  };
  const TRVUserID plain = Caller("clerk", 5, "");
  ASSERT_EQ(LogOn(plain, "pw1"), RESULT_OK);
  EXPECT_EQ(Ask(clerk_, REQUEST_ADMIN_DISCONNECT_USER, target(boss_, true)), ERROR_NOADMINRIGHTS);
  EXPECT_EQ(Ask(boss_, REQUEST_ADMIN_DISCONNECT_USER, target(boss_, true)), ERROR_CANNOT_DISCONNECT_SELF);
  // The result speaks of the target here: boss is logged on and ghost is not.
  EXPECT_EQ(Ask(boss_, REQUEST_ADMIN_DISCONNECT_USER, target(Caller("ghost"), true)), ERROR_USER_NOTLOGGEDON);
  EXPECT_EQ(Ask(boss_, REQUEST_ADMIN_DISCONNECT_USER, target(clerk_, true)), RESULT_OK);
  EXPECT_EQ(Ask(clerk_, REQUEST_GETAVAILABLEDBS, {}), ERROR_USER_NOTLOGGEDON);
  // Without an instance id the target is the session that has none.
  EXPECT_EQ(Ask(boss_, REQUEST_ADMIN_DISCONNECT_USER, target(plain, false)), RESULT_OK);
  EXPECT_EQ(engine_->Users().Count(), 1);
}

TEST_F(EngineVariablesTest, UpdateUsersAndApplicationType) {
  engine_->UserDefs().FindName("clerk")->CompanyName = "Acme";
  engine_->UserDefs().FindName("clerk")->Email = "c@acme.test";
  std::string reply;
  TRVUserID host;
  host.HostCall = true;
  ASSERT_EQ(Ask(host, REQUEST_GET_UPDATEUSERS, {}, &reply), RESULT_OK);
  TMemoryStream in(reply);
  TRVUserUpdateList list;
  list.LoadFromStream(in);
  // Bytes left over would mean that the reply and the list's reader disagree about the layout.
  EXPECT_EQ(in.Remaining(), 0);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.GetItem(i).UserName);
  // Groups come before users and names are sorted within each, so index 2 below is clerk.
  EXPECT_EQ(names, (std::vector<std::string>{"Sales", "boss", "clerk", "off"}));
  EXPECT_EQ(list.GetItem(2).CompanyName, "Acme");
  EXPECT_EQ(list.GetItem(2).Email, "c@acme.test");
  EXPECT_EQ(list.GetItem(2).Reserved, "");
  EXPECT_EQ(Ask(clerk_, REQUEST_GET_UPDATEUSERS, {}), RESULT_OK);
  EXPECT_EQ(Ask(Caller("anyone", 9), REQUEST_GET_UPDATEUSERS, {}), ERROR_USER_NOTLOGGEDON);

  // The application type is told to callers without a log on, unlike the list above.
  ASSERT_EQ(Ask(Caller("anyone", 9), REQUEST_SERVER_APPTYPE, {}, &reply), RESULT_OK);
  EXPECT_EQ(reply, Packed({"RVEnterprise"}));
}

}  // namespace
}  // namespace rv
