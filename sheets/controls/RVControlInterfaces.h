// The two interfaces through which sheets, links, menus, grids and output
// talk to every data control: IRvcControlInterface (a control bound to
// fields) and IRvcEditInterface (a control that edits text).  Neither owns
// or counts: a control lives as long as its owner keeps it, and the
// interfaces only pass references to links.
#pragma once

#include <string>

#include "core/xml/Properties.h"

namespace rv {

class TRVLink;

// What a link must know of its control's kind to compare and show values,
// asked of the control instead of casting to control classes.
struct TRvcControlTraits {
  // A float edit: compares with the compare factor and its precision, and
  // shows a cut master white rather than pink.
  bool IsFloatEdit = false;
  // The float edit's display precision (RndVisible); -1 for none.
  int DisplayPrecision = -1;
  // A check mark: "~" counts as empty for a required field.
  bool IsCheckMark = false;
  // A unit-selection pop-up: its own link folds 3 to 2 and 6 to 4.
  bool IsUnitSelection = false;
  // For the field view's tab-order mode.
  bool TabStop = false;
  int TabOrder = -1;
};

class IRvcControlInterface {
public:
  // Kind of text FormatData gives.
  enum : int { fkGridCell = 0, fkMenuChoice = 1, fkDefault = 2, fkMaster = 3, fkHoverHint = 4 };

  virtual void FormatData(const std::string& value, int kind, std::string& text, int index) = 0;
  virtual void GetCurrentData(int index, std::string& data) = 0;
  virtual void ChangeData(TRVLink* link, const std::string& value) = 0;
  virtual void ChangeDefault(TRVLink* link, const std::string& value) = 0;
  virtual void ChangeMasterData(TRVLink* link, const std::string& value, const std::string& text) = 0;
  virtual bool GetReadOnly() = 0;
  virtual TRVLink* GetLink(int column, int row) = 0;
  virtual void CommitEdit() = 0;
  virtual void SetLocked(bool locked) = 0;
  virtual bool GetLocked() = 0;
  virtual void Repaint() = 0;
  // The model side: what the control's links need of its kind.
  virtual TRvcControlTraits GetControlTraits() const = 0;

protected:
  ~IRvcControlInterface() = default;
};

class IRvcEditInterface {
public:
  virtual void Undo() = 0;
  virtual void CutToClipboard() = 0;
  virtual void CopyToClipboard() = 0;
  virtual void PasteFromClipboard() = 0;
  virtual void ClearSelection() = 0;
  virtual void SelectAll() = 0;
  virtual bool IsValidText(const std::string& text) = 0;
  virtual std::string GetSelText() = 0;
  virtual bool CanUndo() = 0;
  // Kind 0: use or clear a default; kind 1: set a default.
  virtual bool AllowDefault(int kind) = 0;
  virtual bool IsRateValue() = 0;
  virtual void FormatData(const std::string& data, std::string& text) = 0;

protected:
  ~IRvcEditInterface() = default;
};

// The interface of an object (a control of a page, any published object),
// or nullptr for nullptr and for an object that does not speak it.
IRvcControlInterface* GetRvcControlInterface(TPersistent* object);
IRvcEditInterface* GetRvcEditInterface(TPersistent* object);

}  // namespace rv
