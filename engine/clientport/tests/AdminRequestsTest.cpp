// The administration program's requests: their bodies, decoded by an
// independent reader (admin_request_bodies.py, Python's struct) from the
// bytes that reached the engine, and what the port makes of short, empty and
// refused replies.
#include <gtest/gtest.h>

#include <functional>

#include "ClientPortFixture.h"
#include "core/base/PackedStrings.h"
#include "engine/protocol/ServerError.h"
#include "engine/users/UserBodies.h"
#include "engine/users/UserDefs.h"

namespace rv {
namespace {

// Runs the writer on a fresh memory stream and returns everything it wrote, so a scripted reply is
// built with the same stream calls that the real bodies use.
std::string Bytes(const std::function<void(TStream&)>& write) {
  TMemoryStream stream;
  write(stream);
  return stream.Bytes();
}

// Writes the strings one after another with no count in front, for replies whose number of strings
// the reader knows beforehand. An empty text is still written as a string of its own, which the
// idle case of TasksGetRunning relies on.
std::string WordStrings(const std::vector<std::string>& texts) {
  return Bytes([&](TStream& s) {
    for (const std::string& text : texts) Norv_WriteWordStr(text, s);
  });
}

// Puts a 32-bit count before the strings, for replies that carry a list of open length. {"one",
// "two"} becomes the count 2 and then two strings.
std::string CountedWordStrings(const std::vector<std::string>& texts) {
  return Bytes([&](TStream& s) {
    s.WriteI32(static_cast<std::int32_t>(texts.size()));
    for (const std::string& text : texts) Norv_WriteWordStr(text, s);
  });
}

// Two users as a server answers the uncompressed list request.
std::string UncompressedUsers() {
  TRVUserDefList served;
  served.AddUser("ann", "pw");
  served.AddUser("kim", "pw");
  return Bytes([&](TStream& s) { served.SaveToStream(s, true, 5, false, false); });
}

// The same two users as UncompressedUsers, but written through the reply body with Compressed set,
// so both list requests can be held to the same expected count.
std::string CompressedUsers() {
  TRVUserDefList served;
  served.AddUser("ann", "pw");
  served.AddUser("kim", "pw");
  return Bytes([&](TStream& s) { WriteBody(s, TUserDefListReply{.Version = 5, .Compressed = true, .List = served}); });
}

// Adds nothing to the scripted fixture and only gives these tests a suite name. The port and the
// helpers Answer, Sent and ClearSent are inherited.
class AdminRequestsTest : public test::ScriptedPortFixture {};

// Each row scripts one reply, makes one call and checks what the call handed back. The request
// bodies are not compared here: they are collected in a dump, which the Python reader judges once
// at the end.
TEST_F(AdminRequestsTest, EveryOperationSendsTheBodyOfItsRequestTable) {
  // The rows capture these variables by reference and share them, so a row that checks an output
  // sets its own starting value first. The values last from row to row: the xml row of
  // GetSystemInfo appends to the list its predecessor left.
  std::vector<std::string> list;
  std::string text, values, schedule;
  std::int32_t port = 0;
  struct TCase {
    const char* Name;
    std::uint16_t Code;
    std::string Reply;
    std::function<void()> Call;
  };
  // The replies are built while this table is initialized, but the calls run only in the loop
  // below, in table order.
  const std::vector<TCase> cases = {
      {"DeleteUserDef", 1074, "", [&] { port_.DeleteUserDef("kim"); }},
      {"TasksGetAvailable", 1089, CountedWordStrings({"Update", "XML Import"}), [&] {
         // The earlier entry shows that the port appends to the caller's list and does not replace
         // it.
         list = {"kept"};
         port_.TasksGetAvailable(list);
         EXPECT_EQ(list, (std::vector<std::string>{"kept", "Update", "XML Import"}));
       }},
      {"TasksGetRunning", 1090, WordStrings({"Update"}), [&] {
         // With no list to fill, the reply consists of the task name alone, without a counted list
         // behind it.
         port_.TasksGetRunning(text, nullptr);
         EXPECT_EQ(text, "Update");
       }},
      {"TasksGetRunning messages", 1090, WordStrings({"Update"}) + CountedWordStrings({"one", "two"}), [&] {
         list = {"kept"};
         port_.TasksGetRunning(text, &list);
         EXPECT_EQ(list, (std::vector<std::string>{"kept", "one", "two"}));
       }},
      {"TasksGetRunning idle", 1090, WordStrings({""}), [&] {
         // No count follows an empty name: reading one would fail (3001).
         list = {"kept"};
         // The old text must give way to the empty name, while the list stays as it was.
         text = "old";
         port_.TasksGetRunning(text, &list);
         EXPECT_EQ(text, "");
         EXPECT_EQ(list, std::vector<std::string>{"kept"});
       }},
      {"TasksGetInfo", 1091, WordStrings({"<TaskParams/>", "<TaskParams Name=\"v\"/>", "<TaskTimer/>"}), [&] {
         port_.TasksGetInfo("Update", text, values, schedule);
         EXPECT_EQ(text + values + schedule, "<TaskParams/><TaskParams Name=\"v\"/><TaskTimer/>");
       }},
      {"TasksChangeInfo", 1092, "", [&] { port_.TasksChangeInfo("Update", "<TaskParams/>", "<TaskTimer/>"); }},
      {"TasksStart", 1093, "", [&] {
         // The reply is empty, yet the call must succeed and clear the old text.
         text = "old";
         port_.TasksStart("Update", text);
         EXPECT_EQ(text, "");
       }},
      {"TasksGetLog", 1094, WordStrings({"line 1\r\nline 2"}), [&] {
         port_.TasksGetLog("Server Log", text);
         EXPECT_EQ(text, "line 1\r\nline 2");
       }},
      {"TasksClearLog", 1095, "", [&] { port_.TasksClearLog("Update"); }},
      {"TasksCancel", 1096, "", [&] { port_.TasksCancel("Update"); }},
      {"ChangeServerPort", 1099, "", [&] { port_.ChangeServerPort(-2); }},
      {"GetServerPort", 1100, Bytes([](TStream& s) { s.WriteI32(11000); }), [&] {
         port_.GetServerPort(port);
         EXPECT_EQ(port, 11000);
       }},
      {"DisconnectUser", 1108, "", [&] { port_.DisconnectUser("kim", "10.0.0.5", "kim-1"); }},
      {"DisconnectOrphans", 1121, "", [&] { port_.DisconnectOrphans(); }},
      {"SetServerVar", 1124, "", [&] { port_.SetServerVar("Mail\\Host", "smtp.example.com"); }},
      {"SetExtraClientVar", 1126, "", [&] { port_.SetExtraClientVar("Sec", "Key", 2, "Value"); }},
      {"SetExtraClientVarBool", 1126, "", [&] { port_.SetExtraClientVarBool("Sec", "Flag", true); }},
      {"SetExtraClientVarBool false", 1126, "", [&] { port_.SetExtraClientVarBool("Sec", "Flag", false); }},
      {"GetSystemInfo", 1021, "Users: 1\r\nForms: 0\r\n", [&] {
         // The reply is plain text split into lines. The line break at its end must not yield an
         // empty third line.
         list = {"kept"};
         port_.GetSystemInfo(list, 0);
         EXPECT_EQ(list, (std::vector<std::string>{"kept", "Users: 1", "Forms: 0"}));
       }},
      {"GetSystemInfo xml", 1021, "<RVSysInfo/>", [&] { port_.GetSystemInfo(list, 4); }},
      {"StopSystem", 1040, "", [&] { port_.StopSystem(); }},
      {"StartSystem", 1041, "", [&] { port_.StartSystem(); }},
      {"RebootSystem", 1071, "", [&] { port_.RebootSystem(); }},
      {"RetrieveUserDefList old", 1109, UncompressedUsers(), [&] {
         // Passing true selects request 1109, whose reply is read as uncompressed. The row below
         // passes false and gets 1115 with the compressed form.
         TRVUserDefList defs;
         port_.RetrieveUserDefList(defs, true);
         EXPECT_EQ(defs.Count(), 2);
       }},
      {"RetrieveUserDefList new", 1115, CompressedUsers(), [&] {
         TRVUserDefList defs;
         port_.RetrieveUserDefList(defs, false);
         EXPECT_EQ(defs.Count(), 2);
       }},
  };

  std::string dump;
  for (const TCase& c : cases) {
    // The reply has to be scripted before the call. Clearing the sent requests next leaves only
    // this row's request to be counted and dumped.
    Answer(c.Code, RESULT_OK, c.Reply);
    ClearSent();
    ASSERT_NO_THROW(c.Call()) << c.Name;
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << c.Name;
    dump += DumpLine(c.Name, sent[0]);
  }
  // Runs after the loop because the reader takes the dump of all rows at once. The ASSERT checks
  // above leave the test at the first row that fails, and then this comparison is not reached.
  ExpectBodiesRead(dump, "admin_request_bodies.py");
}

// A reply one byte short raises 3001 and leaves what the caller passed in.
TEST_F(AdminRequestsTest, ShortRepliesLeaveTheCallersDataAlone) {
  const std::string available = CountedWordStrings({"Update", "XML Import"});
  const std::string running = WordStrings({"Update"}) + CountedWordStrings({"one", "two"});
  const std::string info = WordStrings({"a", "b", "c"});
  std::vector<std::string> list;
  std::string text, values, schedule;
  // Neither 0 nor the 11000 of the reply, so any write by the failed call would show.
  std::int32_t port = 7;
  struct TCase {
    const char* Name;
    std::uint16_t Code;
    std::string Reply;
    std::function<void()> Call;
    // Tells after the failed call whether the outputs still hold the values they had before it.
    std::function<bool()> Unchanged;
  };
  // The cut falls at the end of each reply, after the earlier fields have been read. In
  // TasksGetRunning the name and the first message are complete, so the text stays "old" only if
  // the port stores nothing before the last read succeeds.
  const std::vector<TCase> cases = {
      {"TasksGetAvailable", 1089, available, [&] { port_.TasksGetAvailable(list); },
       [&] { return list == std::vector<std::string>{"kept"}; }},
      {"TasksGetRunning", 1090, running, [&] { port_.TasksGetRunning(text, &list); },
       [&] { return list == std::vector<std::string>{"kept"} && text == "old"; }},
      {"TasksGetInfo", 1091, info, [&] { port_.TasksGetInfo("Update", text, values, schedule); },
       [&] { return text == "old" && values.empty() && schedule.empty(); }},
      {"TasksGetLog", 1094, WordStrings({"log"}), [&] { port_.TasksGetLog("Update", text); },
       [&] { return text == "old"; }},
      {"GetServerPort", 1100, Bytes([](TStream& s) { s.WriteI32(11000); }), [&] { port_.GetServerPort(port); },
       [&] { return port == 7; }},
  };
  // Only list and text are reset for each row. The port number, values and schedule are each used
  // by a single row, which makes its short call before the whole one fills them.
  for (const TCase& c : cases) {
    list = {"kept"};
    text = "old";
    // Drops the last byte: the four bytes of the server port become three, and a string loses its
    // end.
    Answer(c.Code, RESULT_OK, c.Reply.substr(0, c.Reply.size() - 1));
    try {
      c.Call();
      // Records the failure without leaving the test, so the check of the caller's data still
      // runs.
      ADD_FAILURE() << c.Name << " read a short reply";
    } catch (const ERVServerError& e) {
      EXPECT_EQ(e.ResultCode, ERROR_GENERICERROR) << c.Name;
    }
    EXPECT_TRUE(c.Unchanged()) << c.Name;
    // The whole reply is read.
    Answer(c.Code, RESULT_OK, c.Reply);
    EXPECT_NO_THROW(c.Call()) << c.Name;
  }
}

// A failed result raises and reads nothing.
TEST_F(AdminRequestsTest, RefusedRequestsRaiseAndReadNothing) {
  // The refusal carries no body, so the exception's codes must come from the result and the
  // request and not from reply data.
  Answer(1124, ERROR_CANNOT_SET_SERVER_VAR);
  try {
    port_.SetServerVar("Mail\\Host", "x");
    ADD_FAILURE() << "no error raised";
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_CANNOT_SET_SERVER_VAR);
    EXPECT_EQ(e.RequestCode, REQUEST_SET_SERVER_VAR);
  }
  std::vector<std::string> list = {"kept"};
  // This refusal does have a body, an error text. Read as a reply to TasksGetAvailable it would be
  // taken for a count and strings, so the unchanged list shows that it was not.
  AnswerWith(1089, ERROR_NOADMINRIGHTS, [](TStream& s) { Norv_WritePackedStr("No rights", s); });
  EXPECT_THROW(port_.TasksGetAvailable(list), ERVServerError);
  EXPECT_EQ(list, std::vector<std::string>{"kept"});
}

// The passwords of new and changed users travel in the body only: the
// trace of both requests, and of the whole exchange, never shows them.
TEST_F(AdminRequestsTest, PasswordsNeverReachTheTrace) {
  std::string traced;
  port_.Tracing = true;
  port_.OnTrace = [&traced](const std::string& line) { traced += line + "\n"; };
  port_.AddNewUser("kim", "s3cret-9", false, false, "Kim Lee", "Acme", "", "");
  // The changed record holds the same password, so the trace of the second request is tested
  // against it too.
  TRVUserDef def;
  def.Name = "kim";
  def.Password = "s3cret-9";
  port_.UpdateUser("kim", def);
  port_.Tracing = false;
  // Without this check the next one would also pass if nothing had been traced at all.
  EXPECT_NE(traced.find("Send request"), std::string::npos) << traced;
  // Searches for a part of the password, so a trace that shows it cut short fails as well.
  EXPECT_EQ(traced.find("s3cret"), std::string::npos) << traced;
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  // The body of 1046 carries it; the changed record of 1067 does not.
  EXPECT_NE(sent[0].Body.find("s3cret-9"), std::string::npos);
  EXPECT_EQ(sent[1].Body.find("s3cret-9"), std::string::npos);
}

// A server that refuses the compressed list still gives its users through
// the older, uncompressed request.
TEST_F(AdminRequestsTest, TheOlderUserListRequestReadsTheUncompressedList) {
  // Both answers are scripted up front, and the caller makes the second attempt itself: the first
  // call only raises and does not turn to 1109 on its own.
  Answer(1115, ERROR_INVALIDREQUEST);
  Answer(1109, RESULT_OK, UncompressedUsers());
  TRVUserDefList list;
  EXPECT_THROW(port_.RetrieveUserDefList(list, false), ERVServerError);
  EXPECT_EQ(port_.RetrieveUserDefList(list, true), RESULT_OK);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_NE(list.FindName("kim"), nullptr);
}

}  // namespace
}  // namespace rv
