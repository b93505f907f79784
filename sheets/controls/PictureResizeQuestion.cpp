/*
 * Words the picture resize question and carries out its answer. NewSize fits a picture into a
 * square of side m, SizeText puts that result into words, and Answer changes the preferences and
 * tells whether to shrink now. List positions are indexes into kMaxSizes.
 */
#include "sheets/controls/PictureResizeQuestion.h"

#include <algorithm>
#include <cmath>

namespace rv {

std::string TPictureResizeQuestion::PromptText() {
  return "This picture is larger than the maximum desired picture size.\r\n\r\n"
         "Please select an option below.\r\n(This can be changed in \"Preferences\")";
}

int TPictureResizeQuestion::MaxSizeIndexFor(int maximumResolution) {
  const auto it = std::find(kMaxSizes.begin(), kMaxSizes.end(), maximumResolution);
  return it == kMaxSizes.end() ? 0 : static_cast<int>(it - kMaxSizes.begin());
}

void TPictureResizeQuestion::NewSize(int m, int width, int height, int& newWidth, int& newHeight, bool& noChange) {
  // A side of zero or less counts as fitting, which also avoids a division by zero.
  const double rw = width > 0 ? static_cast<double>(m) / width : 1.0;
  const double rh = height > 0 ? static_cast<double>(m) / height : 1.0;
  noChange = rw >= 1 && rh >= 1;
  if (noChange) {
    newWidth = width;
    newHeight = height;
    return;
  }
  // The smaller ratio keeps both sides within m: 4000 x 3000 at 1200 gives 0.3 and 0.4, so 1200 x
  // 900.
  const double s = std::min(rw, rh);
  newWidth = static_cast<int>(std::nearbyint(s * width));
  newHeight = static_cast<int>(std::nearbyint(s * height));
}

std::string TPictureResizeQuestion::SizeText(int m, int width, int height) {
  int w = 0, h = 0;
  bool same = false;
  NewSize(m, width, height, w, h, same);
  return "Current Size: " + std::to_string(width) + " x " + std::to_string(height) + " pixels\r\n    New Size: " +
         std::to_string(w) + " x " + std::to_string(h) + " pixels" + (same ? " (No Change)" : "");
}

bool TPictureResizeQuestion::Answer(TAnswer answer, int maxSizeIndex, TPictureResizeChoice& prefs) {
  // Clamped while still signed, since a negative index cast to size_t would become huge.
  const int chosen = kMaxSizes[static_cast<std::size_t>(std::clamp(maxSizeIndex, 0, int(kMaxSizes.size()) - 1))];
  switch (answer) {
    case raYes: prefs.MaximumResolution = chosen; return true;
    case raNever: prefs.ResizePictures = rsNeverResize; return false;
    case raAlways:
      prefs.ResizePictures = rsAlwaysResize;
      prefs.MaximumResolution = chosen;
      return true;
    case raNo:
    default: return false;
  }
}

}  // namespace rv
