/*
 * Holds the arithmetic behind the progress display: which pair of a report drives which bar, the
 * text, the widths and the gradient colours. Update is the path for reports; the other methods
 * only compute from the fields it leaves.
 */
#include "core/widgets/ProgressState.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

int BarWidth(bool active, int position, int maxPosition, int areaWidth) {
  if (!active || position <= 0 || maxPosition <= 0 || areaWidth <= 0) return 0;
  // Working in double avoids integer overflow in the product, and the limit is applied before the
  // cast back. In an area 100 wide, 1 of 3 gives 33, and 5 of 4 gives 125, cut to 100.
  const double width = std::nearbyint(static_cast<double>(position) * areaWidth / maxPosition);
  return static_cast<int>(std::min(width, static_cast<double>(areaWidth)));
}

bool Shown(const std::string& text) { return !text.empty() && text != "|"; }

std::uint8_t Mix(std::uint8_t a, std::uint8_t b, double t) {
  return static_cast<std::uint8_t>(std::nearbyint(a * (1 - t) + b * t));
}

}  // namespace

bool TProgressState::Update(const TProgressArgs& args) {
  if (args.Position < 0 || args.MaxPosition < 0) {
    if (args.Position2 < 0 || args.MaxPosition2 < 0) {
      Activated = false;
    } else {
      Activated = true;
      // Without a main pair the sub pair drives the main bar: -1 of 0 with 3 of 10 shows 3 of 10
      // there, while Position2 and MaxPosition2 keep their old values.
      Position = args.Position2;
      MaxPosition = args.MaxPosition2;
    }
  } else {
    Activated = true;
    Position = args.Position;
    MaxPosition = args.MaxPosition;
    // A report without a sub pair leaves the earlier strip standing; sending 0 and 0 clears it.
    if (args.Position2 >= 0 && args.MaxPosition2 >= 0) {
      Position2 = args.Position2;
      MaxPosition2 = args.MaxPosition2;
    }
  }
  if (args.Title != "|") Title = args.Title;
  if (args.Caption != "|") Caption = args.Caption;
  // Comes last so that the state code overrules the positions: psStart activates even when both
  // pairs are absent.
  if (args.State == psStart) Activated = true;
  else if (args.State == psEnd) Activated = false;
  return Activated;
}

std::string TProgressState::DisplayText() const {
  std::string text = Shown(Title) ? Title : std::string();
  if (Shown(Caption)) text += (text.empty() ? "" : " - ") + Caption;
  return text;
}

int TProgressState::MainBarWidth(int areaWidth) const { return BarWidth(Activated, Position, MaxPosition, areaWidth); }

int TProgressState::SubBarWidth(int areaWidth) const {
  return BarWidth(Activated, Position2, MaxPosition2, areaWidth);
}

TRGB GradientColumn(TRGB start, TRGB end, int column, int width) {
  // The last column is width - 1, so t stays below 1: column 3 of 4 between 0 and 200 gives 150.
  const double t = width > 0 ? static_cast<double>(column) / width : 0.0;
  return {Mix(start.R, end.R, t), Mix(start.G, end.G, t), Mix(start.B, end.B, t)};
}

}  // namespace rv
