#include "engine/protocol/Framing.h"

#include "engine/protocol/CallerIdentity.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/base/PackedStrings.h"
#include "core/codes/RequestCodes.h"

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

// Writes the parts in order, as one write where the connection can;
// answers how many parts went whole (count when all did).
std::size_t WritePartsAll(TRVConnection& connection, const std::string_view* parts, std::size_t count, bool more) {
  std::size_t written = connection.WriteParts(parts, count, more);
  for (std::size_t i = 0; i < count; ++i) {
    if (written >= parts[i].size()) {
      written -= parts[i].size();
      continue;
    }
    // The rest of this part and the parts after it, one by one.
    if (!WriteAll(connection, parts[i].substr(written), more || i + 1 < count)) return i;
    written = 0;
  }
  return count;
}

enum class TFill { fComplete, fClosed, fIdle, fLate };

// The whole time one request may take to arrive, counted from its first
// byte: without it a peer sending a byte now and then would hold a server
// thread for as long as it liked, each wait being short.
class TRequestClock {
public:
  explicit TRequestClock(int totalMs) : totalMs_(totalMs) {}
  void Start() {
    if (started_) return;
    started_ = true;
    end_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs_);
  }
  bool Spent() const { return started_ && totalMs_ > 0 && std::chrono::steady_clock::now() >= end_; }
  // The wait to use in place of waitMs (0: no bound): no longer than what
  // is left of the total.
  int Limit(int waitMs) const {
    if (!started_ || totalMs_ <= 0) return waitMs;
    const std::int64_t left = std::max<std::int64_t>(
        1, std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count());
    return static_cast<int>(waitMs > 0 ? std::min<std::int64_t>(waitMs, left) : left);
  }
  int TotalMs() const { return totalMs_; }

private:
  int totalMs_;
  bool started_ = false;
  std::chrono::steady_clock::time_point end_;
};

// Reads exactly count bytes into buffer.  Each wait is bounded by
// waitTimeoutMs and repeated, except that the first wait gives up after
// firstWaitMs when that is not 0; with a clock, no wait runs past its total.
TFill ReadExactly(TRVConnection& connection, char* buffer, std::size_t count, int waitTimeoutMs,
                  int firstWaitMs = 0, const TRVFrameTrace& trace = {}, TRequestClock* clock = nullptr) {
  std::size_t got = 0;
  bool first = true;
  while (got < count) {
    if (!connection.Connected()) return TFill::fClosed;
    int wait = first && firstWaitMs ? firstWaitMs : waitTimeoutMs;
    if (clock) {
      if (clock->Spent()) return TFill::fLate;
      wait = clock->Limit(wait);
    }
    Trace(trace, "Socket Receive Waiting For Data");
    const long n = connection.ReadSome(buffer + got, count - got, wait);
    if (n == TRVConnection::kTimedOut) {
      if (first && firstWaitMs) return TFill::fIdle;
      continue;
    }
    if (n == 0) return TFill::fClosed;
    if (clock) clock->Start();
    got += static_cast<std::size_t>(n);
    first = false;
  }
  return TFill::fComplete;
}

// Reads length bytes in chunks into bytes, growing it only as data arrives.
TFill ReadBody(TRVConnection& connection, std::string& bytes, std::int64_t length, int waitTimeoutMs,
               const TRVFrameTrace& trace = {}, TRequestClock* clock = nullptr) {
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(std::min<std::int64_t>(length, std::int64_t{1} << 20)));
  while (static_cast<std::int64_t>(bytes.size()) < length) {
    const std::size_t chunk =
        static_cast<std::size_t>(std::min<std::int64_t>(length - static_cast<std::int64_t>(bytes.size()), kDataChunkSize));
    const std::size_t old = bytes.size();
    bytes.resize(old + chunk);
    Trace(trace, "Socket Receive Reading Data " + std::to_string(chunk));
    if (const TFill fill = ReadExactly(connection, bytes.data() + old, chunk, waitTimeoutMs, 0, {}, clock);
        fill != TFill::fComplete) {
      bytes.resize(old);
      return fill;
    }
    Trace(trace, "Socket Receive Data Read " + std::to_string(chunk));
  }
  return TFill::fComplete;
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
  if (!connection.Connected()) throw ERVConnectionError("Send request error");

  const std::string head = header.Encode();
  std::vector<std::string_view> parts{head};
  if (!extended.empty()) parts.push_back(extended);
  const std::size_t firstChunk = parts.size();
  for (std::size_t at = 0; at < body.size(); at += kDataChunkSize) parts.push_back(body.substr(at, kDataChunkSize));

  // The headers and the first chunk leave in one write, every further
  // chunk in one of its own.
  std::size_t next = std::min(parts.size(), firstChunk + 1);
  const auto failed = [&](std::size_t part) {
    if (part < firstChunk) return ERVConnectionError("Send request error");
    return ERVConnectionError("No Data Sent.  " + std::to_string(parts[part].size()) + " bytes expected.");
  };
  const std::string firstData = next > firstChunk ? std::to_string(parts[firstChunk].size()) : std::string();
  Trace(trace, "Socket Send Request Header");
  if (!extended.empty()) Trace(trace, "Socket Send Extended Request Header");
  if (!firstData.empty()) Trace(trace, "Socket Send Data (" + firstData + ")");
  if (const std::size_t whole = WritePartsAll(connection, parts.data(), next, next < parts.size()); whole < next)
    throw failed(whole);
  Trace(trace, "Socket Request Header Sent");
  if (!extended.empty()) Trace(trace, "Socket Request Extended Header Sent");
  if (!firstData.empty()) Trace(trace, "Socket Data Sent (" + firstData + ")");
  for (; next < parts.size() && connection.Connected(); ++next) {
    Trace(trace, "Socket Send Data (" + std::to_string(parts[next].size()) + ")");
    if (!WriteAll(connection, parts[next], false)) throw failed(next);
    Trace(trace, "Socket Data Sent (" + std::to_string(parts[next].size()) + ")");
  }
  if (next < parts.size()) throw ERVConnectionError("Send request error");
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
    if (ReadBody(connection, body.Bytes(), header.Total - std::int64_t{kReplyHeaderSize}, timeoutMs, trace) !=
        TFill::fComplete)
      throw ERVConnectionError("Receive reply error");
    body.SetPosition(0);
    Trace(trace, "Socket Receive Complete");
    if (header.Result != RESULT_PROGRESS_UPDATE) return header;
    if (progress && body.Size() >= 4) progress(body.ReadI32());
  }
}

