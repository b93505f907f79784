// The number and memo edits of a sheet: TRvcFloatEdit (prices, costs,
// dimensions and rates, with a precision for showing and one for storing,
// an optional currency symbol and an optional rate name), TRvcIntEdit
// (whole numbers) and TRvcMemoEdit (multi-line notes).  Each changes only
// the operations of the edit base named in its class.
#pragma once

#include <string>

#include "sheets/controls/RVControls.h"

namespace rv {

enum class TRvcScrollStyle : int { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

class TRvcFloatEdit : public TRvcEdit {
public:
  TRvcFloatEdit();

  // --- published ---------------------------------------------------------
  int RndVisible = 2;            // decimals shown; below 0: no rounding for display
  int RndData = 6;               // decimals stored; below 0: no rounding
  bool DisplayVisibleRnd = true;  // exactly RndVisible decimals, padded
  std::string RateName;          // not empty: the field is a rate of the sheet
  double RateDefault = 0;
  std::string CurrencySymbol;    // in front of the shown value when no mask is set
  // The sheet's design precision; it sets RndVisible per product.
  int DesignPrecision = 0;

  // The value rounded to RndVisible for showing and comparing; a text that
  // is no number gives '', an empty value or RndVisible below 0 the value.
  std::string RoundVisible(const std::string& value) const;

  using TRvcEdit::FormatText;
  using TRvcEdit::UnformatText;
  void FormatText(const std::string& data, std::string& text) const override;
  void UnformatText(const std::string& text, std::string& data) const override;
  void ValidateLinkData(TRVLink* link, std::string& value) override;
  int TextTyped(const std::string& text, int caret) override;
  void DoExit() override;
  void GetCurrentData(int index, std::string& data) override;
  void FormatData(const std::string& value, int kind, std::string& text, int index) override;
  using TRvcEdit::FormatData;
  void ChangeData(TRVLink* link, const std::string& value) override;
  bool IsValidText(const std::string& text) override;
  bool IsRateValue() override { return !RateName.empty(); }
  void ResetLinkType() override;
  TRvcControlTraits GetControlTraits() const override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

protected:
  bool IsFlaggedValue(const std::string& value) const override;

private:
  // The mask's "X" before and after its first ".".
  void MaskDigits(int& whole, int& decimals) const;
  bool TooLargeForMask(const std::string& value) const;
  void ReportTooLarge(const std::string& value) const;
};

class TRvcIntEdit : public TRvcEdit {
public:
  TRvcIntEdit();

  // Text the platform's integer reader takes ("$" hexadecimal included).
  bool IsValidText(const std::string& text) override;
  void ValidateLinkData(TRVLink* link, std::string& value) override;
  void ResetLinkType() override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TRvcMemoEdit : public TRvcEdit {
public:
  TRvcMemoEdit();

  TRvcScrollStyle Scrollbars = TRvcScrollStyle::None;
  bool WantReturns = true;
  bool WordWrap = true;

  void DoEnter() override;
  bool IsMemoEdit() const override { return true; }
  void ResetLinkType() override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

protected:
  std::string HtmlTemplateClass() const override { return "textarea"; }
  std::string HtmlFormElement() const override { return "textarea"; }
  std::string HtmlTemplateClose() const override { return "></textarea>"; }
  std::string HtmlFormClose() const override { return "></textarea>"; }
};

}  // namespace rv
