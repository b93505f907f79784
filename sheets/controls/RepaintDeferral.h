// Holding back the repaint notices of a sheet's controls while the sheet is
// filled.  Clearing, filling, translating and recalculating a product each
// tell a control's view to read its model again, several times per control;
// reading the view back is the costly part, and only the last reading
// shows.  While a hold is on, a control's repaint is recorded instead (once
// per control, in the order first asked) and each recorded control is
// repainted once when the outermost hold ends.
#pragma once

#include <unordered_set>
#include <vector>

namespace rv {

class IRvcControlInterface;

class TRepaintDeferral {
public:
  TRepaintDeferral() = default;
  ~TRepaintDeferral();
  TRepaintDeferral(const TRepaintDeferral&) = delete;
  TRepaintDeferral& operator=(const TRepaintDeferral&) = delete;

  bool Holding() const { return depth_ > 0; }
  // True when the control's repaint waits for the end of the hold; false
  // outside a hold (the control repaints at once).
  bool Defer(IRvcControlInterface& control);

  void Hold() { ++depth_; }
  // Ends one hold; the outermost one repaints what was recorded.
  void Release();

private:
  int depth_ = 0;
  std::vector<IRvcControlInterface*> pending_;
  std::unordered_set<const IRvcControlInterface*> recorded_;
};

// A hold for the life of a scope, ended on every way out of it.
class TRepaintHold {
public:
  explicit TRepaintHold(TRepaintDeferral& deferral) : deferral_(deferral) { deferral_.Hold(); }
  ~TRepaintHold() { deferral_.Release(); }
  TRepaintHold(const TRepaintHold&) = delete;
  TRepaintHold& operator=(const TRepaintHold&) = delete;

private:
  TRepaintDeferral& deferral_;
};

}  // namespace rv
