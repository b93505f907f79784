// The picture resize question: what the modal question of a picture slot
// shows and what each answer does to the picture preferences (the maximum
// size and when to shrink), without the dialog.  The view shows the texts
// and hands the chosen list item and radio item back to Answer.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/settings/Prefs.h"

namespace rv {

// The preferences the question reads and may change (in memory; saving
// them is the client's).
struct TPictureResizeChoice {
  int MaximumResolution = 1200;
  TRVResizePicOption ResizePictures = rsAskResize;
};

class TPictureResizeQuestion {
public:
  static constexpr std::string_view kCaption = "Resize Picture?";
  static constexpr std::array<int, 8> kMaxSizes = {800, 1000, 1200, 1600, 2000, 2400, 3000, 4000};
  enum TAnswer : int { raNo = 0, raYes = 1, raNever = 2, raAlways = 3 };
  static constexpr std::array<std::string_view, 4> kAnswers = {
      "No - Leave picture size as is", "Yes - Resize the picture", "Never resize my pictures",
      "Always resize my pictures (without asking)"};
  static std::string PromptText();

  // The list item of the preferred maximum; the first when none matches.
  static int MaxSizeIndexFor(int maximumResolution);
  // The size the picture would get at maximum m (its own when it fits),
  // halves rounded to even; noChange tells which.
  static void NewSize(int m, int width, int height, int& newWidth, int& newHeight, bool& noChange);
  // lblSize's text for maximum m.
  static std::string SizeText(int m, int width, int height);
  // True when the picture is to be shrunk now; prefs change as the answer
  // says.  maxSizeIndex is the list item chosen (clamped).
  static bool Answer(TAnswer answer, int maxSizeIndex, TPictureResizeChoice& prefs);
};

}  // namespace rv
