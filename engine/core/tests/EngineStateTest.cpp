/*
 * Saves and restores the engine's list of sessions and checks the bytes written, the sessions that
 * come back and the refusals. State streams made by StateStream, by Python or number by number go
 * in through ExecuteRequest, or straight into LoadState, and the outcome is read from
 * engine_->Users(). Host sends a request as the hosting process and Ask as a connection; save and
 * load are granted to the first alone. SetUp writes the users file before it starts the engine,
 * because the log ons need its accounts.
 */
#include "EngineFixture.h"

#include <sys/stat.h>

#include "core/base/PackedStrings.h"
#include "core/codes/RequestCodes.h"
#include "testsupport/HexText.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

struct TRecord {
  std::string user, address, database, sheet, instance;
};

// A count of -1 stands for the real number of records. Any count from 0 up is written as given, so
// a test can announce more records than follow.
std::string StateStream(const std::vector<TRecord>& records, std::int32_t count = -1) {
  TMemoryStream s;
  s.WriteI32(-1);
  s.WriteI32(count >= 0 ? count : static_cast<std::int32_t>(records.size()));
  for (const TRecord& r : records) {
    // The order is the format, as the texts carry no names. A record here has an instance text and
    // a closing byte, which the four-text records of version zero lack.
    for (const std::string* text : {&r.user, &r.address, &r.database, &r.sheet, &r.instance})
      Norv_WritePackedStr(*text, s);
    s.WriteU8(0);
  }
  return s.Bytes();
}

class EngineStateTest : public EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    WriteUsersFile();
    Start(&manager_);
  }

  // A host call needs no log on. The reply is copied whatever the result was.
  int Host(std::uint16_t code, const std::string& request, std::string* reply = nullptr) {
    TRVUserID host;
    host.HostCall = true;
    if (code == REQUEST_SYSTEM_SAVE) {
      host.UserName = "RVServer";
      host.Address = "127.0.0.1";
    }
    TMemoryStream in(request), out;
    const int result = manager_.ExecuteRequest(host, code, &in, out);
    if (reply) *reply = out.Bytes();
    return result;
  }
  int Ask(const TRVUserID& id, std::uint16_t code, const std::string& request = {}) {
    TMemoryStream in(request), out;
    return manager_.ExecuteRequest(id, code, &in, out);
  }
  // Gives null when there is no such session. Sessions keep user names in upper case, so "clerk"
  // in a stream is looked up as "CLERK".
  TRVUserPtr Session(const std::string& user, const std::string& address, const std::string& instance) {
    const int i = engine_->Users().IndexOf(user, address, instance);
    return i < 0 ? nullptr : engine_->Users().Get(i);
  }
  std::string StateFile() const { return engine_->GetSaveStateFileName(); }

  TRVSystemManager manager_;
};

TEST_F(EngineStateTest, EmptyStateIsEightBytesInAnOwnerOnlyFile) {
  std::string reply;
  ASSERT_EQ(Host(REQUEST_SYSTEM_SAVE, {}, &reply), RESULT_OK);
  // The stream, then the host's binding table (no sessions).
  EXPECT_EQ(test::Hex(reply), "ffffffff00000000" "00000000");
  const auto xxd = test::RunCommand("xxd -p " + test::ShellQuote(StateFile()));
  EXPECT_EQ(test::TrimLineBreaks(xxd.output), "ffffffff00000000");
  EXPECT_EQ(test::TrimLineBreaks(test::RunCommand("stat -c %a " + test::ShellQuote(StateFile())).output), "600");
}

TEST_F(EngineStateTest, VersionZeroStreamWrittenByPython) {
  // Packed strings shorter than 16 bytes are one length byte 0x80 | L << 3.
  const std::string script =
      "import struct,sys\n"
      "def ps(s): return bytes([0x80 | len(s) << 3]) + s\n"
      "out = struct.pack('<i', 2)\n"
      "out += ps(b'clerk') + ps(b'10.0.0.5') + ps(b'Alpha') + ps(b'')\n"
      "out += ps(b'boss') + ps(b'10.0.0.6') + ps(b'') + ps(b'')\n"
      "sys.stdout.write(out.hex())\n";
  // "clerk" has 5 letters, so its length byte is 0x80 | 5 << 3 = 0xA8. The stream is printed as
  // hex because it holds zero bytes, which text output would not carry well.
  const auto made = test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(script));
  ASSERT_EQ(made.exitCode, 0);
  std::string bytes;
  for (std::size_t i = 0; i + 1 < made.output.size(); i += 2)
    bytes += static_cast<char>(std::stoi(made.output.substr(i, 2), nullptr, 16));
  ASSERT_EQ(Host(REQUEST_SYSTEM_LOAD, bytes), RESULT_OK);
  ASSERT_EQ(engine_->Users().Count(), 2);
  const TRVUserPtr clerk = Session("CLERK", "10.0.0.5", "");
  ASSERT_TRUE(clerk);
  EXPECT_EQ(clerk->GetDatabaseName(), "Alpha");
  EXPECT_TRUE(engine_->Databases().FindDatabase("Alpha"));
  const TRVUserPtr boss = Session("BOSS", "10.0.0.6", "");
  ASSERT_TRUE(boss);
  EXPECT_EQ(boss->GetDatabaseName(), "");
}

