// The memory a decoded picture may take, shared by every reader that turns
// outside picture bytes into an image (packed pictures, picture files, the
// page model's bitmaps), so a small file that claims a huge size cannot
// exhaust memory anywhere.
#pragma once

namespace rv {

inline constexpr int kMaxDecodedPictureMegabytes = 256;

}  // namespace rv
