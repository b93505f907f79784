// The Excel mapping of a sheet: the retailer's workbook template by name,
// and per worksheet page the commands that say where each value goes (a
// cell, a picture range or a worksheet control) and which Basic computes
// it.  The definitions travel inside the sheet XML as ExcelDefinitions and
// become one Basic program (BuildScript) that the Excel output runs with
// the script object XLDefs bound to them: each page routine fills the Data
// of its commands.  Also here: column-letter arithmetic and the positions
// of worksheet shapes that the Excel output keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/excel/CellRef.h"

namespace rv {

class TNorvXMLNode;
class TNorvXMLWriter;
class TNorvXMLAttributeList;

// TRVXLDefinitionOptions: bit n for option n.
enum TRVXLDefinitionOption : std::uint32_t { xdoDisableEvents = 0 };
using TRVXLDefinitionOptions = std::uint32_t;
const std::vector<std::string>& XLDefinitionOptionNames();

// Column letters and numbers ("A" = 1 ... "XFD" = 16384, any case; 0 and ""
// outside the worksheet grid) are the workbook layer's ColumnLettersToNumber
// and ColumnNumberToLetters.

class TRVXLCommand {
public:
  virtual ~TRVXLCommand() = default;

  bool IsMultiline = false;
  std::string Translation;  // the Basic expression or statements
  std::string Data;         // computed at output time; never stored

  // "Cell", "Picture", "Checkbox" ...: the class name without "TRVXL" and
  // "Command".
  virtual std::string KindName() const = 0;
  // The XML element: the kind name in upper case.
  std::string ElementName() const;

  // "type" = the kind name and "data" = Data, always; a cell adds "r" and
  // "c".
  virtual void AddXMLAttributes(TNorvXMLAttributeList& list) const;
  // Reads the command's own attributes or children, then Translation and
  // IsMultiline.  A row that is no integer raises EConvertError.
  virtual void LoadFromNode(const TNorvXMLNode& node);
  void WriteXML(TNorvXMLWriter& writer) const;
  // Translation and IsMultiline, and the subclass's fields when source is
  // of the same class; never Data.
  virtual void Assign(const TRVXLCommand& source);
  virtual std::string GetDescription() const = 0;
  bool GetIsMultiline() const { return IsMultiline; }

protected:
  // The attributes of the element's start tag (ready-made attribute texts).
  virtual std::vector<std::string> ElementAttributes() const { return {}; }
  // Children written before Translation.
  virtual void WriteOwnChildren(TNorvXMLWriter&) const {}
};

class TRVXLCellCommand : public TRVXLCommand {
public:
  std::string Column;  // column letters
  int Row = 0;

  std::string KindName() const override { return "Cell"; }
  void AddXMLAttributes(TNorvXMLAttributeList& list) const override;
  void LoadFromNode(const TNorvXMLNode& node) override;
  void Assign(const TRVXLCommand& source) override;
  std::string GetDescription() const override;

protected:
  std::vector<std::string> ElementAttributes() const override;
};

class TRVXLPictureCommand : public TRVXLCommand {
public:
  std::string TopLeftColumn, BottomRightColumn;
  int TopLeftRow = 0, BottomRightRow = 0;

  std::string KindName() const override { return "Picture"; }
  void LoadFromNode(const TNorvXMLNode& node) override;
  void Assign(const TRVXLCommand& source) override;
  std::string GetDescription() const override;

protected:
  std::vector<std::string> ElementAttributes() const override;
};

// A command that fills worksheet controls named in ControlNames.
class TRVXLFormControlCommand : public TRVXLCommand {
public:
  std::vector<std::string> ControlNames;