TEST_F(EngineStateTest, RecordsAreRestoredAsFarAsTheyCanBe) {
  const std::string stream = StateStream({
      {"clerk", "10.0.0.5", "Alpha", "Extras", "i1"},
      {"CLERK", "10.0.0.5", "Alpha", "", "i1"},  // the same session again
      {"boss", "10.0.0.6", "Gone", "Extras", "i2"},  // its database is gone
      {"boss", "10.0.0.7", "Beta", "  ", "i3"},      // a blank sheet
      {"boss", "10.0.0.8", "Alpha", "Extras", "i5"},  // a sheet open already
      {"", "10.0.0.8", "Alpha", "", "i4"},           // no user name
  });
  ASSERT_EQ(Host(REQUEST_SYSTEM_LOAD, stream), RESULT_OK);
  // Six records give four sessions: the repeated clerk and the record without a user name are
  // dropped, while the three boss records differ in address and instance.
  EXPECT_EQ(engine_->Users().Count(), 4);
  EXPECT_EQ(Session("BOSS", "10.0.0.8", "i5")->SheetName, "Extras");
  const TRVUserPtr clerk = Session("CLERK", "10.0.0.5", "i1");
  ASSERT_TRUE(clerk);
  EXPECT_EQ(clerk->GetDatabaseName(), "Alpha");
  // The repeated clerk record has an empty sheet, so "Extras" here shows that the first record
  // won.
  EXPECT_EQ(clerk->SheetName, "Extras");
  EXPECT_TRUE(engine_->Databases().FindDatabase("Alpha")->QuoteDataList.FindQuoteData("Extras"));
  const TRVUserPtr gone = Session("BOSS", "10.0.0.6", "i2");
  ASSERT_TRUE(gone);
  // The session outlives its missing database, but the sheet named in the record goes with the
  // database.
  EXPECT_EQ(gone->GetDatabaseName(), "");
  EXPECT_EQ(gone->SheetName, "");
  const TRVUserPtr blank = Session("BOSS", "10.0.0.7", "i3");
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->GetDatabaseName(), "Beta");
  EXPECT_EQ(blank->SheetName, "");

  // A new load replaces every session.
  ASSERT_EQ(Host(REQUEST_SYSTEM_LOAD, StateStream({{"boss", "10.0.0.9", "", "", "x"}})), RESULT_OK);
  EXPECT_EQ(engine_->Users().Count(), 1);
  EXPECT_TRUE(Session("BOSS", "10.0.0.9", "x"));
}

TEST_F(EngineStateTest, DamagedStreamsStopWithTheReadError) {
  // A count far beyond the bytes that follow: refused before anything is
  // taken for it.
  EXPECT_THROW(
      {
        TMemoryStream huge(StateStream({{"clerk", "10.0.0.5", "", "", "i1"}}, 0x7FFFFFFF));
        engine_->LoadState(huge);
      },
      EStreamError);
  EXPECT_EQ(engine_->Users().Count(), 0);
  EXPECT_EQ(Host(REQUEST_SYSTEM_LOAD, StateStream({}, 200000000)), ERROR_GENERICERROR);

  // A record cut short: the sessions before it stay.
  std::string cut = StateStream({{"clerk", "10.0.0.5", "", "", "i1"}, {"boss", "10.0.0.6", "Beta", "", "i2"}});
  // The last three bytes are the letters of "i2" and the closing zero. The length byte 0x90 before
  // them still promises two letters, so the read runs past the end.
  cut.resize(cut.size() - 3);
  EXPECT_EQ(Host(REQUEST_SYSTEM_LOAD, cut), ERROR_GENERICERROR);
  EXPECT_EQ(engine_->Users().Count(), 1);
  EXPECT_TRUE(Session("CLERK", "10.0.0.5", "i1"));
}

// Every negative count or version mark is damage, refused before it is
// negated or counted with; the one version mark written (-1) still reads.
TEST_F(EngineStateTest, NegativeCountsAreDamage) {
  const auto ints = [](std::initializer_list<std::int32_t> values, const std::string& after = {}) {
    TMemoryStream s;
    for (const std::int32_t v : values) s.WriteI32(v);
    return s.Bytes() + after;
  };
  const std::string record = StateStream({{"clerk", "10.0.0.5", "", "", "i1"}}).substr(8);
  // INT32_MIN has no positive counterpart in 32 bits, so negating it would overflow; that is why
  // it is tried as mark, as count and as binding count. In the last two cases the third number is
  // the binding count, which comes after the records, here none.
  struct TCase {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"the lowest version mark", ints({INT32_MIN, 0})},
      {"the lowest version mark before a record", ints({INT32_MIN, 1}, record)},
      {"a version mark of a later version", ints({-2, 1}, record)},
      {"a negative count after the mark", ints({-1, -1}, record)},
      {"the lowest count after the mark", ints({-1, INT32_MIN}, record)},
      {"a negative count of bindings", ints({-1, 0, -3})},
      {"the lowest count of bindings", ints({-1, 0, INT32_MIN})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Host(REQUEST_SYSTEM_LOAD, c.bytes), ERROR_GENERICERROR);
    EXPECT_EQ(engine_->Users().Count(), 0);
  }
  // The same record loads behind a valid header, so the refusals above come from the numbers in
  // front of it.
  ASSERT_EQ(Host(REQUEST_SYSTEM_LOAD, ints({-1, 1}, record)), RESULT_OK);
  EXPECT_TRUE(Session("CLERK", "10.0.0.5", "i1"));
}

