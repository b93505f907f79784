// The export definitions a sheet carries besides its pages:
//   - TRVTextFileDefs2009: the script-driven text-file export (three calc
//     blocks run before, per and after the products, the dialog's wording
//     and file filter, and the check boxes the export dialog offers);
//   - TRVTextFileDefs: the older declarative export (files of delimited or
//     fixed-width fields), kept so that a sheet does not lose it;
//   - TRVWebDefinitions: the address and page source of a web form.
// Each reads the element of its name and writes it back into the sheet XML.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheets/definitions/RVCalcBlocks.h"

namespace rv {

class TNorvXMLNode;
class TNorvXMLWriter;

// --- the script-driven export -----------------------------------------

class TRVTextFileCheckBox {
public:
  std::string Name;
  std::string DisplayText;
  bool Checked = false;         // the user's choice in the last export
  bool DefaultChecked = false;  // the state designed into the sheet

  // The designed state is what the sheet stores: the user's last choice
  // belongs to the export run, not to the sheet.
  void LoadFromXML(const TNorvXMLNode& node);
  void SaveToXML(TNorvXMLWriter& writer) const;
};

class TRVTextFileCheckBoxList {
public:
  TRVTextFileCheckBox& Add();
  TRVTextFileCheckBox& GetItem(int index) const;
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }

private:
  std::vector<std::unique_ptr<TRVTextFileCheckBox>> items_;
};

class TRVTextFileDefs2009 {
public:
  TRVTextFileDefs2009();

  TRVCalcBlockList Blocks;
  TRVTextFileCheckBoxList CheckBoxes;
  bool AskForPics = false;
  bool OutputToFolder = false;
  std::string Title = "Special";
  std::string Extension = ".txt";
  std::string Filter = "Text Files (*.txt)|*.txt";

  // Back to a new sheet's definitions (the three default blocks).
  void Reset();
  // Without a TRVCalcBlockList child the blocks stay as they were.
  void LoadFromXML(const TNorvXMLNode& node);
  void SaveToXML(TNorvXMLWriter& writer);
};

// --- the declarative export ---------------------------------------------

enum TRVTextFileType : int { tftDelimited = 0, tftFixedWidth = 1 };
enum TRVTextFileFieldType : int {
  tfftChar = 0,
  tfftInteger = 1,
  tfftFloat = 2,
  tfftSubroutine = 3,
  tfftLineReturn = 4,
};
const std::vector<std::string>& TextFileTypeNames();
const std::vector<std::string>& TextFileFieldTypeNames();

class TRVTextFileField {
public:
  int Size = 1;
  TRVTextFileFieldType FieldType = tfftChar;
  std::string Text;
  std::int16_t DecimalPlaces = 0;
  std::string Title;

  void LoadFromXML(const TNorvXMLNode& node);
  void SaveToXML(TNorvXMLWriter& writer) const;
};

class TRVTextFileDef {
public:
  std::string Name;
  std::string Delimiter = ",";
  TRVTextFileType FileType = tftDelimited;

  TRVTextFileField& AddField();
  TRVTextFileField& GetField(int index) const;
  int FieldCount() const { return static_cast<int>(fields_.size()); }

  void LoadFromXML(const TNorvXMLNode& node);
  void SaveToXML(TNorvXMLWriter& writer) const;

private:
  std::vector<std::unique_ptr<TRVTextFileField>> fields_;
};

class TRVTextFileDefs {
public:
  int DefaultDecimals = 2;
  int DefaultSize = 18;
  std::string DateFormat = "YYYYMMDD";
  std::string Subroutine;

  TRVTextFileDef& Add();
  void Clear() { files_.clear(); }
  TRVTextFileDef& GetItem(int index) const;
  int Count() const { return static_cast<int>(files_.size()); }

  void LoadFromXML(const TNorvXMLNode& node);
  // Nothing when there is no file definition.
  void SaveToXML(TNorvXMLWriter& writer) const;

private:
  std::vector<std::unique_ptr<TRVTextFileDef>> files_;
};

// --- the web form ----------------------------------------------------------

class TRVWebDefinitions {
public:
  std::vector<std::string> Source;  // lines
  std::string URL;

  void Clear();
  std::string SourceText() const;  // the lines joined by CR LF
  void SetSourceText(const std::string& text);
  void LoadFromXML(const TNorvXMLNode& node);
  // Nothing when the source is blank.
  void SaveToXML(TNorvXMLWriter& writer) const;
};

}  // namespace rv