namespace {

TRVRequestRead ReadRequestFrom(TRVConnection& connection, TRVIncomingRequest& request, const TRVFrameLimits& limits,
                               int idleTimeoutMs, int waitTimeoutMs) {
  auto refuse = [&](std::string why) {
    request.Refusal = std::move(why);
    return TRVRequestRead::rrRefused;
  };
  TRequestClock clock(limits.MaxRequestMs);
  const auto late = [&] {
    return refuse("Request not complete within " + std::to_string(clock.TotalMs()) + " ms");
  };
  request.Refusal.clear();
  request.Data.Clear();
  char raw[kRequestHeaderSize];
  switch (ReadExactly(connection, raw, sizeof raw, waitTimeoutMs, idleTimeoutMs, {}, &clock)) {
    case TFill::fComplete: break;
    case TFill::fIdle: return TRVRequestRead::rrIdle;
    case TFill::fClosed: return TRVRequestRead::rrClosed;
    case TFill::fLate: return late();
  }
  const TRequestHeader header = TRequestHeader::Decode(std::string_view(raw, sizeof raw));
  const std::size_t extLength = IsExtendedRequest(header.Code) ? ExtendedHeaderLength(header.Code) : 0;
  const std::int64_t bodyLength = std::int64_t{header.Total} - std::int64_t(kRequestHeaderSize + extLength);
  if (bodyLength < 0) return refuse("Request total " + std::to_string(header.Total) + " is smaller than its headers");
  if (header.Total > limits.MaxTotal)
    return refuse("Request total " + std::to_string(header.Total) + " exceeds the limit of " +
                  std::to_string(limits.MaxTotal));

  // The address is the server's, kept across the requests of a connection.
  std::string address = request.UserID.Address;
  if (extLength > 0) {
    std::string ext(extLength, '\0');
    if (const TFill fill = ReadExactly(connection, ext.data(), extLength, waitTimeoutMs, 0, {}, &clock);
        fill != TFill::fComplete)
      return fill == TFill::fLate ? late() : refuse("Extended request header incomplete");
    TRequestHeaderEx fields;
    try {
      TMemoryStream stream(std::move(ext));
      fields.ReadFromStream(stream, static_cast<std::int64_t>(extLength));
    } catch (const EStreamError& e) {
      return refuse(e.what());
    }
    request.Code = fields.Request;
    request.UserID = CallerOfRequest(header, &fields, std::move(address));
  } else {
    request.Code = header.Code;
    request.UserID = CallerOfRequest(header, nullptr, std::move(address));
  }

  if (const TFill fill = ReadBody(connection, request.Data.Bytes(), bodyLength, waitTimeoutMs, {}, &clock);
      fill != TFill::fComplete)
    return fill == TFill::fLate ? late() : refuse("Request data incomplete");
  request.Data.SetPosition(0);
  return TRVRequestRead::rrRequest;
}

}  // namespace

TRVRequestRead ReadRequest(TRVConnection& connection, TRVIncomingRequest& request, const TRVFrameLimits& limits,
                           int idleTimeoutMs, int waitTimeoutMs) {
  try {
    return ReadRequestFrom(connection, request, limits, idleTimeoutMs, waitTimeoutMs);
  } catch (const ERVConnectionError&) {
    return TRVRequestRead::rrClosed;  // reset by the peer, or the socket failed
  }
}

bool SendReply(TRVConnection& connection, std::uint16_t result, std::string_view body) {
  if (body.size() > INT32_MAX - kReplyHeaderSize) return false;
  const std::string head = TReplyHeader{static_cast<std::int32_t>(body.size() + kReplyHeaderSize), result}.Encode();
  try {
    // The header and the first chunk in one write, then chunk by chunk.
    const std::string_view first[] = {head, body.substr(0, kDataChunkSize)};
    const std::size_t parts = body.empty() ? 1 : 2;
    if (WritePartsAll(connection, first, parts, body.size() > kDataChunkSize) < parts) return false;
    for (std::size_t sent = kDataChunkSize; sent < body.size(); sent += kDataChunkSize)
      if (!WriteAll(connection, body.substr(sent, kDataChunkSize), false)) return false;
  } catch (const ERVConnectionError&) {
    return false;
  }
  return true;
}

}  // namespace rv
