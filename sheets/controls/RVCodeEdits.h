// The code edits: TRvcBarcodeEdit (UPC-12, EAN-13 and GTIN-14 bar codes of
// a fixed type or chosen by the number of digits), TRvcSKNEdit (a
// retailer's six-digit SKN) and TRvcISBNEdit (ISBN-10 and ISBN-13).  They
// show codes through masks, accept digits only, check the code when the
// user leaves and tell the user, with the calculated code, when the check
// digit is wrong; the calculated code is then used.  Questions and
// messages go through the environment's prompt service.
#pragma once

#include <string>

#include "sheets/controls/RVControls.h"

namespace rv {

enum TRvcBarcodeType : int { bcUPC12 = 0, bcEAN = 1, bcUPC14 = 2, bcAuto = 3, bcAutoEAN = 4 };
enum TRvcISBNType : int { bcISBN10 = 0, bcISBN13 = 1, bcISBNAuto = 2 };

// SKN check: 0 valid or nothing to check, 1 incomplete, 2 wrong (also for
// text with other characters than digits, and for codes the rules cannot
// read).
int SKNStatus(const std::string& text);

// What the code edits share: the type index of a code, its rule, its
// name, and the leaving check with its messages.
class TRvcCodeEditBase : public TRvcEdit {
public:
  TRvcCodeEditBase();

  // The code shown when the edit was entered (auto types).
  const std::string& OldDigits() const { return oldDigits_; }

  void DoEnter() override;
  void DoExit() override;
  bool CanUndo() override { return false; }
  void CheckValue(TRvcCheckResult& result) override;

protected:
  virtual bool IsAutoType() const = 0;
  // The code with its check digit set by the rule of type index t.
  virtual std::string ApplyRule(int t, const std::string& code) const = 0;
  virtual std::string TypeName(int t) const = 0;
  // The type index for the leaving check; may ask and change the code.
  virtual int LeavingType(std::string& code, bool& asked) = 0;
  // Codes longer than this count for the detection message.
  virtual std::size_t DetectedAbove() const = 0;
  // CheckValue's limits and texts.
  virtual std::size_t LongestCode() const = 0;
  virtual int CheckType(std::size_t length) const = 0;  // -1: incomplete
  virtual std::string CorruptText() const = 0;
  virtual std::string IncompleteText() const = 0;

  void SetMaskFor(bool autoType, const std::string& mask, int autoDataSize);
  void Tell(const std::string& caption, const std::string& text) const;

private:
  std::string oldDigits_;
  // While a message of the leaving check is open, the view's second exit
  // (the dialog taking the focus) must not check again.
  bool checking_ = false;
};

class TRvcBarcodeEdit : public TRvcCodeEditBase {
public:
  TRvcBarcodeEdit();

  TRvcBarcodeType BarcodeType() const { return type_; }
  void SetBarcodeType(TRvcBarcodeType type);
  const std::string& FormatUPC12() const { return upc12_; }
  const std::string& FormatUPC14() const { return upc14_; }
  const std::string& FormatEAN13() const { return ean13_; }
  void SetFormatUPC12(const std::string& mask);
  void SetFormatUPC14(const std::string& mask);
  void SetFormatEAN13(const std::string& mask);

  // The link's value with its check digit set by the rule of the type.
  std::string GetFormattedCode() const;

  void SetFormatting(const std::string& mask) override;
  using TRvcEdit::FormatText;
  using TRvcEdit::UnformatText;
  void FormatText(const std::string& data, std::string& text) const override;
  void UnformatText(const std::string& text, std::string& data) const override;
  void PasteFromClipboard() override;
  bool IsValidText(const std::string& text) override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

protected:
  bool IsAutoType() const override { return type_ == bcAuto || type_ == bcAutoEAN; }
  // Ctrl+C: the selection's digits, or the stored code.
  std::string CopyText() override;
  std::string ApplyRule(int t, const std::string& code) const override;
  std::string TypeName(int t) const override;
  int LeavingType(std::string& code, bool& asked) override;
  std::size_t DetectedAbove() const override { return 11; }
  std::size_t LongestCode() const override { return 14; }
  int CheckType(std::size_t length) const override;
  std::string CorruptText() const override { return "UPC/EAN number is corrupt"; }
  std::string IncompleteText() const override { return "UPC/EAN code incomplete"; }

private:
  // The type index of a code of n digits under the current type.
  int TypeForDigits(std::size_t n) const;
  const std::string& MaskOfType(int t) const;
  // Asks which of two codes to use; answers true for the first.
  bool AskCodeType(std::size_t digits, int first, const std::string& a, int second, const std::string& b);

  TRvcBarcodeType type_ = bcUPC12;
  std::string upc12_ = "X-XXXXX-XXXXX-X";
  std::string upc14_ = "X-XX-XXXXX-XXXXX-X";
  std::string ean13_ = "X-XXXXXX-XXXXXX";
};

class TRvcISBNEdit : public TRvcCodeEditBase {
public:
  TRvcISBNEdit();

  TRvcISBNType BarcodeType() const { return type_; }
  void SetBarcodeType(TRvcISBNType type);
  const std::string& FormatISBN10() const { return isbn10_; }
  const std::string& FormatISBN13() const { return isbn13_; }
  void SetFormatISBN10(const std::string& mask);
  void SetFormatISBN13(const std::string& mask);

  void SetFormatting(const std::string& mask) override;
  using TRvcEdit::FormatText;
  using TRvcEdit::UnformatText;
  void FormatText(const std::string& data, std::string& text) const override;
  void UnformatText(const std::string& text, std::string& data) const override;
  void PasteFromClipboard() override;
  bool IsValidText(const std::string& text) override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

protected:
  bool IsAutoType() const override { return type_ == bcISBNAuto; }
  std::string ApplyRule(int t, const std::string& code) const override;
  std::string TypeName(int t) const override;
  int LeavingType(std::string& code, bool& asked) override;
  std::size_t DetectedAbove() const override { return 9; }
  std::size_t LongestCode() const override { return 13; }
  int CheckType(std::size_t length) const override;
  std::string CorruptText() const override { return "ISBN number is corrupt"; }
  std::string IncompleteText() const override { return "ISBN code incomplete"; }

private:
  TRvcISBNType type_ = bcISBNAuto;
  std::string isbn10_ = "X-XXXXXX-XX-X";
  std::string isbn13_ = "XXX-X-XXXXXX-XX-X";
};

class TRvcSKNEdit : public TRvcEdit {
public:
  TRvcSKNEdit();

  void DoExit() override;
  void CheckValue(TRvcCheckResult& result) override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

protected:
  bool IsFlaggedValue(const std::string& value) const override { return SKNStatus(value) != 0; }

private:
  bool checking_ = false;  // as the code edits' leaving check
};

}  // namespace rv
