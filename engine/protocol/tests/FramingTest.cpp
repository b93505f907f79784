/*
 * Checks the byte layout of the request and reply headers, the reading and writing of whole
 * messages, and the text of a server error. Nothing touches a network: a message is written into a
 * TFakeConnection, and the bytes it recorded are fed to a second one, cut into pieces, for the
 * reader under test. Header bytes are compared with what Python's struct module packs, so an
 * encoder and decoder that share the same mistake still fail. Some tests also store the bytes they
 * built as seeds for the fuzz target. The tests need python3 on the path.
 */
#include <gtest/gtest.h>

#include "testsupport/FuzzSeed.h"

#include "testsupport/HexText.h"
#include "testsupport/ShellCommand.h"

#include <cstdio>
#include <memory>

#include "ConnectionFake.h"
#include "core/base/PackedStrings.h"
#include "core/codes/RequestCodes.h"
#include "engine/protocol/Framing.h"
#include "engine/protocol/ServerError.h"

namespace rv {
namespace {

using test::Hex;
using test::TFakeConnection;

// Runs a Python snippet and answers what it printed (hex text).
std::string Python(const std::string& code) {
  // The snippet is placed between double quotes on the command line, so it must use single quotes
  // for its own strings. The line break that print adds is trimmed, or no comparison with Hex
  // would match.
  return test::TrimLineBreaks(test::RunCommand("python3 -c \"" + code + "\"").output);
}

// Both names are longer than their fields (20 characters against 16, 40 against 32), so encoding
// this header also shows the cut. The sheet version has eight different bytes, which makes a wrong
// byte order visible, and the negative versions check the sign.
TRequestHeader SampleHeader() {
  TRequestHeader h;
  h.Total = 123456;
  h.Code = 0xF02A;
  h.UserName = "ABCDEFGHIJKLMNOPQRST";  // 20 characters: 16 travel
  h.SheetName = "Sheet name of forty characters, exactly!";
  h.SheetVersion = 0x0102030405060708;
  h.MasterVersion = -2;
  h.ClientExeVersion = -1;
  h.ProgressRefinement = 50;
  return h;
}

TEST(RequestHeaderTest, BytesAsPythonStructPacksThem) {
  const TRequestHeader h = SampleHeader();
  const std::string bytes = h.Encode();
  // 4 (total) + 2 (code) + 17 + 33 (a length byte and the text, for each name) + 3 * 8 (versions)
  // + 1 (progress) = 81, with no padding between fields.
  ASSERT_EQ(bytes.size(), 81u);
  const std::string expected = Python(
      "import struct;"
      "u=b'ABCDEFGHIJKLMNOPQRST'[:16];s=b'Sheet name of forty characters, exactly!'[:32];"
      "print(struct.pack('<iH17s33sqqqB',123456,0xF02A,bytes([len(u)])+u,bytes([len(s)])+s,"
      "0x0102030405060708,-2,-1,50).hex())");
  EXPECT_EQ(Hex(bytes), expected);
  const TRequestHeader back = TRequestHeader::Decode(bytes);
  // Decoding cannot bring back what was cut: of the 20 characters, A to P return.
  EXPECT_EQ(back.UserName, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(back.SheetName, h.SheetName.substr(0, 32));
  EXPECT_EQ(back.SheetVersion, h.SheetVersion);
  EXPECT_EQ(back.MasterVersion, -2);
  EXPECT_EQ(back.ClientExeVersion, -1);
  EXPECT_EQ(back.ProgressRefinement, 50);
}

TEST(RequestHeaderTest, ReplyHeaderBytesAsPythonStructPacksThem) {
  // The total counts the header's own 6 bytes, so 20006 stands for a body of 20000.
  const std::string bytes = TReplyHeader{20006, ERROR_USER_LOCKED}.Encode();
  EXPECT_EQ(Hex(bytes), Python("import struct;print(struct.pack('<iH',20006,3039).hex())"));
  const TReplyHeader back = TReplyHeader::Decode(bytes);
  EXPECT_EQ(back.Total, 20006);
  EXPECT_EQ(back.Result, 3039);
}

TEST(RequestHeaderTest, OverlongLengthByteReadsNoMoreThanItsField) {
  std::string bytes = SampleHeader().Encode();
  // Offset 6 follows the total (4) and the code (2) and holds the user name's length; offset 23 is
  // 6 + 17, the sheet name's length. Both are set beyond the 16 and 32 characters their fields
  // hold.
  bytes[6] = static_cast<char>(200);
  bytes[23] = static_cast<char>(255);
  const TRequestHeader back = TRequestHeader::Decode(bytes);
  EXPECT_EQ(back.UserName.size(), 16u);
  EXPECT_EQ(back.SheetName.size(), 32u);
  // The field behind the names still reads correctly, so a false length does not shift what
  // follows it.
  EXPECT_EQ(back.SheetVersion, 0x0102030405060708);
}

TEST(RequestHeaderExTest, PairsAreWordStringsOfNonEmptyValuesInOrder) {
  TRequestHeaderEx ex;
  ex.Request = 1020;
  ex.UserName = "Ann";
  TMemoryStream stream;
  const int written = ex.WriteToStream(stream);
  const std::string expected = Python(
      "import struct;w=lambda b:struct.pack('<H',len(b))+b;"
      "print((w(b'Request')+w(b'1020')+w(b'UserName')+w(b'Ann')).hex())");
  EXPECT_EQ(Hex(stream.Bytes()), expected);
  // The answer is the number of bytes written, here the whole stream because it began empty.
  EXPECT_EQ(written, static_cast<int>(stream.Size()));

  ex.Clear();
  EXPECT_EQ(ex.WriteToStream(stream), 0);  // everything empty: no pairs
}

TEST(RequestHeaderExTest, ReaderIgnoresCaseAndUnknownNames) {
  TMemoryStream stream;
  for (const char* s : {"request", "1017", "Colour", "blue", "ID", "0123abcd", "SHEETNAME", "Quote"})
    Norv_WriteWordStr(s, stream);
  stream.SetPosition(0);
  TRequestHeaderEx ex;
  // A value left from an earlier read must not survive when the new pairs do not name it.
  ex.UserName = "stale";
  ex.ReadFromStream(stream, stream.Size());
  EXPECT_EQ(ex.Request, 1017);
  EXPECT_EQ(ex.ID, "0123abcd");
  EXPECT_EQ(ex.SheetName, "Quote");
  EXPECT_EQ(ex.UserName, "");  // cleared first
}

TEST(RequestHeaderExTest, BadExtendedHeadersAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> strings;
    // Added to the stream's true size to give the reader a false length. UserName and Ann take 10
    // + 5 = 15 bytes: with -2 the value runs past the 13 announced, with +10 the reader is
    // promised 25 bytes that are not there.
    std::int64_t lengthDelta;
  } cases[] = {
      {"request value not a number", {"Request", "ten"}, 0},
      {"request value out of range", {"Request", "70000"}, 0},
      {"pair runs past the length", {"UserName", "Ann"}, -2},
      {"length past the stream", {"UserName", "Ann"}, +10},
  };
  for (const auto& c : cases) {
    TMemoryStream stream;
    for (const auto& s : c.strings) Norv_WriteWordStr(s, stream);
    stream.SetPosition(0);
    TRequestHeaderEx ex;
    EXPECT_THROW(ex.ReadFromStream(stream, stream.Size() + c.lengthDelta), EStreamError) << c.what;
  }
}

// ---- Client side -------------------------------------------------------------

TRequestHeader ExtendedHeader(std::size_t extLength) {
  // The code field does double duty: the mark sits in the top four bits and the extended header's
  // length in the low twelve, so a length of 30 gives 0xF01E. The length must not exceed 4095, or
  // it would run into the mark.
  TRequestHeader h;
  h.Code = static_cast<std::uint16_t>(kExtendedCodeMark | extLength);
  return h;
}

TEST(SendRequestTest, HeaderExtendedHeaderThenBodyInChunksOf8192) {
  TRequestHeaderEx ex;
  ex.Request = 1012;
  const std::string extended = EncodeExtendedHeader(ex);
  const std::string body(20000, 'x');
  TFakeConnection c;
  const std::int32_t total = SendRequest(c, ExtendedHeader(extended.size()), extended, body);
  EXPECT_EQ(total, static_cast<std::int32_t>(81 + extended.size() + 20000));
  ASSERT_EQ(c.Writes.size(), 5u);
  EXPECT_EQ(c.Writes[0].size(), 81u);
  EXPECT_EQ(c.Writes[1], extended);
  EXPECT_EQ(c.Writes[2].size(), 8192u);
  EXPECT_EQ(c.Writes[3].size(), 8192u);
  // What is left after two full chunks: 20000 - 2 * 8192 = 3616.
  EXPECT_EQ(c.Writes[4].size(), 3616u);
  // The header passed in had no total set; SendRequest works it out and puts it into the bytes it
  // sends.
  EXPECT_EQ(TRequestHeader::Decode(c.Writes[0]).Total, total);
}

TEST(SendRequestTest, EmptyBodyTotalsTheHeaders) {
  TRequestHeaderEx ex;
  ex.Request = 1002;
  const std::string extended = EncodeExtendedHeader(ex);
  TFakeConnection c;
  EXPECT_EQ(SendRequest(c, ExtendedHeader(extended.size()), extended, {}),
            static_cast<std::int32_t>(81 + extended.size()));
  // An empty body causes no write of its own.
  EXPECT_EQ(c.Writes.size(), 2u);
}

TEST(SendRequestTest, ExtendedHeaderLimitIs4095Bytes) {
  // "ID" pair: 2 + 2 + 2 + n bytes.
  TRequestHeaderEx ex;
  ex.ID = std::string(4095 - 6, 'i');
  const std::string extended = EncodeExtendedHeader(ex);
  ASSERT_EQ(extended.size(), 4095u);
  TFakeConnection c;
  SendRequest(c, ExtendedHeader(extended.size()), extended, "b");
  // 0xF000 with all twelve length bits set, the largest value the field can carry.
  EXPECT_EQ(TRequestHeader::Decode(c.Writes[0]).Code, 0xFFFF);

  // One more byte makes 4096, which needs a thirteenth bit, so encoding must fail before anything
  // is sent.
  ex.ID += 'i';
  try {
    EncodeExtendedHeader(ex);
    FAIL() << "a 4096-byte extended header was accepted";
  } catch (const ERVConnectionError& e) {
    EXPECT_STREQ(e.what(), "Extended Request Header too large: 4096");
  }
}

TEST(SendRequestTest, WriteFailuresCarryTheirTexts) {
  TFakeConnection c;
  // With no extended header the third chunk is the fourth write, and it fails. 13616 bytes remain
  // at that point, so a full chunk of 8192 is what the message names.
  c.FailWritesAfter(3);  // header, then two chunks
  try {
    SendRequest(c, TRequestHeader{}, {}, std::string(30000, 'b'));
    FAIL();
  } catch (const ERVConnectionError& e) {
    EXPECT_STREQ(e.what(), "No Data Sent.  8192 bytes expected.");
  }
}

// Builds a reply as it travels; the total includes the 6 header bytes, so a body of 3 bytes
// announces 9.
std::string Reply(std::uint16_t result, const std::string& body) {
  return TReplyHeader{static_cast<std::int32_t>(body.size() + 6), result}.Encode() + body;
}

TEST(ReadReplyTest, AcceptsAnySplitOfTheBytes) {
  std::string body(20000, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
  // Pieces of 5 cut the 6-byte header, 6 ends exactly with it, and 100000 delivers header and body
  // together.
  for (std::size_t piece : {1u, 5u, 6u, 777u, 8192u, 100000u}) {
    TFakeConnection c;
    c.FeedPause();  // a wait without data is simply repeated
    c.Feed(Reply(RESULT_OK, body), piece);
    TMemoryStream reply;
    const TReplyHeader h = ReadReply(c, 1000, {}, reply);
    EXPECT_EQ(h.Result, RESULT_OK);
    EXPECT_EQ(h.Total, 20006);
    EXPECT_EQ(reply.Bytes(), body) << "pieces of " << piece;
    // The caller can read the body at once without rewinding.
    EXPECT_EQ(reply.Position(), 0);
  }
}

TEST(ReadReplyTest, ProgressRepliesArePassedOnAndReadingGoesOn) {
  TMemoryStream percent;
  percent.WriteI32(50);
  TFakeConnection c;
  // Both replies arrive in one piece, so the reader must stop at the first one's total (6 + 4 = 10
  // bytes) and leave the rest for the next. An error result is returned like any other, with its
  // body, not thrown.
  c.Feed(Reply(RESULT_PROGRESS_UPDATE, percent.Bytes()) + Reply(ERROR_INVALID_DATABASE, "\x80"));
  std::vector<int> seen;
  TMemoryStream reply;
  const TReplyHeader h = ReadReply(c, 1000, {}, reply, [&](int p) { seen.push_back(p); });
  EXPECT_EQ(seen, std::vector<int>{50});
  EXPECT_EQ(h.Result, ERROR_INVALID_DATABASE);
  EXPECT_EQ(reply.Bytes(), "\x80");
}

TEST(ReadReplyTest, BrokenAndHostileRepliesFail) {
  TRVFrameLimits limits;
  limits.MaxTotal = 1 << 20;
  auto header = [](std::int32_t total) { return TReplyHeader{total, RESULT_OK}.Encode(); };
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"short header", "\x06\x00\x00", "Receive reply error "},
      {"negative total", header(-5), "Receive reply error"},
      {"total below the header", header(5), "Receive reply error"},
      {"total above the limit", header((1 << 20) + 1), "Receive reply error"},
      {"huge total", header(0x7FFFFFFF), "Receive reply error"},
      {"short body", header(100) + "abc", "Receive reply error"},
  };
  for (const auto& c : cases) {
    TFakeConnection conn;
    conn.Feed(c.bytes);
    TMemoryStream reply;
    try {
      ReadReply(conn, 1000, limits, reply);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const ERVConnectionError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
    // The announced total must be checked before memory is reserved for it: a header claiming
    // 0x7FFFFFFF bytes may not make the buffer grow past the limit.
    EXPECT_LE(reply.Bytes().capacity(), 1u << 20) << c.what;
  }
}

// ---- Server side -------------------------------------------------------------

TEST(ReadRequestTest, ExtendedRequestTakesCodeAndNamesFromItsPairs) {
  TRequestHeaderEx ex;
  ex.Request = 1020;
  ex.ID = "inst-1";
  ex.UserName = "A user name of twenty";
  ex.SheetName = "Quote";
  const std::string extended = EncodeExtendedHeader(ex);
  TRequestHeader h = ExtendedHeader(extended.size());
  // The name in the extended header wins over this one, whereas the exe version and progress set
  // below have no pair and are taken from the fixed header.
  h.UserName = "ignored";
  h.ClientExeVersion = 77;
  h.ProgressRefinement = 9;
  TFakeConnection client;
  SendRequest(client, h, extended, std::string(9000, 'q'));
  // The fuzz target uses the first byte to choose its piece size: 0x3f is 63, giving pieces of 1 +
  // 63 % 64 = 64 bytes.
  test::AddFuzzSeed("request", "\x3f" + client.Written());

  TFakeConnection server;
  server.Feed(client.Written(), 1000);
  TRVIncomingRequest in;
  // The address is not part of the request; the caller fills it in beforehand and ReadRequest must
  // leave it alone.
  in.UserID.Address = "10.1.2.3";
  ASSERT_EQ(ReadRequest(server, in, {}, 1000, 1000), TRVRequestRead::rrRequest);
  EXPECT_EQ(in.Code, 1020);
  EXPECT_EQ(in.UserID.UserName, "A user name of twenty");
  EXPECT_EQ(in.UserID.SheetName, "Quote");
  EXPECT_EQ(in.UserID.InstanceID, "inst-1");
  EXPECT_EQ(in.UserID.Address, "10.1.2.3");
  EXPECT_EQ(in.UserID.ClientExeVersion, 77);
  EXPECT_EQ(in.UserID.ProgressRefinement, 9);
  EXPECT_FALSE(in.UserID.HostCall);
  EXPECT_EQ(in.Data.Bytes(), std::string(9000, 'q'));
}

TEST(ReadRequestTest, PlainRequestTakesCodeAndNamesFromTheHeader) {
  TRequestHeader h;
  h.Code = 1002;
  h.UserName = "bob";
  h.SheetName = "Master";
  TFakeConnection client;
  SendRequest(client, h, {}, "data");
  test::AddFuzzSeed("request", "\x07" + client.Written());
  TFakeConnection server;
  server.Feed(client.Written());
  TRVIncomingRequest in;
  // A plain request carries no instance ID, so one left from an earlier request on the same object
  // has to be cleared.
  in.UserID.InstanceID = "stale";
  ASSERT_EQ(ReadRequest(server, in, {}, 1000, 1000), TRVRequestRead::rrRequest);
  EXPECT_EQ(in.Code, 1002);
  EXPECT_EQ(in.UserID.UserName, "bob");
  EXPECT_EQ(in.UserID.SheetName, "Master");
  EXPECT_EQ(in.UserID.InstanceID, "");
  EXPECT_EQ(in.Data.Bytes(), "data");
}

TEST(ReadRequestTest, HostileHeadersAreRefusedBeforeAllocating) {
  TRVFrameLimits limits;
  limits.MaxTotal = 1 << 20;
  auto header = [](std::int32_t total, std::uint16_t code) {
    TRequestHeader h;
    h.Code = code;
    std::string bytes = h.Encode();
    // Overwrites the encoded total, low byte first, so that it can disagree with the bytes that
    // follow. The unsigned cast keeps the shifts well defined for negative totals.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(static_cast<std::uint32_t>(total) >> (8 * i));
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    // A connection that ends inside the fixed header counts as closed; once that header is
    // complete, a bad total or missing bytes are a refusal. A total of 181 with an extended length
    // of 200 is refused because the headers alone would need 281.
    TRVRequestRead expected;
  } cases[] = {
      {"negative total", header(-1, 1002), TRVRequestRead::rrRefused},
      {"most negative total", header(INT32_MIN, 1002), TRVRequestRead::rrRefused},
      {"total below the header", header(80, 1002), TRVRequestRead::rrRefused},
      {"total below the extended header", header(81 + 100, 0xF000 | 200), TRVRequestRead::rrRefused},
      {"total above the limit", header((1 << 20) + 1, 1002), TRVRequestRead::rrRefused},
      {"huge total", header(0x7FFFFFFF, 1002), TRVRequestRead::rrRefused},
      {"body shorter than the total", header(81 + 50, 1002) + "abc", TRVRequestRead::rrRefused},
      {"extended header cut short", header(81 + 30, 0xF000 | 30) + "xy", TRVRequestRead::rrRefused},
      {"header cut short", header(81, 1002).substr(0, 40), TRVRequestRead::rrClosed},
  };
  for (const auto& c : cases) {
    TFakeConnection conn;
    conn.Feed(c.bytes);
    TRVIncomingRequest in;
    EXPECT_EQ(ReadRequest(conn, in, limits, 1000, 1000), c.expected) << c.what;
    EXPECT_LE(in.Data.Bytes().capacity(), 1u << 20) << c.what;
  }
}

TEST(ReadRequestTest, SilenceIsIdleAndAWaitMidRequestIsRepeated) {
  TFakeConnection idle;
  idle.FeedPause();
  TRVIncomingRequest in;
  EXPECT_EQ(ReadRequest(idle, in, {}, 10, 10), TRVRequestRead::rrIdle);

  TRequestHeader h;
  h.Code = 1015;
  TFakeConnection client;
  SendRequest(client, h, {}, "abcdef");
  const std::string bytes = client.Written();
  TFakeConnection slow;
  // 84 bytes are the 81 of the header and three of the body, so the pauses fall in the middle of
  // the body.
  slow.Feed(bytes.substr(0, 84));
  slow.FeedPause();
  slow.FeedPause();
  slow.Feed(bytes.substr(84));
  EXPECT_EQ(ReadRequest(slow, in, {}, 10, 10), TRVRequestRead::rrRequest);
  EXPECT_EQ(in.Data.Bytes(), "abcdef");
}

TEST(SendReplyTest, HeaderThenBodyInChunks) {
  TFakeConnection c;
  // Four writes are expected: the 6-byte header, then 8192, 8192 and 3616 bytes.
  ASSERT_TRUE(SendReply(c, RESULT_OK, std::string(20000, 'r')));
  test::AddFuzzSeed("request", "\x10" + c.Written());
  ASSERT_EQ(c.Writes.size(), 4u);
  EXPECT_EQ(Hex(c.Writes[0]), Python("import struct;print(struct.pack('<iH',20006,2000).hex())"));
  EXPECT_EQ(c.Writes[1].size(), 8192u);
  EXPECT_EQ(c.Writes[3].size(), 3616u);

  TFakeConnection failing;
  // The header goes out and the body's write fails. SendReply reports this by its result, where
  // SendRequest throws.
  failing.FailWritesAfter(1);
  EXPECT_FALSE(SendReply(failing, RESULT_OK, "abc"));
}

// ---- Errors -------------------------------------------------------------------

TEST(ServerErrorTest, MessageAndHostFallback) {
  // The host is blank, so the address takes its place, trimmed of its spaces.
  const ERVServerError e(ERROR_USER_LOCKED, REQUEST_RETRIEVEPRODUCTS, "  ", " 10.0.0.5 ", "ann", "System locked by x");
  EXPECT_EQ(e.Host, "10.0.0.5");
  EXPECT_EQ(e.ResultCode, ERROR_USER_LOCKED);
  EXPECT_EQ(e.RequestCode, REQUEST_RETRIEVEPRODUCTS);
  EXPECT_STREQ(e.what(),
               "Error: 3039 - ERROR_USER_LOCKED\r\nRequestCode: 1020 - REQUEST_RETRIEVEPRODUCTS\r\n"
               "Host: 10.0.0.5   User: ann\r\nSystem locked by x");
  // A host that is given is kept, even though an address is there too.
  EXPECT_EQ(ERVServerError(3003, 1002, "srv", "1.2.3.4", "u", "").Host, "srv");
}

}  // namespace
}  // namespace rv
