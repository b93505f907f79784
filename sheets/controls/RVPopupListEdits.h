// The pop-up list edits: TRvcPopupListEdit takes its value from a choice
// menu built from an option list ("Caption=Value" lines or plain values,
// SUBMENU_START / SUBMENU_END around a submenu, "<Clear>" and "<Type Custom
// Value>" to empty the value) or from a rate section of the sheet.
// TrvcSelfCalcPopupListEdit is one whose choice converts other fields; the
// unit edits (lengths, weights, cubes) are self-calculating ones with fixed
// units and a default unit; TrvcProductPopupListEdit asks for the current
// products before its menu opens.  The menu is a model (TRvcMenuItem); the
// view shows it when the edit asks (OnPopupRequest) and reports the item
// chosen through ChoiceClick.
#pragma once

#include <functional>
#include <unordered_map>
#include <string>
#include <vector>

#include "sheets/controls/RVControls.h"

namespace rv {

struct TRvcMenuItem {
  std::string Caption;  // verbatim: the view doubles "&" so that it shows
  std::string Name;     // "puiPop" and the option line's index
  int Tag = -1;         // the option line's index
  std::vector<TRvcMenuItem> Items;
};

// Fills list with the items of a rate section of the sheet.
using TNeedRateSectionEvent =
    std::function<void(TRvcEdit* sender, const std::string& section, bool useAbbreviations, std::vector<std::string>& list)>;

// Option lines: the caption before the first "=", and the value after the
// first or the last "=" (the whole line without one).
std::string OptionName(const std::string& line);
std::string OptionValueAfterFirst(const std::string& line);
std::string OptionValueAfterLast(const std::string& line);
// Whether a value is among the option lines (ignoring case).
bool OptionListHasValue(const std::vector<std::string>& options, const std::string& value);
// TStrings.Values: the text after the first "=" of the first line whose name
// equals name (ignoring case); '' when none.
std::string OptionValueOfName(const std::vector<std::string>& options, const std::string& name);

class TRvcPopupListEdit : public TRvcEdit {
public:
  using TRvcOnChangePopupData =
      std::function<void(TRvcEdit* sender, const std::string& oldData, const std::string& newData)>;
  // A source of random numbers in [0, n).
  using TRandomIndex = std::function<int(int n)>;

  TRvcPopupListEdit();

  // --- published ---------------------------------------------------------
  bool QuickKey = false;
  int QuickKeyIndex = 1;  // 1-based character of the value
  const std::string& RateSection() const { return rateSection_; }
  void SetRateSection(const std::string& section);
  const std::vector<std::string>& OptionList() const { return options_; }
  void SetOptionList(const std::vector<std::string>& list);
  bool SortMenus() const { return sortMenus_; }
  void SetSortMenus(bool on) { sortMenus_ = on; }  // counts at the next rebuild
  bool ShowFullText = false;
  bool UseAbbreviations = true;

  TRvcOnChangePopupData OnChangePopupData;
  TRvcOnChangeData OnChangeMasterData;
  TNeedRateSectionEvent OnNeedRateSection;

  // --- unpublished ----------------------------------------------------------
  int DefaultOption = -1;
  bool OptionListStored = true;
  const std::vector<TRvcMenuItem>& ChoiceMenu() const { return menu_; }

  // --- operations -----------------------------------------------------------
  void BuildChoiceMenu();
  void ChoiceClick(const TRvcMenuItem& item);
  // Rebuilds the menu when the option lines and top-level items differ in
  // number, then asks the view to open it at the point.
  virtual void ShowChoiceMenu(int x, int y, bool screenPoint = true);
  void SelectRandomItem(const TRandomIndex& random);

  using TRvcEdit::FormatText;
  using TRvcEdit::UnformatText;
  void FormatText(const std::string& data, std::string& text) const override;
  void UnformatText(const std::string& text, std::string& data) const override;
  bool IsValidText(const std::string&) override { return false; }
  void ValidateLinkData(TRVLink* link, std::string& value) override;
  void LinkDataChanged(TRVLink* link, const std::string& value) override;
  void GetCurrentData(int index, std::string& data) override;
  void ChangeData(TRVLink* link, const std::string& value) override;
  void SetShowFieldNames(bool on) override { ApplyShowFieldNames(on, true); }
  void DoEnter() override;
  void DoExit() override;
  bool KeyDown(int key, unsigned shift) override;
  TKeyPressResult KeyPress(char ch) override;
  void Click(int screenX, int screenY) override;
  bool IsPopupListEdit() const override { return true; }

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

protected:
  bool IsFlaggedValue(const std::string& value) const override;
  std::string HtmlTemplateClass() const override { return "select"; }
  std::string HtmlFormElement() const override { return "select"; }
  // ">", a line break, an option (or optgroup mark) per line, "</select>".
  std::string HtmlTemplateClose() const override { return OptionsHtml(); }
  std::string HtmlFormClose() const override { return OptionsHtml(); }

private:
  bool IsNoOption(const std::string& value) const;
  // The first option line whose value (after its first "=", or the whole
  // line) equals value ignoring case; -1 for none.  Fills look values up
  // at every row, so the lines are indexed once per option list.
  int IndexOfValue(const std::string& value) const;
  std::string OptionsHtml() const;
  // Commits text as the user's choice and keeps the colour right.
  void CommitChoice(const std::string& value);
  void OpenMenuAtKeyPoint();

  std::vector<std::string> options_;
  std::string rateSection_;
  bool sortMenus_ = false;
  std::vector<TRvcMenuItem> menu_;
  bool writingDefault_ = false;
  mutable std::unordered_map<std::string, int> valueIndex_;  // upper-case value -> first line
  mutable bool valueIndexBuilt_ = false;
};

class TrvcSelfCalcPopupListEdit : public TRvcPopupListEdit {
public:
  TrvcSelfCalcPopupListEdit() = default;

  // The fields the sheet converts when the unit changes.
  std::vector<std::string> AffectedFields;

  bool CanUndo() override { return false; }
  TRvcControlTraits GetControlTraits() const override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

protected:
  // The unit lists of the unit edits.
  void SetUnits(const std::vector<std::string>& units, int quickKeyIndex, int defaultOption, const std::string& initial);
};

class TRvcUOMEdit : public TrvcSelfCalcPopupListEdit {
public:
  TRvcUOMEdit();
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TRvcWeightUOMEdit : public TrvcSelfCalcPopupListEdit {
public:
  TRvcWeightUOMEdit();
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TRvcCubeUOMEdit : public TrvcSelfCalcPopupListEdit {
public:
  TRvcCubeUOMEdit();
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

// A pop-up list of the database's products: its owner refreshes the option
// list just before the menu opens.
class TrvcProductPopupListEdit : public TRvcPopupListEdit {
public:
  std::function<void(TrvcProductPopupListEdit* sender)> OnNeedProductList;
  // The product list's time stamp at the last fill: products revised
  // later are the ones still to add.
  TDateTime ListTimeStamp = 0;

  void ShowChoiceMenu(int x, int y, bool screenPoint = true) override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

}  // namespace rv
