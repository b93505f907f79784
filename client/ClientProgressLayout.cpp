/*
 * Computes the progress window's measures and the look of a list line from plain values alone.
 */
#include "client/ClientProgressLayout.h"

#include <charconv>

namespace rv {

TClientProgressLayout ClientProgressLayout(std::uint8_t state, bool hasTitle) {
  TClientProgressLayout layout;
  layout.ShowTitle = hasTitle;
  layout.ShowButton = state != kProgressStateNoAbort;
  // With title and button the bar sits at 44, the button at 72 and the group is 109 high; with
  // neither, the bar is at 16 and the group 49 high.
  layout.BarTop = hasTitle ? 44 : 16;
  if (layout.ShowButton) {
    layout.ButtonTop = layout.BarTop + 28;
    layout.GroupHeight = layout.BarTop + 65;
  } else {
    layout.GroupHeight = layout.BarTop + 33;
  }
  return layout;
}

TDatabaseLineLook DatabaseLineLook(const std::string& line) {
  // Splits at the first "=": "a=b=2" gives the name "a", and "b=2" is no number, so the line reads
  // "Not Compared". Without "=" the whole line is the name.
  const std::size_t equals = line.find('=');
  std::string name = line.substr(0, equals);
  int state = -1;
  if (equals != std::string::npos) {
    const char* first = line.data() + equals + 1;
    const char* last = line.data() + line.size();
    const auto [end, error] = std::from_chars(first, last, state);
    if (error != std::errc() || end != last) state = -1;
  }
  TDatabaseLineLook look;
  const char* text = "Not Compared";
  switch (state) {
    case dcsComparing: text = "Comparing...", look.Colour = TLineColour::Navy, look.Bold = true; break;
    case dcsDone: text = "DONE", look.Colour = TLineColour::Green; break;
    case dcsError: text = "Error!", look.Colour = TLineColour::Red; break;
    case dcsSkipped: text = "Not Compared (Skipped)", look.Colour = TLineColour::Red; break;
    default: break;
  }
  // Longer names are kept whole, so their state text starts further right.
  if (name.size() < 30) name.append(30 - name.size(), ' ');
  look.Text = name + " - " + text;
  return look;
}

}  // namespace rv
