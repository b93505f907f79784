// Finding bytes in a stream.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/stream/Stream.h"

namespace rv {

// The offset of the first occurrence of text at or after offset start, or
// -1 when there is none or the text is empty.  The stream's position is
// left where it was.
std::int64_t Norv_FindInStream(std::string_view text, TStream& stream, std::int64_t start);

}  // namespace rv
