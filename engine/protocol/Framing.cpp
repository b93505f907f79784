#include "engine/protocol/Framing.h"

#include "engine/protocol/CallerIdentity.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/base/PackedStrings.h"
#include "core/codes/RequestCodes.h"
#include "platform/check/Invariant.h"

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

enum class TFill { fComplete, fClosed, fIdle, fLate, fNoRoom };

using TSteady = std::chrono::steady_clock;

std::int64_t MsUntil(TSteady::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t - TSteady::now()).count();
}

// The time limits of one request, counted from its first byte: the whole
// request, its headers, and the silence between two bytes.  Without them a
// peer sending a byte now and then, or part of a header and then nothing,
// would hold a server thread for as long as it liked, each wait being short.
class TRequestClock {
public:
  TRequestClock(int totalMs, int silenceMs) : totalMs_(totalMs), silenceMs_(silenceMs) {}
  void Heard() {
    const TSteady::time_point now = TSteady::now();
    if (!started_) {
      started_ = true;
      end_ = now + std::chrono::milliseconds(totalMs_);
      headersEnd_ = now + std::chrono::milliseconds(silenceMs_);
    }
    silentFrom_ = now;
  }
  void HeadersDone() { inHeaders_ = false; }
  // The reader was away (waiting for room): the peer's silence counts anew.
  void Resumed() {
    if (started_) silentFrom_ = TSteady::now();
  }
  // Why the request is out of time; "" while it is not.
  std::string Expired() const {
    if (!started_) return {};
    if (totalMs_ > 0 && MsUntil(end_) <= 0) return "Request not complete within " + std::to_string(totalMs_) + " ms";
    if (silenceMs_ <= 0) return {};
    if (inHeaders_ && MsUntil(headersEnd_) <= 0)
      return "Request header not complete within " + std::to_string(silenceMs_) + " ms";
    if (MsUntil(silentFrom_ + std::chrono::milliseconds(silenceMs_)) <= 0)
      return "No data for " + std::to_string(silenceMs_) + " ms within a request";
    return {};
  }
  // The wait to use in place of waitMs (0: no bound): no longer than what
  // is left of any limit.
  int Limit(int waitMs) const {
    if (!started_) return waitMs;
    std::int64_t left = waitMs > 0 ? waitMs : INT32_MAX;
    if (totalMs_ > 0) left = std::min(left, MsUntil(end_));
    if (silenceMs_ > 0) {
      if (inHeaders_) left = std::min(left, MsUntil(headersEnd_));
      left = std::min(left, MsUntil(silentFrom_ + std::chrono::milliseconds(silenceMs_)));
    }
    return static_cast<int>(std::max<std::int64_t>(1, left));
  }

private:
  int totalMs_, silenceMs_;
  bool started_ = false, inHeaders_ = true;
  TSteady::time_point end_, headersEnd_, silentFrom_;
};

// Reads exactly count bytes into buffer.  Each wait is bounded by
// waitTimeoutMs and repeated, except that the first wait gives up after
// firstWaitMs when that is not 0; with a clock, no wait runs past its
// limits.
TFill ReadExactly(TRVConnection& connection, char* buffer, std::size_t count, int waitTimeoutMs,
                  int firstWaitMs = 0, const TRVFrameTrace& trace = {}, TRequestClock* clock = nullptr) {
  std::size_t got = 0;
  bool first = true;
  while (got < count) {
    if (!connection.Connected()) return TFill::fClosed;
    int wait = first && firstWaitMs ? firstWaitMs : waitTimeoutMs;
    if (clock) {
      if (!clock->Expired().empty()) return TFill::fLate;
      wait = clock->Limit(wait);
    }
    Trace(trace, "Socket Receive Waiting For Data");
    const long n = connection.ReadSome(buffer + got, count - got, wait);
    if (n == TRVConnection::kTimedOut) {
      if (first && firstWaitMs) return TFill::fIdle;
      continue;
    }
    if (n == 0) return TFill::fClosed;
    if (clock) clock->Heard();
    got += static_cast<std::size_t>(n);
    first = false;
  }
  return TFill::fComplete;
}

// The capacity a body buffer grows to next: doubling, from 64 KiB, never
// beyond the body.
std::size_t NextCapacity(std::size_t capacity, std::size_t needed, std::int64_t length) {
  const std::size_t doubled = std::max<std::size_t>({needed, 2 * capacity, std::size_t{64} << 10});
  return static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(doubled)));
}