  void LoadFromNode(const TNorvXMLNode& node) override;
  void Assign(const TRVXLCommand& source) override;
  std::string GetDescription() const override;

protected:
  void WriteOwnChildren(TNorvXMLWriter& writer) const override;
};

class TRVXLCheckboxCommand : public TRVXLFormControlCommand {
public:
  std::string KindName() const override { return "Checkbox"; }
};
class TRVXLListboxCommand : public TRVXLFormControlCommand {
public:
  std::string KindName() const override { return "Listbox"; }
};
class TRVXLRadioButtonCommand : public TRVXLFormControlCommand {
public:
  std::string KindName() const override { return "RadioButton"; }
};
class TRVXLRectangleCommand : public TRVXLFormControlCommand {
public:
  std::string KindName() const override { return "Rectangle"; }
};
class TRVXLOLEComboBoxCommand : public TRVXLFormControlCommand {
public:
  std::string KindName() const override { return "OLEComboBox"; }
};
class TRVXLTextBoxCommand : public TRVXLFormControlCommand {
public:
  std::string KindName() const override { return "TextBox"; }
};

// A new command of the class whose element name this is (ignoring case);
// nullptr for any other name.
std::unique_ptr<TRVXLCommand> CreateXLCommand(std::string_view elementName);

class TRVXLPage {
public:
  TRVXLPage() = default;
  TRVXLPage(const TRVXLPage&) = delete;
  TRVXLPage& operator=(const TRVXLPage&) = delete;

  std::string Name;
  int ColCount = 1, RowCount = 1, ColOffset = 0, RowOffset = 0;
  std::string MultiLineScript, OnBeforeDataScript, OnAfterDataScript;

  void Clear();
  TRVXLCommand& GetCommand(int index) const;
  int GetCommandCount() const { return static_cast<int>(commands_.size()); }
  int AddCommand(std::unique_ptr<TRVXLCommand> command);
  // Its three scripts blank and no commands.
  bool IsEmpty() const;
  void LoadFromNode(const TNorvXMLNode& node);
  void WriteXML(TNorvXMLWriter& writer) const;

private:
  std::vector<std::unique_ptr<TRVXLCommand>> commands_;
};

class TRVXLDefinitions {
public:
  TRVXLDefinitions() { Clear(); }
  TRVXLDefinitions(const TRVXLDefinitions&) = delete;
  TRVXLDefinitions& operator=(const TRVXLDefinitions&) = delete;
  TRVXLDefinitions(TRVXLDefinitions&&) = default;
  TRVXLDefinitions& operator=(TRVXLDefinitions&&) = default;

  bool RenamePages = true;
  int MaxQuotesPerFile = -1;  // -1 unlimited, 1 one product per workbook
  std::string GlobalVariables;
  std::string OnAfterOpenScript;
  std::string OnBeforeCloseScript;
  TRVXLDefinitionOptions Options = 1u << xdoDisableEvents;
  std::string OriginalFilename;

  // Pages removed and the fields back to their defaults; Options stay.
  void Clear();
  int AddPage(const std::string& name, int colCount = 1, int rowCount = 1, int colOffset = 0, int rowOffset = 0);
  TRVXLPage& GetPage(int index) const;
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  bool HasRepeatedPages() const;
  // The template is ".xlsx" or ".xlsm" (ignoring case).
  bool IsOpenXMLTemplate() const;
  // The template's own extension for Open XML templates, else ".xls".
  std::string GetOutputExtension() const;

  // Clears, then reads the ExcelDefinitions element.  Numbers and the
  // RenamePages flag that cannot be converted raise EConvertError.
  void LoadFromNode(const TNorvXMLNode& node);
  void WriteXML(TNorvXMLWriter& writer) const;

  // The assignment of command i of page p ("XLCmd" in the translation
  // stands for the command's Data).
  std::string GetCommandLine(int pageIndex, int commandIndex) const;
  // The whole Basic program of the definitions.
  std::string BuildScript() const;

private:
  std::vector<std::unique_ptr<TRVXLPage>> pages_;
};

// The place of one worksheet shape, in Excel's points.
class TRVXLControlPosition {
public:
  float Height = 0, Left = 0, Top = 0, Width = 0;
  std::string Name;
  bool SameRange(float left, float top, float width, float height) const {
    return Left == left && Top == top && Width == width && Height == height;
  }
};

class TRVXLControlPositionList {
public:
  int AddPosition(const std::string& name, float left, float top, float width, float height);
  // The first position of that name ignoring case; nullptr when none.
  TRVXLControlPosition* FindByName(std::string_view name) const;
  int Count() const { return static_cast<int>(items_.size()); }
  TRVXLControlPosition& GetItem(int index) const;
  void Clear() { items_.clear(); }

private:
  std::vector<std::unique_ptr<TRVXLControlPosition>> items_;
};

// Text as a Boolean as the platform reads it: "True"/"False" ignoring
// case, or an integer (0 False, anything else True).  Raises EConvertError
// otherwise.
bool StrToBoolStrict(std::string_view text);

}  // namespace rv
