#include "engine/protocol/Framing.h"

#include <algorithm>

#include "core/base/PackedStrings.h"
#include "core/data/RVConstants.h"

namespace rv {
namespace {

void Trace(const TRVFrameTrace& trace, const std::string& line) {
  if (trace) trace(line);
}

// Writes all of bytes; false when a write moved nothing.
bool WriteAll(TRVConnection& connection, std::string_view bytes, bool more) {
  while (!bytes.empty()) {
    const std::size_t n = connection.WriteSome(bytes.data(), bytes.size(), more);
    if (n == 0) return false;
    bytes.remove_prefix(std::min(n, bytes.size()));
  }
  return true;
}

enum class TFill { fComplete, fClosed, fIdle };

// Reads exactly count bytes into buffer.  Each wait is bounded by
// waitTimeoutMs and repeated, except that the first wait gives up after
// firstWaitMs when that is not 0.
TFill ReadExactly(TRVConnection& connection, char* buffer, std::size_t count, int waitTimeoutMs,
                  int firstWaitMs = 0, const TRVFrameTrace& trace = {}) {
  std::size_t got = 0;
  bool first = true;
  while (got < count) {
    if (!connection.Connected()) return TFill::fClosed;
    Trace(trace, "Socket Receive Waiting For Data");
    const long n = connection.ReadSome(buffer + got, count - got, first && firstWaitMs ? firstWaitMs : waitTimeoutMs);
    if (n == TRVConnection::kTimedOut) {
      if (first && firstWaitMs) return TFill::fIdle;
      continue;
    }
    if (n == 0) return TFill::fClosed;
    got += static_cast<std::size_t>(n);
    first = false;
  }
  return TFill::fComplete;
}

// Reads length bytes in chunks into bytes, growing it only as data arrives.
bool ReadBody(TRVConnection& connection, std::string& bytes, std::int64_t length, int waitTimeoutMs,
              const TRVFrameTrace& trace = {}) {
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(std::min<std::int64_t>(length, std::int64_t{1} << 20)));
  while (static_cast<std::int64_t>(bytes.size()) < length) {
    const std::size_t chunk =
        static_cast<std::size_t>(std::min<std::int64_t>(length - static_cast<std::int64_t>(bytes.size()), kDataChunkSize));
    const std::size_t old = bytes.size();
    bytes.resize(old + chunk);
    Trace(trace, "Socket Receive Reading Data " + std::to_string(chunk));
    if (ReadExactly(connection, bytes.data() + old, chunk, waitTimeoutMs) != TFill::fComplete) {
      bytes.resize(old);
      return false;
    }
    Trace(trace, "Socket Receive Data Read " + std::to_string(chunk));
  }
  return true;
}

}  // namespace

std::string EncodeExtendedHeader(const TRequestHeaderEx& extended) {
  TMemoryStream buffer;
  extended.WriteToStream(buffer);
  if (buffer.Size() > static_cast<std::int64_t>(kMaxExtendedHeader))
    throw ERVConnectionError("Extended Request Header too large: " + std::to_string(buffer.Size()));
  return std::move(buffer.Bytes());
}

std::int32_t SendRequest(TRVConnection& connection, TRequestHeader header, std::string_view extended,
                         std::string_view body, const TRVFrameTrace& trace) {
  if (extended.size() > kMaxExtendedHeader)
    throw ERVConnectionError("Extended Request Header too large: " + std::to_string(extended.size()));
  if (!extended.empty() && header.Code != (kExtendedCodeMark | extended.size()))
    throw ERVConnectionError("Extended request header length differs from the request code");
  const std::int64_t total = static_cast<std::int64_t>(kRequestHeaderSize + extended.size() + body.size());
  if (total > INT32_MAX) throw ERVConnectionError("Request too large: " + std::to_string(total) + " bytes");
  header.Total = static_cast<std::int32_t>(total);

  const bool more = !extended.empty() || !body.empty();
  if (connection.Connected()) {
    Trace(trace, "Socket Send Request Header");
    if (!WriteAll(connection, header.Encode(), more)) throw ERVConnectionError("Send request error");
    Trace(trace, "Socket Request Header Sent");
  }
  if (!extended.empty() && connection.Connected()) {
    Trace(trace, "Socket Send Extended Request Header");
    if (!WriteAll(connection, extended, !body.empty())) throw ERVConnectionError("Send request error");
    Trace(trace, "Socket Request Extended Header Sent");
  }
  std::size_t sent = 0;
  while (sent < body.size() && connection.Connected()) {
    const std::size_t chunk = std::min(body.size() - sent, kDataChunkSize);
    Trace(trace, "Socket Send Data (" + std::to_string(chunk) + ")");
    if (!WriteAll(connection, body.substr(sent, chunk), false))
      throw ERVConnectionError("No Data Sent.  " + std::to_string(chunk) + " bytes expected.");
    Trace(trace, "Socket Data Sent (" + std::to_string(chunk) + ")");
    sent += chunk;
  }
  if (sent != body.size() || !connection.Connected()) throw ERVConnectionError("Send request error");
  Trace(trace, "Socket Send Complete");
  return header.Total;
}

