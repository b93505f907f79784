// The two byte forms of a sheet file: plain XML, or the "XRVF" stream that
// keeps the header readable and deflates the rest (little-endian):
//
//   "XRVF" | int32 N | N bytes: the declaration line and the TRVQuoteInfo
//   element, lines ended by CR LF | int32 U | one zlib stream that inflates
//   to the U bytes of the sheet XML after the header, "</TRVForm>" last.
//
// The opening "<TRVForm>" is in neither part: decoding puts it back after
// the declaration.  Decoding trusts nothing: N must fit in the bytes that
// remain, U must lie within a cap, and the body must inflate to exactly U
// bytes, so a hostile file fails before anything large is allocated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rv {

inline constexpr std::string_view kSheetStreamMagic = "XRVF";
// The largest body a sheet file may announce unless a caller allows more.
inline constexpr std::int64_t kDefaultMaxSheetBody = 256ll * 1024 * 1024;

// The first four bytes are "XRVF" or "<?xm" (ignoring case).
bool IsSheetFileStart(std::string_view bytes);

// The plain XML of an "XRVF" stream; nothing for plain XML (which the
// caller reads as it stands).  Raises ERVFormException "Invalid RVForm
// Stream Format" for anything else, and for an N or U the bytes or the cap
// do not allow; zlib faults raise EStreamError.
std::optional<std::string> DecodeSheetStream(std::string_view bytes, std::int64_t maxBody = kDefaultMaxSheetBody);

// The "XRVF" stream of a sheet: header is the document of the declaration
// and the TRVQuoteInfo element alone, document the whole sheet document
// (both UTF-8, CR LF).  The body is every line of document after the first
// whose trimmed text is "</TRVQuoteInfo>"; raises std::runtime_error
// "Cannot find </TRVQuoteInfo> when saving compressed XML" without one.
std::string EncodeSheetStream(std::string_view header, std::string_view document);

}  // namespace rv
