// The two edits that keep a list in one XML field and show it on one line:
// TRvcKWXFabricEdit (fabric lines of percent, content and type, chosen from
// two rate sections) and TRvcPointFormEdit (a list of points).  The stored
// value is a run of "Field" elements without the first opening tag and the
// last closing tag; readers wrap it back into "<Table><Field name=...>"
// ... "</Field></Table>".  Each edit's pop-up dialog is modelled here by
// its value logic (rows or lines in, value out); the widgets show them.
//
// A stored value that is no such fragment is never an error for the user:
// it is shown as it stands and traced.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVPopupListEdits.h"

namespace rv {

// The name-ID lists of a rate section: lines of a name, "=" and an ID.
using TRateSectionItems = std::vector<std::string>;

// The fabric dialog's grid, without the grid.
class TRVKWXFabricDlg {
public:
  enum TColumn : int { colContent = 0, colType = 1, colPercent = 2 };
  using TRow = std::array<std::string, 3>;  // content name, type name, percent

  static constexpr int kMinRows = 10;

  // The drop-down items of the content and type columns follow the lists.
  void SetOptionLists(const TRateSectionItems& contents, const TRateSectionItems& types);
  const std::vector<std::string>& ContentNames() const { return contentNames_; }
  const std::vector<std::string>& TypeNames() const { return typeNames_; }

  // Empties the grid, then fills row i from the i-th child of the value.
  // False (the grid left empty, the value traced) when it cannot be read.
  bool SetXML(const std::string& value);
  std::string GetXML() const;
  // "40% Cotton Knit|60% Polyester Woven|"; the value itself when it
  // cannot be read.
  std::string GetDisplayText(const std::string& value) const;

  std::vector<TRow>& Rows() { return rows_; }
  const std::vector<TRow>& Rows() const { return rows_; }

private:
  std::string ContentName(const std::string& id) const;
  std::string TypeName(const std::string& id) const;

  TRateSectionItems contents_, types_;
  std::vector<std::string> contentNames_, typeNames_;
  std::vector<TRow> rows_ = std::vector<TRow>(kMinRows);
};

// The pop-up pattern of the check-list edits: a click or a typed key opens
// the dialog (OnPopupRequest asks the view to show it), CancelMode closes
// it and commits its value through OnChangeData.
class TRvcXmlFragmentEdit : public TRvcEdit {
public:
  bool DialogVisible() const { return dialogVisible_; }
  bool IsValidText(const std::string&) override { return true; }
  void SetShowFieldNames(bool on) override { ApplyShowFieldNames(on, true); }
  void DoEnter() override;
  TKeyPressResult KeyPress(char ch) override;
  void Click(int screenX, int screenY) override;
  void CancelMode() override;

protected:
  // Fills the dialog from the link; byClick tells how it was opened.
  virtual void PrepareDialog(bool byClick) = 0;
  virtual std::string DialogValue() const = 0;
  virtual TRvcPopupKind PopupKind() const = 0;

private:
  void Open(bool byClick, bool screenPoint, int x, int y);
  bool dialogVisible_ = false;
};

class TRvcKWXFabricEdit : public TRvcXmlFragmentEdit {
public:
  TRvcKWXFabricEdit();

  const std::string& RateSectionContents() const { return rateSectionContents_; }
  void SetRateSectionContents(const std::string& section);
  const std::string& RateSectionTypes() const { return rateSectionTypes_; }
  void SetRateSectionTypes(const std::string& section);
  TNeedRateSectionEvent OnNeedRateSection;

  const TRateSectionItems& ContentOptions() const { return contentOptions_; }
  const TRateSectionItems& TypeOptions() const { return typeOptions_; }

  TRVKWXFabricDlg& Dialog() { return dialog_; }

  void FormatText(const std::string& data, std::string& text) const override;
  void UnformatText(const std::string& text, std::string& data) const override;
  void FormatData(const std::string& value, int kind, std::string& text, int index) override;
  using TRvcEdit::FormatData;
  using TRvcEdit::FormatText;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

protected:
  void PrepareDialog(bool byClick) override;
  std::string DialogValue() const override { return dialog_.GetXML(); }
  TRvcPopupKind PopupKind() const override { return TRvcPopupKind::FabricGrid; }

private:
  void ReloadOptions(const std::string& section, TRateSectionItems& into);

  std::string rateSectionContents_, rateSectionTypes_;
  TRateSectionItems contentOptions_, typeOptions_;
  TRVKWXFabricDlg dialog_;
};

// The point-form dialog's memo, without the memo.
class TPointFormDialog {
public:
  std::string Caption = "dlgStringList";
  std::vector<std::string> Lines;

  void SetXML(const std::string& value, const std::string& dataName) { Lines = ParseXML(value, dataName); }
  std::string GetXML(const std::string& dataName) const;
  // The points of a value: every child's text, trimmed and unescaped once,
  // when not empty.  A value that cannot be read gives itself as the one
  // point (and is traced).
  static std::vector<std::string> ParseXML(const std::string& value, const std::string& dataName);
  // SellingPoints gives "Selling Points".
  static std::string CaptionFor(const std::string& dataName);
};

class TRvcPointFormEdit : public TRvcXmlFragmentEdit {
public:
  TRvcPointFormEdit();

  TPointFormDialog& Dialog() { return dialog_; }

  void FormatText(const std::string& data, std::string& text) const override;
  void UnformatText(const std::string& text, std::string& data) const override;
  void FormatData(const std::string& value, int kind, std::string& text, int index) override;
  using TRvcEdit::FormatData;
  using TRvcEdit::FormatText;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

protected:
  // Opened by a click the caption follows the field's name; by a key it
  // stays.
  void PrepareDialog(bool byClick) override;
  std::string DialogValue() const override { return dialog_.GetXML(RVLink().DataName()); }
  TRvcPopupKind PopupKind() const override { return TRvcPopupKind::PointForm; }

private:
  TPointFormDialog dialog_;
};

}  // namespace rv
