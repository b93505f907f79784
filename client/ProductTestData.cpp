/*
 * Puts made-up values into a sheet's empty fields, chosen by data type and, for text, by the
 * control behind the field. FillTestData walks the link lists and TextValue serves the string
 * fields. The generator and the date come from the caller, so its seed decides the random choices.
 */
#include "client/ProductTestData.h"

#include "core/data/RVConstants.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVCodeEdits.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPopupListEdits.h"
#include "sheets/form/RVForm.h"

namespace rv {

namespace {

std::string RandomDigits(std::mt19937& random, int count) {
  std::uniform_int_distribution<int> digit(0, 9);
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + digit(random));
  return text;
}

int BarcodeDigits(TRvcBarcodeType type) {
  switch (type) {
    case bcEAN:
    case bcAutoEAN: return 13;
    case bcUPC14: return 14;
    default: return 12;
  }
}

// The joining space is not counted in the loop's test, so the text can run one over and is cut at
// the end: "Color" at size 10 grows to "Color Color" and returns "Color Colo". A word longer than
// size gives an empty text, and an empty word must stop the loop, which would otherwise never end.
std::string Repeated(const std::string& word, std::size_t size) {
  std::string text;
  while (!word.empty() && text.size() + word.size() <= size) text += (text.empty() ? "" : " ") + word;
  return text.substr(0, size);
}

double Hundredth(std::mt19937& random) { return std::uniform_int_distribution<int>(0, 99)(random) / 100.0; }

std::string TextValue(TRVLink& link, std::mt19937& random) {
  IRvcControlInterface* control = link.Control();
  if (auto* barcode = dynamic_cast<TRvcBarcodeEdit*>(control)) {
    const std::string digits = RandomDigits(random, BarcodeDigits(barcode->BarcodeType()));
    // The digits go into the link first because the formatted code is read back from the control;
    // if that is empty, the bare digits are used.
    link.SetData(digits);
    const std::string formatted = barcode->GetFormattedCode();
    return formatted.empty() ? digits : formatted;
  }
  if (auto* popup = dynamic_cast<TRvcPopupListEdit*>(control); popup && !popup->OptionList().empty()) {
    const auto& options = popup->OptionList();
    return options[std::uniform_int_distribution<std::size_t>(0, options.size() - 1)(random)];
  }
  const std::size_t size = link.DataSize() > 0 ? static_cast<std::size_t>(link.DataSize()) : 20;
  return Repeated(link.DataName(), size);
}

}  // namespace

void FillTestData(TRVForm& sheet, std::mt19937& random, TDateTime now) {
  TRVControlLinkList& links = sheet.GetLinks();
  int counter = 0;
  for (int i = 0; i < links.Count(); ++i) {
    TRVLinkList& list = *links.GetLinkList(i);
    if (list.Count() == 0) continue;
    // The list's first link decides the type and whether the field is empty.
    TRVLink& link = *list.GetLink(0);
    const std::string& field = link.DataName();
    if (SameText(field, "ModelNumber") || SameText(field, "DashCode") || SameText(field, "stdNotes")) continue;
    // Tested before the check for empty fields, so these get 0 even when they already hold a
    // value.
    if (SameText(field, "stdDecimalPlacesFloat") || SameText(field, "stdDecimalPlacesCurrency")) {
      list.SetData("0");
      continue;
    }
    if (!link.GetDataString().empty()) continue;
    std::string value;
    switch (link.DataType()) {
      case dtString: value = TextValue(link, random); break;
      case dtInteger:
      // Only whole-number fields advance the counter. Rates, currencies and dates use counter + 1
      // without moving it: at counter 2 a currency falls between 3.00 and 3.99 and a date is now +
      // 3.
      case dtInt64: value = std::to_string(++counter); break;
      case dtBoolean: value = std::uniform_int_distribution<int>(0, 1)(random) ? "T" : "F"; break;
      case dtFloat: {
        auto* edit = dynamic_cast<TRvcFloatEdit*>(link.Control());
        value = edit && edit->IsRateValue()
                    ? FloatToStr(counter + 1 + Hundredth(random))
                    : FloatToStr(std::uniform_int_distribution<int>(0, 99)(random) / 10.0);
        break;
      }
      case dtCurrency: value = FloatToStr(counter + 1 + Hundredth(random)); break;
      case dtDateTime: value = FloatToStr(now + counter + 1); break;
      case dtMemo: value = Repeated(field, 200); break;
      // This continues the field loop, so a field of another type is not written at all.
      default: continue;
    }
    list.SetData(value);
  }
  sheet.Recalculate(false);
}

}  // namespace rv