// Reads length bytes in chunks into bytes, growing it only as data arrives.
// With a share, every growth of the buffer beyond what a connection keeps
// between messages is taken from its budget first (so that small requests
// pass while large ones fill it): fNoRoom when the budget has none within
// its wait.
TFill ReadBody(TRVConnection& connection, std::string& bytes, std::int64_t length, int waitTimeoutMs,
               const TRVFrameTrace& trace = {}, TRequestClock* clock = nullptr, TRVBudgetShare* share = nullptr) {
  bytes.clear();
  while (static_cast<std::int64_t>(bytes.size()) < length) {
    const std::size_t chunk =
        static_cast<std::size_t>(std::min<std::int64_t>(length - static_cast<std::int64_t>(bytes.size()), kDataChunkSize));
    const std::size_t old = bytes.size();
    if (old + chunk > bytes.capacity()) {
      const std::size_t capacity = NextCapacity(bytes.capacity(), old + chunk, length);
      // While the bytes move, the old buffer and the new one are both held.
      const bool counted = share && capacity > kKeptMessageBuffer;
      if (counted) {
        const bool room = share->GrowTo(share->Held() + static_cast<std::int64_t>(capacity));
        if (clock) clock->Resumed();
        if (!room) return TFill::fNoRoom;
      }
      bytes.reserve(capacity);
      if (counted) share->ShrinkTo(static_cast<std::int64_t>(capacity));
    }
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

// Reads and drops length bytes, within the same limits.
TFill SkipBody(TRVConnection& connection, std::int64_t length, int waitTimeoutMs, TRequestClock* clock) {
  char scratch[kDataChunkSize];
  while (length > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(length, sizeof scratch));
    if (const TFill fill = ReadExactly(connection, scratch, chunk, waitTimeoutMs, 0, {}, clock);
        fill != TFill::fComplete)
      return fill;
    length -= static_cast<std::int64_t>(chunk);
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
  TRequestClock clock(limits.MaxRequestMs, limits.MaxSilenceMs);
  const auto late = [&] { return refuse(clock.Expired()); };
  request.Refusal.clear();
  request.ReleaseBody();
  char raw[kRequestHeaderSize];
  const TFill got = ReadExactly(connection, raw, sizeof raw, waitTimeoutMs, idleTimeoutMs, {}, &clock);
  if (got == TFill::fIdle) return TRVRequestRead::rrIdle;
  if (got == TFill::fClosed) return TRVRequestRead::rrClosed;
  if (got == TFill::fLate) return late();
  RV_ASSERT(got == TFill::fComplete);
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
  clock.HeadersDone();

  request.Share.Attach(limits.Budget);
  TFill fill = ReadBody(connection, request.Data.Bytes(), bodyLength, waitTimeoutMs, {}, &clock, &request.Share);
  if (fill == TFill::fNoRoom) {
    // What arrived is given back at once, the rest is read and dropped, so
    // that the peer gets a reply it can show and the connection stays.
    const std::int64_t rest = bodyLength - static_cast<std::int64_t>(request.Data.Bytes().size());
    request.ReleaseBody();
    fill = SkipBody(connection, rest, waitTimeoutMs, &clock);
    if (fill == TFill::fComplete) {
      RV_ASSERT(limits.Budget);
      request.Refusal = "The server is receiving more request data than it holds at once (" +
                        std::to_string(limits.Budget->Bytes()) + " bytes): the request of " +
                        std::to_string(bodyLength) + " bytes was not taken; try again later";
      return TRVRequestRead::rrNoRoom;
    }
  }
  if (fill != TFill::fComplete) return fill == TFill::fLate ? late() : refuse("Request data incomplete");
  request.Data.SetPosition(0);
  return TRVRequestRead::rrRequest;
}

}  // namespace

TRVRequestRead ReadRequest(TRVConnection& connection, TRVIncomingRequest& request, const TRVFrameLimits& limits,
                           int idleTimeoutMs, int waitTimeoutMs) {
  TRVRequestRead read = TRVRequestRead::rrClosed;  // reset by the peer, or the socket failed
  try {
    read = ReadRequestFrom(connection, request, limits, idleTimeoutMs, waitTimeoutMs);
  } catch (const ERVConnectionError&) {
  }
  // A request not read whole holds no memory while its connection ends.
  if (read != TRVRequestRead::rrRequest) request.ReleaseBody();
  return read;
}

void TRVIncomingRequest::ReleaseBody() {
  // A buffer this size is kept for the next request; a larger one goes.
  Data.ClearKeeping(kKeptMessageBuffer);
  Share.Release();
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
