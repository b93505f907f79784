// TRVLink: the binding of one place of a sheet to one field of a product
// table: the field's identity (table, name, position inside a multi-item
// value, type, size), its value, default and comparison ("master") value,
// the compare state that colours the control, and the call-backs that keep
// control, sheet and scripts in step.  Its published properties stream as
// the RVLink sub-object of its control.
//
// Values are texts; numbers in them are read and written with "." whatever
// the locale, since they travel to product rows and files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/base/Guid.h"
#include "core/base/Variant.h"
#include "core/data/RVConstants.h"
#include "core/xml/Properties.h"
#include "sheets/controls/SheetEnvironment.h"

namespace rv {

class IRvcControlInterface;

// The values of CompareState.
enum TRVCompareState : std::uint8_t {
  rcsNone = 0,
  rcsRequiredMissing = 1,
  rcsDefault = 2,
  rcsDefaultDiffers = 3,
  rcsValue = 4,
  rcsSameAsMaster = 5,
  rcsDiffersFromMaster = 6,
  rcsMasterTruncated = 7,
};

// Whether text is already what rounding to decimals places and writing it
// back with FloatToStr gives: a stored number ("-12.5", not "012.50", "1e3"
// or ".5") of at most 15 significant digits and at most that many
// decimals.  Fills set such values at every row; they need no reading and
// writing.
bool IsStoredNumberText(const std::string& text, int decimals);

// The names dtUnknown ... dtXML, as component text writes DataType.
const TEnumInfo& DataTypeEnumInfo();

class TRVLink : public TPersistent {
public:
  using TTextEvent = std::function<void(TRVLink* sender, const std::string& data)>;
  using TVarTextEvent = std::function<void(TRVLink* sender, std::string& data)>;

  explicit TRVLink(IRvcControlInterface* control = nullptr);
  ~TRVLink() override;
  TRVLink(const TRVLink&) = delete;
  TRVLink& operator=(const TRVLink&) = delete;

  // --- call-backs -----------------------------------------------------------
  TTextEvent OnDataChange;        // the value to show changed (while Notify)
  TVarTextEvent OnValidateData;   // last step of validation and of clearing
  std::function<void(TRVLink*, std::uint8_t state)> OnCompareStateChange;
  std::function<void(TRVLink*, int size)> OnDataSizeChange;
  TVarTextEvent OnGetData;        // supplies the value instead of the stored one
  std::function<void(TRVLink*, bool modified)> OnModifiedChange;
  TTextEvent OnAfterSetData;
  TTextEvent OnAfterSetMaster;

  // --- the value cycle ------------------------------------------------------
  std::string GetDataString() const;
  void SetData(const std::string& value);
  void SetMasterData(const std::string& value);
  void ClearData();
  // Normalises value by DataType; false when the type refuses it.
  bool ValidateData(std::string& value);
  void RefreshCompareState(const std::string& value);

  void SetNotify(bool on);
  void SetCompareEnabled(bool on);
  void SetCompareFactor(double factor);
  void SetModified(bool modified);

  // --- typed access -----------------------------------------------------------
  bool GetDataAsBoolean() const;
  double GetDataAsFloat() const;
  // 0 for an empty value; raises EConvertError for a text that is no integer.
  std::int32_t GetDataAsInteger() const;
  void SetDataAsBoolean(bool value);
  void SetDataAsFloat(double value);
  void SetDataAsInteger(std::int64_t value);
  TRVFieldValue GetDataAsVariant() const;
  TRVFieldValue GetMasterAsVariant() const;
  // An empty variant gives ''.
  void SetDataFromVariant(const TVariant& value);
  void SetMasterFromVariant(const TVariant& value);
  TGUID GetDataAsGUID() const;

  // DataTable-DataName, and -nnn for a positional link.
  std::string GetKeyText() const;
  // What the control shows over itself while the field view is on.
  std::string GetOverlayText(const SheetEnvironment& env) const;

  // Copies the field's identity and values from another link (not the
  // compare switches, the compare state or the call-backs).
  void Assign(const TRVLink& source);

  // --- fields ---------------------------------------------------------------
  IRvcControlInterface* Control() const { return control_; }
  void SetControl(IRvcControlInterface* control) { control_ = control; }

  const std::string& Data() const { return data_; }
  const std::string& MasterData() const { return masterData_; }
  const std::string& PreviousData() const { return previousData_; }
  bool MasterTruncated() const { return masterTruncated_; }
  std::uint8_t CompareState() const { return compareState_; }
  bool Notify() const { return notify_; }
  bool CompareEnabled() const { return compareEnabled_; }
  bool Modified() const { return modified_; }
  double CompareFactor() const { return compareFactor_; }

  // Published.
  bool AllowCompareState = true;
  std::string CalcProc;
  bool Required = false;
  std::string XMLTagName;
  std::string XMLData;

  int DataSize() const { return dataSize_; }
  void SetDataSize(int size);
  const std::string& DataName() const { return dataName_; }
  void SetDataName(const std::string& name);
  const std::string& DataOldName() const { return dataOldName_; }
  void SetDataOldName(const std::string& name);
  const std::string& DataTable() const { return dataTable_; }
  void SetDataTable(const std::string& table);
  const std::string& DefaultString() const { return defaultString_; }
  void SetDefaultString(const std::string& value);
  TRVDataType DataType() const { return dataType_; }
  void SetDataType(TRVDataType type) { dataType_ = type; }
  int DataPosition() const { return dataPosition_; }
  void SetDataPosition(int position) { dataPosition_ = position; }

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

private:
  bool CompareAllowed(const std::string& value, const std::string& master) const;

  IRvcControlInterface* control_ = nullptr;
  std::string data_;
  std::string masterData_;
  std::string previousData_;
  std::string defaultString_;
  std::string dataName_;
  std::string dataOldName_;
  std::string dataTable_;
  TRVDataType dataType_ = dtString;
  int dataSize_ = 0;
  int dataPosition_ = 0;
  double compareFactor_ = 1.0;
  std::uint8_t compareState_ = rcsNone;
  bool masterTruncated_ = false;
  bool notify_ = true;
  bool compareEnabled_ = true;
  bool modified_ = false;
};

}  // namespace rv