TReplyHeader ReadReply(TRVConnection& connection, int timeoutMs, const TRVFrameLimits& limits, TMemoryStream& body,
                       const std::function<void(int)>& progress, const TRVFrameTrace& trace) {
  for (;;) {
    char raw[kReplyHeaderSize];
    Trace(trace, "Socket Receive Reading Header");
    if (ReadExactly(connection, raw, sizeof raw, timeoutMs, 0, trace) != TFill::fComplete)
      throw ERVConnectionError("Receive reply error ");
    const TReplyHeader header = TReplyHeader::Decode(std::string_view(raw, sizeof raw));
    Trace(trace, "Socket Receive Header Read " + std::to_string(sizeof raw));
    Trace(trace, RequestCodeToStr(header.Result) + " Size:" + std::to_string(header.Total));
    if (header.Total < static_cast<std::int32_t>(kReplyHeaderSize) || header.Total > limits.MaxTotal)
      throw ERVConnectionError("Receive reply error");
    if (!ReadBody(connection, body.Bytes(), header.Total - std::int64_t{kReplyHeaderSize}, timeoutMs, trace))
      throw ERVConnectionError("Receive reply error");
    body.SetPosition(0);
    Trace(trace, "Socket Receive Complete");
    if (header.Result != RESULT_PROGRESS_UPDATE) return header;
    if (progress && body.Size() >= 4) progress(body.ReadI32());
  }
}

TRVRequestRead ReadRequest(TRVConnection& connection, TRVIncomingRequest& request, const TRVFrameLimits& limits,
                           int idleTimeoutMs, int waitTimeoutMs) {
  auto refuse = [&](std::string why) {
    request.Refusal = std::move(why);
    return TRVRequestRead::rrRefused;
  };
  request.Refusal.clear();
  request.Data.Clear();
  char raw[kRequestHeaderSize];
  switch (ReadExactly(connection, raw, sizeof raw, waitTimeoutMs, idleTimeoutMs)) {
    case TFill::fComplete: break;
    case TFill::fIdle: return TRVRequestRead::rrIdle;
    case TFill::fClosed: return TRVRequestRead::rrClosed;
  }
  const TRequestHeader header = TRequestHeader::Decode(std::string_view(raw, sizeof raw));
  const std::size_t extLength = IsExtendedRequest(header.Code) ? ExtendedHeaderLength(header.Code) : 0;
  const std::int64_t bodyLength = std::int64_t{header.Total} - std::int64_t(kRequestHeaderSize + extLength);
  if (bodyLength < 0) return refuse("Request total " + std::to_string(header.Total) + " is smaller than its headers");
  if (header.Total > limits.MaxTotal)
    return refuse("Request total " + std::to_string(header.Total) + " exceeds the limit of " +
                  std::to_string(limits.MaxTotal));

  TRVUserID& user = request.UserID;
  const std::string address = std::move(user.Address);
  user = TRVUserID{};
  user.Address = address;
  if (extLength > 0) {
    std::string ext(extLength, '\0');
    if (ReadExactly(connection, ext.data(), extLength, waitTimeoutMs) != TFill::fComplete)
      return refuse("Extended request header incomplete");
    TRequestHeaderEx fields;
    try {
      TMemoryStream stream(std::move(ext));
      fields.ReadFromStream(stream, static_cast<std::int64_t>(extLength));
    } catch (const EStreamError& e) {
      return refuse(e.what());
    }
    request.Code = fields.Request;
    user.UserName = fields.UserName;
    user.SheetName = fields.SheetName;
    user.InstanceID = fields.ID;
  } else {
    request.Code = header.Code;
    user.UserName = header.UserName;
    user.SheetName = header.SheetName;
  }
  user.SheetVersion = header.SheetVersion;
  user.MasterVersion = header.MasterVersion;
  user.ClientExeVersion = header.ClientExeVersion;
  user.ProgressRefinement = header.ProgressRefinement;
  user.HostCall = false;

  if (!ReadBody(connection, request.Data.Bytes(), bodyLength, waitTimeoutMs))
    return refuse("Request data incomplete");
  request.Data.SetPosition(0);
  return TRVRequestRead::rrRequest;
}

bool SendReply(TRVConnection& connection, std::uint16_t result, std::string_view body) {
  if (body.size() > INT32_MAX - kReplyHeaderSize) return false;
  const TReplyHeader header{static_cast<std::int32_t>(body.size() + kReplyHeaderSize), result};
  try {
    if (!WriteAll(connection, header.Encode(), !body.empty())) return false;
    for (std::size_t sent = 0; sent < body.size(); sent += kDataChunkSize)
      if (!WriteAll(connection, body.substr(sent, kDataChunkSize), false)) return false;
  } catch (const ERVConnectionError&) {
    return false;
  }
  return true;
}

}  // namespace rv
