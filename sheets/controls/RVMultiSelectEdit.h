// TRvcMultiSelectEdit: a value that is a set of choices from an option
// list, stored as one delimited text ("R|B").  The user never types: a click
// or a key asks the view for the drop-down check list, and closing it
// (the view's cancel mode) commits the checked values.  TRvcCheckList is
// the check list's model, which the view shows.
#pragma once

#include <string>
#include <vector>

#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVPopupListEdits.h"

namespace rv {

// The items of the drop-down check list: captions (the text before "=" of
// caption=value lines) and their check marks.
class TRvcCheckList {
public:
  struct Item {
    std::string Caption;
    std::string Value;  // after the last "=", or the whole line
    bool Checked = false;
  };

  void LoadItems(const std::vector<std::string>& options, bool useAbbreviations, int maxRows);
  bool Loaded() const { return loaded_; }
  int MaxRows() const { return maxRows_; }
  // Checks the items whose value is among the delimited values of text.
  void SetCheckedText(const std::vector<std::string>& options, bool useAbbreviations, const std::string& text,
                      const std::string& delimiter);
  // The checked values, joined by the delimiter.
  std::string GetCheckedText(const std::vector<std::string>& options, bool useAbbreviations,
                             const std::string& delimiter) const;
  std::vector<Item>& Items() { return items_; }
  const std::vector<Item>& Items() const { return items_; }

  bool Visible = false;

private:
  std::vector<Item> items_;
  bool loaded_ = false;
  int maxRows_ = 8;
};

class TRvcMultiSelectEdit : public TRvcEdit {
public:
  TRvcMultiSelectEdit();

  // --- published ---------------------------------------------------------
  const std::vector<std::string>& OptionList() const { return options_; }
  void SetOptionList(const std::vector<std::string>& list);
  bool ShowFullText = true;
  bool UseAbbreviations = true;
  int MaxVisibleRows = 8;
  std::string Delimiter = "|";
  const std::string& RateSection() const { return rateSection_; }
  void SetRateSection(const std::string& section);
  TNeedRateSectionEvent OnNeedRateSection;

  virtual bool IsOptionListStored() const;
  void LoadPopupItems();
  TRvcCheckList& CheckList() { return checkList_; }

  using TRvcEdit::FormatText;
  using TRvcEdit::UnformatText;
  void FormatText(const std::string& data, std::string& text) const override;
  void UnformatText(const std::string& text, std::string& data) const override;
  bool IsValidText(const std::string&) override { return false; }
  void FormatData(const std::string& value, int kind, std::string& text, int index) override;
  using TRvcEdit::FormatData;
  void SetShowFieldNames(bool on) override;
  void DoEnter() override;
  TKeyPressResult KeyPress(char ch) override;
  void Click(int screenX, int screenY) override;
  // Closes a visible check list and commits what it holds.
  void CancelMode() override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

private:
  void OpenCheckList(bool screenPoint, int x, int y);

  std::vector<std::string> options_;
  std::string rateSection_;
  TRvcCheckList checkList_;
};

}  // namespace rv
