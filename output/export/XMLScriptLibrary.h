// TXMLScriptLibrary ("XMLLibrary"): what an XML output template's program
// calls to write the retailer's file.  Everything written is collected in
// Output, as program text (1252); the exporter encodes it when it saves.
//
//   xOut, XMLWrite (text)             append the text as it is (mark-up)
//   xOutLn, XMLWriteLn (text)         the same and CR LF
//   Attr (name, value)                name="value" when value is not blank
//   Tag (name, attributes, value)     <name attrs>value</name>, or <name attrs/>
//   TagNE (name, attributes, value)   the same, nothing for an empty value
//   GDSNIdentifier                    "YYYYMMDD-" and a new GUID, no braces
//   GUIDString                        a new GUID with braces
//   CountryToISO (name)               "Code" of the country list's "RVName"
//   GPCName, GPCDefinition (code)     "name" and "definition" of a GPC code
//   MakeGTIN (code)                   the GTIN-14 of a GTIN-8, UPC-A, EAN-13
//                                     or GTIN-14 code
//   sqlFormatDate (date)              "YYYY-MM-DD"
//
// Attributes of Tag are items "name=value" separated by "|"; each becomes
// name="value" and one blank, the whole preceded by one blank, so items
// a=1|b=2 give <T a="1" b="2" >v</T>.  Values that come from data are
// escaped (element text and attribute values) and names must be XML names,
// so a product value can never break the document; xOut and XMLWrite stay
// raw for the template's own mark-up.
#pragma once

#include <string>
#include <string_view>

#include "platform/script/Engine.h"

namespace rv::xmloutput {

class TXMLScriptLibrary : public script::Library {
public:
  static constexpr std::string_view kName = "XMLLibrary";

  void Register(script::Engine& engine) override;

  std::string Output;
};

// The attribute text of Tag's items (with its leading blank), "" for none;
// AppendTagAttributes adds it to out.
std::string TagAttributes(std::string_view items);
void AppendTagAttributes(std::string& out, std::string_view items);
// The tag Tag and TagNE write; AppendTag adds it to out.  A bad name raises
// before anything is added.
std::string FormatTag(std::string_view name, std::string_view items, std::string_view value);
void AppendTag(std::string& out, std::string_view name, std::string_view items, std::string_view value);
// The GTIN-14 of a code with its check digit: digits only, 8, 12, 13 or 14
// of them, padded with zeros at the front.  "" for a blank code; raises
// script::ScriptFault for text that is no such code or whose check digit
// is wrong.
std::string MakeGTIN14(std::string_view code);
// Today's date as YYYYMMDD, "-" and a new GUID in upper case, no braces.
std::string NewGDSNIdentifier();

}  // namespace rv::xmloutput