TEST_F(EngineStateTest, ConnectionsCannotSaveOrLoad) {
  const TRVUserID boss = Caller("boss", 3);
  // boss is an administrator, so the refusals below rest on the call not coming from the host.
  ASSERT_EQ(LogOn(boss, "pw2"), RESULT_OK);
  EXPECT_EQ(Ask(boss, REQUEST_SYSTEM_SAVE), ERROR_INVALIDREQUEST);
  EXPECT_FALSE(std::filesystem::exists(StateFile()));
  EXPECT_EQ(Ask(boss, REQUEST_SYSTEM_LOAD, StateStream({})), ERROR_INVALIDREQUEST);
  EXPECT_EQ(engine_->Users().Count(), 1);
  EXPECT_EQ(Ask(boss, REQUEST_GETAVAILABLEDBS), RESULT_OK);
}

TEST_F(EngineStateTest, HostReloadKeepsConnectionsWhileTheFileStartsUnbound) {
  const TRVUserID clerk = Caller("clerk", 7);
  ASSERT_EQ(LogOn(clerk, "pw1"), RESULT_OK);
  ASSERT_EQ(Ask(clerk, REQUEST_CHANGEDATABASE, [] {
              TMemoryStream s;
              Norv_WritePackedStr("Alpha", s);
              return s.Bytes();
            }()),
            RESULT_OK);
  std::string kept;
  ASSERT_EQ(Host(REQUEST_SYSTEM_SAVE, {}, &kept), RESULT_OK);
  // The save reply carries the binding table behind the records, so after this load clerk's
  // connection still has its session without a new log on.
  ASSERT_EQ(Host(REQUEST_SYSTEM_LOAD, kept), RESULT_OK);
  EXPECT_EQ(Ask(clerk, REQUEST_GETAVAILABLEDBS), RESULT_OK);
  EXPECT_EQ(Session("CLERK", "127.0.0.1", "i1")->GetDatabaseName(), "Alpha");
  EXPECT_EQ(Ask(Caller("clerk", 8), REQUEST_GETAVAILABLEDBS), ERROR_USER_NOTLOGGEDON);

  // The file ends before the binding table. The session comes back from it, but no connection
  // belongs to it, so clerk's next request is refused.
  TMemoryStream file;
  file.LoadFromFile(StateFile());
  ASSERT_EQ(Host(REQUEST_SYSTEM_LOAD, file.Bytes()), RESULT_OK);
  EXPECT_EQ(Ask(clerk, REQUEST_GETAVAILABLEDBS), ERROR_USER_NOTLOGGEDON);
  // This result, not RESULT_OK, tells that the session was there already. The log on takes it
  // over, so the count below stays at 1.
  EXPECT_EQ(LogOn(clerk, "pw1"), RESULT_USER_LOGGEDON);
  EXPECT_EQ(Ask(clerk, REQUEST_GETAVAILABLEDBS), RESULT_OK);
  EXPECT_EQ(engine_->Users().Count(), 1);
}

TEST_F(EngineStateTest, SaveLeavesOutSessionsIdleHalfAnHour) {
  TDateTime now = 46000.5;
  engine_->Users().Clock = [&] { return now; };
  ASSERT_EQ(LogOn(Caller("clerk", 1), "pw1"), RESULT_OK);
  ASSERT_EQ(LogOn(Caller("boss", 2), "pw2"), RESULT_OK);
  now += 1.0 / 48;
  // The clock counts in days: boss was last heard 1/96 day ago, a quarter of an hour, and clerk at
  // its log on, 1/48 day or half an hour ago. Reaching the limit already counts as idle.
  Session("BOSS", "127.0.0.1", "i1")->LastAccess = now - 1.0 / 96;
  std::string reply;
  ASSERT_EQ(Host(REQUEST_SYSTEM_SAVE, {}, &reply), RESULT_OK);
  TMemoryStream file;
  file.LoadFromFile(StateFile());
  EXPECT_EQ(file.Bytes(), StateStream({{"BOSS", "127.0.0.1", "", "", "i1"}}));
  EXPECT_EQ(reply.substr(0, file.Bytes().size()), file.Bytes());
  // Saving drops the idle session from the running engine too, not just from the file.
  EXPECT_EQ(engine_->Users().Count(), 1);
}

}  // namespace
}  // namespace rv
