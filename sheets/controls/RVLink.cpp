/*
 * Holds one field value as text, together with its master value and default, and works out how the
 * three compare. New values pass through ValidateData, which normalises the text by data type; the
 * setters then store it, call the handlers and finish with RefreshCompareState. That step asks the
 * control for its traits and turns value, master and default into one state. Handlers for data and
 * state changes are held back while notify_ is off, and SetNotify replays them when it goes on.
 * The typed getters and setters are conversions around GetDataString and SetData.
 */
#include "sheets/controls/RVLink.h"

#include <cmath>
#include <cstdio>

#include "core/base/DebugTrace.h"
#include "core/base/NumberUtils.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/ConvertError.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVControlInterfaces.h"

namespace rv {

namespace {

const TFormatSettings& Stored() { return StoredFormatSettings(); }

// The tolerant reader on the stored settings: "." first, then ",".
bool TryReadFloat(const std::string& text, double& value) {
  try {
    value = Norv_StrToFloat(text, Stored());
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

// text rounded to decimals places (halves to even) and written back; an
// empty text stays empty and a text that is no number becomes empty.
std::string RoundedText(const std::string& text, int decimals) {
  // Text already in stored form is returned as it is, without a trip through double. Otherwise the
  // value is scaled and rounded: 0.125 at 2 decimals becomes 12.5, then 12, then 0.12.
  if (text.empty() || IsStoredNumberText(text, decimals)) return text;
  double v = 0;
  if (!TryReadFloat(text, v)) return {};
  const double scale = std::pow(10.0, decimals);
  try {
    return FloatToStr(static_cast<double>(Round(v * scale)) / scale, Stored());
  } catch (const EConvertError&) {
    // When the scaled value cannot be rounded, the unrounded number is written, so a comparison
    // still has a value to work with.
    return FloatToStr(v, Stored());
  }
}

std::string VariantText(const TVariant& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    // For a boolean link ValidateData later shortens these words to T and F.
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return FloatToStr(d, StoredFormatSettings()); }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace

// Tells whether text is already in the plain form RoundedText may return untouched: optional
// minus, no spare zeros, no exponent, at most decimals fraction digits. With decimals 2, "12.5"
// passes, while "12.50", "012", "5." and "12.345" fail.
bool IsStoredNumberText(const std::string& text, int decimals) {
  std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  const std::size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t whole = i - start;
  if (whole == 0 || (whole > 1 && text[start] == '0')) return false;
  std::size_t fraction = 0;
  if (i < text.size()) {
    if (text[i] != '.') return false;
    const std::size_t dot = i++;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    fraction = i - dot - 1;
    if (i != text.size() || fraction == 0 || text.back() == '0') return false;
  }
  if (static_cast<int>(fraction) > decimals) return false;
  // Leading zeros of "0.00012" are no significant digits.
  std::size_t significant = whole + fraction;
  if (whole == 1 && text[start] == '0') {
    significant = fraction;
    // Starts behind "0." and drops each leading zero: "0.00012" has 5 fraction digits, less 3
    // zeros, leaving 2 significant ones.
    for (std::size_t k = start + 2; k < text.size() && text[k] == '0'; ++k) --significant;
  }
  // Up to 15 significant digits survive a trip through double, so skipping the conversion cannot
  // change such a number.
  return significant <= 15 && text != "-0";
}

const TEnumInfo& DataTypeEnumInfo() {
  static const TEnumInfo info{"TRVDataType",
                              {"dtUnknown", "dtString", "dtInteger", "dtBoolean", "dtFloat", "dtCurrency", "dtDateTime",
                               "dtPicture", "dtMemo", "dtAutoInc", "dtGUID", "dtBlob", "dtInt64", "dtXML"}};
  return info;
}

// The control is borrowed and may be null; each use tests the pointer first.
TRVLink::TRVLink(IRvcControlInterface* control) : control_(control) {}

TRVLink::~TRVLink() { control_ = nullptr; }

// OnGetData starts from the stored value and may replace it in the answer, while data_ stays
// unchanged. The result can therefore differ from data_. A failing handler is traced and its
// exception passed on.
std::string TRVLink::GetDataString() const {
  if (!OnGetData) return data_;
  try {
    std::string value = data_;
    OnGetData(const_cast<TRVLink*>(this), value);
    return value;
  } catch (const std::exception& e) {
    Norv_DebugStr(std::string("TRVLink.GetDataString: ") + e.what());
    throw;
  }
}

// Normalises value in place and answers whether it may be stored. The text may have been altered
// even when the answer is false, so callers pass a copy and keep their old value until the answer
// is true.
bool TRVLink::ValidateData(std::string& value) {
  bool valid = false;
  switch (dataType_) {
    case dtString:
      if (!value.empty()) {
        value = Trim(value);
        // The limit counts bytes, and 0 means none. The second Trim removes a blank exposed by the
        // cut: "AB CD" at size 3 becomes "AB ", then "AB".
        if (dataSize_ > 0 && static_cast<int>(value.size()) > dataSize_) value = Trim(value.substr(0, dataSize_));
      }
      valid = true;
      break;
    case dtInteger:
    case dtAutoInc:
    case dtInt64: {
      valid = true;
      if (value.empty()) break;
      value = Trim(value);
      std::int64_t whole = 0;
      // Whole numbers are tried first and keep their text, so large 64-bit values do not lose
      // digits in a double. Other numbers are rounded: "3.7" becomes "4".
      if (TryStrToInt64(value, whole)) break;
      double v = 0;
      valid = TryReadFloat(value, v);
      if (valid) {
        try {
          value = std::to_string(Round(v));
        } catch (const EConvertError&) {
          valid = false;
        }
      }
      break;
    }
    case dtBoolean:
      // Words shrink to their first letter, so "TRUE" is stored as "T".
      if (value.size() > 1) value = std::string(1, AsciiUpper(value[0]));
      valid = value.empty() || value == "T" || value == "F" || value == "~";
      break;
    case dtFloat:
    case dtCurrency:
    case dtDateTime: {
      valid = true;
      if (value.empty()) break;
      value = Trim(value);
      double v = 0;
      // The number read is just a test; the trimmed text is kept as typed. Differences in spelling
      // such as "1.50" and "1.5" are levelled later, in RefreshCompareState, for float edits with
      // a display precision.
      valid = TryReadFloat(value, v);
      break;
    }
    case dtPicture:
    case dtMemo:
    case dtXML: valid = true; break;
    case dtGUID: {
      TGUID guid{};
      valid = value.empty() || value == "{00000000-0000-0000-0000-000000000000}" || TryStringToGUID(value, guid);
      break;
    }
    default: valid = false; break;
  }
  // Runs after the type rules and only for accepted values. The handler may still change the text,
  // and its result is not checked again.
  if (valid && OnValidateData) OnValidateData(this, value);
  return valid;
}

// The new value is compared with what GetDataString answers, but stored in data_. The compare
// state is refreshed even when nothing changed.
void TRVLink::SetData(const std::string& value) {
  std::string v = Trim(value);
  if (v != GetDataString()) {
    if (ValidateData(v)) {
      previousData_ = data_;
      data_ = v;
      if (OnAfterSetData) OnAfterSetData(this, data_);
    }
    // Also after a refused value, so the control shows the stored one again.
    if (notify_ && OnDataChange) OnDataChange(this, data_);
    // Validation can turn a new text back into the stored one: with T stored, "TRUE" becomes "T",
    // both fields are equal and the link is not marked modified.
    if (previousData_ != data_) SetModified(true);
  }
  RefreshCompareState(data_);
}

// A refused master leaves the earlier one in place. Unlike SetData, this neither marks the link
// modified nor calls OnDataChange.
void TRVLink::SetMasterData(const std::string& value) {
  const std::string trimmed = Trim(value);
  std::string v = trimmed;
  if (ValidateData(v)) {
    masterData_ = v;
    // A length that differs after validation shows the master did not fit: "ABCDE" at size 3 is
    // kept as "ABC", and a value equal to it is then reported as rcsMasterTruncated.
    if (dataType_ == dtString && v.size() != trimmed.size()) masterTruncated_ = true;
    if (OnAfterSetMaster) OnAfterSetMaster(this, masterData_);
  }
  RefreshCompareState(GetDataString());
}

void TRVLink::SetDefaultString(const std::string& value) {
  std::string v = Trim(value);
  // A default equal to the stored data is taken without validation; any other that fails
  // validation becomes empty.
  if (v == data_) defaultString_ = v;
  else defaultString_ = ValidateData(v) ? v : std::string();
  RefreshCompareState(data_);
}

// Empties data and master together and resets the compare factor, but leaves the default string.
// OnValidateData may supply a starting value in place of the empty text; that value goes into both
// fields and marks the link modified. OnDataChange comes after both are stored, so its handler
// sees them in step.
void TRVLink::ClearData() {
  previousData_.clear();
  compareFactor_ = 1.0;
  std::string v;
  if (OnValidateData) OnValidateData(this, v);
  data_ = v;
  if (OnAfterSetData) OnAfterSetData(this, data_);
  masterData_ = v;
  masterTruncated_ = false;
  if (OnAfterSetMaster) OnAfterSetMaster(this, masterData_);
  if (notify_ && OnDataChange) OnDataChange(this, data_);
  RefreshCompareState(data_);
  if (!v.empty()) SetModified(true);
}

// Compares local copies, so scaling and rounding never reach the stored texts. While comparing is
// disabled the last state stays.
void TRVLink::RefreshCompareState(const std::string& value) {
  if (!compareEnabled_) return;
  const TRvcControlTraits traits = control_ ? control_->GetControlTraits() : TRvcControlTraits{};
  std::string v = value;
  std::string m = masterData_;
  std::string d = defaultString_;
  if (traits.IsFloatEdit) {
    // The factor brings the master into the value's unit before rounding: master 10 with factor
    // 2.54 becomes 25.4, which matches a value of "25.40" at precision 2.
    if (compareFactor_ != 1.0 && !m.empty()) {
      double mv = 0;
      m = TryReadFloat(m, mv) ? FloatToStr(mv * compareFactor_, Stored()) : std::string();
    }
    if (traits.DisplayPrecision >= 0) {
      v = RoundedText(v, traits.DisplayPrecision);
      m = RoundedText(m, traits.DisplayPrecision);
      d = RoundedText(d, traits.DisplayPrecision);
    }
  }
  std::uint8_t state;
  // The order of these tests sets the priority: a missing required value first, then the default,
  // then the master. Value 5 with default 5 and master 7 gives rcsDefaultDiffers, or rcsDefault
  // when AllowCompareState is off. If all three are 5, it is rcsDefault.
  if (Required && (v.empty() || (traits.IsCheckMark && v == "~"))) {
    state = rcsRequiredMissing;
  } else if (!v.empty() && v == d) {
    state = (!m.empty() && v != m && AllowCompareState) ? rcsDefaultDiffers : rcsDefault;
  } else if (m.empty()) {
    state = rcsValue;
  } else if (v == m) {
    state = masterTruncated_ ? rcsMasterTruncated : rcsSameAsMaster;
  } else {
    state = AllowCompareState ? rcsDiffersFromMaster : rcsValue;
  }
  // A unit selection does not show a difference from the master, so both differing states fall
  // back to their plain forms.
  if (traits.IsUnitSelection) {
    if (state == rcsDefaultDiffers) state = rcsDefault;
    if (state == rcsDiffersFromMaster) state = rcsValue;
  }
  compareState_ = state;
  // The state is stored even with notifications off; just the call is held back.
  if (notify_ && OnCompareStateChange) OnCompareStateChange(this, state);
}

void TRVLink::SetNotify(bool on) {
  if (notify_ == on) return;
  // Must be set before the refresh below, which reads it to decide whether to report. Turning it
  // on replays value and state, because changes made meanwhile were not announced.
  notify_ = on;
  if (on && OnDataChange) OnDataChange(this, GetDataString());
  RefreshCompareState(GetDataString());
  if (on && control_) control_->Repaint();
}

void TRVLink::SetCompareEnabled(bool on) {
  if (compareEnabled_ == on) return;
  // Set first, since RefreshCompareState returns at once while this is off.
  compareEnabled_ = on;
  if (on && OnDataChange) OnDataChange(this, GetDataString());
  RefreshCompareState(GetDataString());
  if (on && control_) control_->Repaint();
}

void TRVLink::SetCompareFactor(double factor) {
  compareFactor_ = factor;
  if (AllowCompareState) RefreshCompareState(GetDataString());
}

// Reports each call, also when the flag keeps its value.
void TRVLink::SetModified(bool modified) {
  modified_ = modified;
  if (OnModifiedChange) OnModifiedChange(this, modified);
}

// Data already stored is not cut to the new size; the limit applies at the next validation.
void TRVLink::SetDataSize(int size) {
  dataSize_ = size;
  if (OnDataSizeChange) OnDataSizeChange(this, size);
}

void TRVLink::SetDataName(const std::string& name) { dataName_ = Trim(name); }
void TRVLink::SetDataOldName(const std::string& name) { dataOldName_ = Trim(name); }
void TRVLink::SetDataTable(const std::string& table) { dataTable_ = Trim(table); }

// Judges by the first character alone, so "T", "true" and "Yes" are true, while empty text, "F"
// and "~" are false.
bool TRVLink::GetDataAsBoolean() const {
  const std::string v = GetDataString();
  return !v.empty() && (v[0] == 'T' || v[0] == 't' || v[0] == 'Y' || v[0] == 'y');
}

double TRVLink::GetDataAsFloat() const { return Norv_StrToFloatDef(GetDataString(), 0.0, Stored()); }

std::int32_t TRVLink::GetDataAsInteger() const {
  const std::string v = GetDataString();
  return v.empty() ? 0 : StrToInt(v);
}

// False is stored as empty text, not as "F", so it counts as missing on a Required link.
void TRVLink::SetDataAsBoolean(bool value) { SetData(value ? "TRUE" : ""); }
void TRVLink::SetDataAsFloat(double value) { SetData(FloatToStr(value, Stored())); }
void TRVLink::SetDataAsInteger(std::int64_t value) { SetData(std::to_string(value)); }

TRVFieldValue TRVLink::GetDataAsVariant() const { return StrToVariantOfType(GetDataString(), dataType_); }
TRVFieldValue TRVLink::GetMasterAsVariant() const { return StrToVariantOfType(masterData_, dataType_); }
void TRVLink::SetDataFromVariant(const TVariant& value) { SetData(VariantText(value)); }
void TRVLink::SetMasterFromVariant(const TVariant& value) { SetMasterData(VariantText(value)); }

TGUID TRVLink::GetDataAsGUID() const {
  const std::string v = GetDataString();
  return v.empty() ? TGUID{} : Norv_StrToGUIDDef(v);
}

// Joins table and name, adding a position above 0 padded to three digits: ORDERS, QTY and 7 give
// "ORDERS-QTY-007".
std::string TRVLink::GetKeyText() const {
  std::string key = dataTable_ + "-" + dataName_;
  if (dataPosition_ > 0) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "-%.3d", dataPosition_);
    key += buffer;
  }
  return key;
}

std::string TRVLink::GetOverlayText(const SheetEnvironment& env) const {
  switch (env.FieldViewMode) {
    case 0:
      // A position other than 0 goes in brackets, as in "QTY[2]".
      return dataPosition_ != 0 ? dataName_ + "[" + std::to_string(dataPosition_) + "]" : dataName_;
    case 1: {
      const TRvcControlTraits traits = control_ ? control_->GetControlTraits() : TRvcControlTraits{};
      return traits.TabStop ? std::to_string(traits.TabOrder) : "-";
    }
    default: return {};
  }
}

// Copies fields directly, without validation, OnDataChange or a new compare state; SetDataSize
// alone calls its handler. The data comes through GetDataString, so a value supplied by the
// source's OnGetData becomes stored data here. This link keeps its own control, handlers, compare
// factor and modified flag.
void TRVLink::Assign(const TRVLink& source) {
  SetDataSize(source.dataSize_);
  data_ = source.GetDataString();
  dataName_ = source.dataName_;
  defaultString_ = source.defaultString_;
  dataType_ = source.dataType_;
  dataOldName_ = source.dataOldName_;
  dataTable_ = source.dataTable_;
  dataPosition_ = source.dataPosition_;
  masterData_ = source.masterData_;
  masterTruncated_ = source.masterTruncated_;
  CalcProc = source.CalcProc;
  Required = source.Required;
  XMLTagName = source.XMLTagName;
  XMLData = source.XMLData;
  notify_ = source.notify_;
}

// Entries with accessors go through the setters, so a property written by name is trimmed, a
// default is validated and a size change is reported. The others write their member directly. Data
// and master values are not listed.
const TClassInfo& TRVLink::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TRVLink>("TRVLink", &TPersistent::StaticClassInfo())
          .Boolean("AllowCompareState", &TRVLink::AllowCompareState, true)
          .String("CalcProc", &TRVLink::CalcProc)
          .OrdinalAccess(
              "DataSize", TPropKind::pkInteger, [](const TRVLink& l) { return l.DataSize(); },
              [](TRVLink& l, std::int64_t v) { l.SetDataSize(static_cast<int>(v)); }, nullptr, 0)
          .StringAccess("DataName", [](const TRVLink& l) { return l.DataName(); },
                        [](TRVLink& l, std::string v) { l.SetDataName(v); })
          .StringAccess("DefaultString", [](const TRVLink& l) { return l.DefaultString(); },
                        [](TRVLink& l, std::string v) { l.SetDefaultString(v); })
          .OrdinalAccess(
              "DataType", TPropKind::pkEnum, [](const TRVLink& l) { return l.DataType(); },
              [](TRVLink& l, std::int64_t v) { l.SetDataType(static_cast<TRVDataType>(v)); }, &DataTypeEnumInfo(),
              dtString)
          .StringAccess("DataOldName", [](const TRVLink& l) { return l.DataOldName(); },
                        [](TRVLink& l, std::string v) { l.SetDataOldName(v); })
          .StringAccess("DataTable", [](const TRVLink& l) { return l.DataTable(); },
                        [](TRVLink& l, std::string v) { l.SetDataTable(v); })
          .OrdinalAccess(
              "DataPosition", TPropKind::pkInteger, [](const TRVLink& l) { return l.DataPosition(); },
              [](TRVLink& l, std::int64_t v) { l.SetDataPosition(static_cast<int>(v)); }, nullptr, 0)
          .Boolean("Required", &TRVLink::Required, false)
          .String("XMLTagName", &TRVLink::XMLTagName)
          .String("XMLData", &TRVLink::XMLData)
          .Build();
  return info;
}

}  // namespace rv
