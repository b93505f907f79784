/*
 * Writes one grid row as a nested Product element and holds the name tables that tie XML elements
 * to grid columns. ExportProduct sets the grid, row, categories and empty-field switch as members,
 * and the section methods read them from there, so those work only during that call. A value
 * passes from Cell, which blanks the grid's null text, through Encode, which turns stored codes
 * into XML words, to Leaf, which escapes it and decides whether an empty one is written. Most
 * sections are gathered in a body of their own so that Section can drop the wrapper when nothing
 * came of them.
 */
#include "core/data/ProductXml.h"

#include <algorithm>
#include <unordered_set>

#include "core/base/DebugTrace.h"
#include "core/base/Guid.h"
#include "core/base/TextTrim.h"
#include "core/data/Categories.h"
#include "core/data/ProductDataGrid.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlEntities.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

constexpr const char* kZeroGUID = "{00000000-0000-0000-0000-000000000000}";

// The Master_General leaves of GeneralInfo, in the order they are written.
const std::vector<std::string>& GeneralFields() {
  // These are column names. GeneralInfo translates them back to element names, so "ChemMassPer" is
  // written as "ChemicalPctOfMass"; the order here is the order of the elements.
  static const std::vector<std::string> fields = {
"stdProductName", "ShortDescription", "RVCategory", "UPC_Item", "EAN", "UPC_MasterCtn14", "UPC_InnerCtn", "UPC_Pallet", 
"SingleUPC", "MultipleUPC", "BrandName", "Trademark01", "Trademark02", "CareInstructions", "Color", "Cost_FOB_FCL", 
"Cost_FOB", "Cost_MSR", "PayTerms", "Prepriced", "AgeOnBox", "AgeRange", "Age_Hi", "Age_Hi_UOM", 
"Age_Low", "Age_Low_UOM", "Gender", "TargetConsumer", "Feature01", "Feature02", "Feature03", "Feature04", 
"SuggestedCatalogCopy", "Packaging", "PowerAC", "PowerAC_Approved", "BatteryRequired", "MinimumOrder", "MinimumOrderIntl", "ContainerOverride", 
"QuantityMastersIn20", "QuantityMastersIn40", "QuantityMastersIn40HQ", "QuantityMastersIn45", "Rate_CubeOf20", "Rate_CubeOf40", "Rate_CubeOf40HQ", "Rate_CubeOf45", 
"ShipDate_Earliest", "ShipDate_EarliestIntl", "ShipDate_Latest", "ShipDate_LatestIntl", "ShipLeadTimeDays", "ShippedAssembled", "ShipPoint_Domestic", "ShipPoint_FOB", 
"CountryOfOrigin", "Ship_PieceCount", "Size", "Test_Text", "InstructionIncluded", "CustomerServicePhone", "ReturnPolicy", "Warranty_Days_Labour", 
"Warranty_Days_Parts", "Warranty_Description", "Warranty_Written", "Insurance_Amount", "Insurance_ByVendor", "Insurance_Type", "HazMat", "HazMatYN", 
"stdNotes", "AluminiumWeight", "AluminiumUOM", "AssembledNetWeight", "AssembledNetWeightUOM", "FormA", "HighlightModelDash", "PayLoad20", 
"PayLoad40", "PayLoad40HQ", "PayLoad45", "ContainerWeightUOM", "WEEECategory", "WEEEDirective", "WEEEHazmatYN", "WEEERegNumber", 
"BinSymbol", "ReasonNoSymbol", "EWCCode", "OtherText", "Season", "Year", "NARulingNumber", "NARulingDate", 
"EurRulingNumber", "EurRulingDate", "OtherRulingNumber", "OtherRulingDate", "AdvertisedYN", "AdvertisingDetail", "ChemicalYN", "ChemMassPer", 
"ChemVolPer", "ChemWeight", "ChokeYN", "CompressedGasYN", "ElectronicsYN", "FeaturesDescription", "FlammableYN", "HeatSensitiveYN", 
"ISBN", "LeadYN", "LiquidFuelYN", "MagnetsYN", "NotConsumptionYN", "OzoneAndHazardYN", "OzoneYN", "RadiationYN", 
"REACHReferenceNo", "SuffocationYN", "ToxicYN", "TransformerYN", "TSCAyn", "Voltage", "VoltageClass", "Wattage", 
  };
  return fields;
}

// For Items, From is the column and To the element. The two are the same in this table and in the
// three after it, so these need no reversing before use.
const std::vector<TRVXmlFeedTranslation> kAssortmentFields = {
    {"Asst_Color", "Asst_Color"},     {"Asst_Description", "Asst_Description"}, {"Asst_EAN", "Asst_EAN"},
    {"Asst_Quantity", "Asst_Quantity"}, {"Asst_Size", "Asst_Size"},           {"Asst_StyleNum", "Asst_StyleNum"},
    {"Asst_UOM", "Asst_UOM"},         {"Asst_UPC", "Asst_UPC"},                 {"Asst_BattIncl", "Asst_BattIncl"},
    {"Asst_BattQty", "Asst_BattQty"}, {"Asst_BattType", "Asst_BattType"}};
const std::vector<TRVXmlFeedTranslation> kBatteryFields = {{"BatteryCount", "BatteryCount"},
                                                           {"BatteryIncluded", "BatteryIncluded"},
                                                           {"BatteryType", "BatteryType"},
                                                           {"BatteryComposition", "BatteryComposition"}};
const std::vector<TRVXmlFeedTranslation> kMaterialFields = {
    {"Mat_Description", "Mat_Description"}, {"Mat_DollarValue", "Mat_DollarValue"}, {"Mat_Percentage", "Mat_Percentage"}};
const std::vector<TRVXmlFeedTranslation> kComponentFields = {
    {"Comp_CountryOrigin", "Comp_CountryOrigin"}, {"Comp_Description", "Comp_Description"},
    {"Comp_Duty_ByRate", "Comp_Duty_ByRate"},     {"Comp_HTS", "Comp_HTS"},
    {"Comp_Percentage", "Comp_Percentage"},       {"Comp_HTS_Can", "Comp_HTS_Can"},
    {"Comp_Duty_ByRate_Can", "Comp_Duty_ByRate_Can"}};

// Each name here serves as both column and element, which is why the exporter passes it to
// FlatLeaf twice.
const std::vector<std::string> kDollFields = {
    "Doll_Accessories", "Doll_ArmsComp",  "Doll_BodyComp",  "Doll_ClothesDesc",    "Doll_Color",
    "Doll_EyeColor",    "Doll_HairColor", "Doll_HairComp",  "Doll_HeadComp",       "Doll_Height",
    "Doll_HeightUOM",   "Doll_LegsComp",  "Doll_MusicalYN", "Doll_Name",           "Doll_Phrases",
    "Doll_SpecialFeatures", "Doll_TalkYN", "Doll_Tunes",    "Doll_TypeOfEye"};

const std::vector<std::string> kAddressFields = {
    "AddrBankCompany",          "AddrBankContact",          "AddrCustomsCompany", "AddrCustomsContact",
    "AddrFactoryCompany",       "AddrFactoryContact",       "AddrManuCompany",    "AddrManuContact",
    "AddrOverseasAgentCompany", "AddrOverseasAgentContact", "AddrUSRepCompany",   "AddrUSRepContact",
    "AddrVendorDomCompany",     "AddrVendorDomContact",     "AddrVendorLCCompany", "AddrVendorLCContact"};

// These must be element names, not column names: Encode asks with the element, so
// "ChokingHazardYN" belongs here and its column "ChokeYN" does not.
const std::vector<const char*> kYesNo = {"SingleUPC",        "MultipleUPC",          "AgeOnBox",
                        "PowerAC",          "BatteryRequired",      "InstructionIncluded",
                        "Warranty_Written", "Insurance_ByVendor",   "Prepriced",
                        "HazMatYN",         "AdvertisedYN",         "ChemicalYN",
                        "ChokingHazardYN",  "CompressedGasYN",      "ElectronicsYN",
                        "IsFlammableYN",    "IsHeatSensitiveYN",    "ContainsLeadYN",
                        "ContainsLiquidFuelYN", "ContainsMagnetsYN", "NotIntendedForConsumptionYN",
                        "OzoneAndHazardYN", "OzoneYN",              "RadiationYN",
                        "SuffocationWarningYN", "ToxicYN",          "TransformerYN",
                        "TSCAyn"};


}  // namespace

const std::vector<const char*>& YesNoElements() { return kYesNo; }

bool IsYesNoElement(std::string_view element) {
  // The set is built from kYesNo on the first call, so that call must not come before this file's
  // own statics are set up. Its hash and equality have to accept a string_view, or the find below
  // would not compile.
  static const std::unordered_set<std::string, TextHash, TextEqual> names(kYesNo.begin(), kYesNo.end());
  return names.find(element) != names.end();
}

const std::vector<TRVXmlFeedTranslation>& GeneralInfoTranslations() {
  // From is the element and To the column. Only names that differ are listed, since both translate
  // functions return an unlisted name unchanged.
  static const std::vector<TRVXmlFeedTranslation> t = {
      {"ProductName", "stdProductName"},
      {"DBStatus", "stdDBStatusCode"},
      {"ChemicalPctOfMass", "ChemMassPer"},
      {"ChemicalPctOfVolume", "ChemVolPer"},
      {"ChemicalWeightGrams", "ChemWeight"},
      {"ChokingHazardYN", "ChokeYN"},
      {"IsFlammableYN", "FlammableYN"},
      {"IsHeatSensitiveYN", "HeatSensitiveYN"},
      {"ContainsLeadYN", "LeadYN"},
      {"ContainsLiquidFuelYN", "LiquidFuelYN"},
      {"ContainsMagnetsYN", "MagnetsYN"},
      {"NotIntendedForConsumptionYN", "NotConsumptionYN"},
      {"SuffocationWarningYN", "SuffocationYN"}};
  return t;
}

const std::vector<TRVXmlFeedTranslation>& EuropeComponentTranslations() {
  // Here From is the element shared by all regions and To the region's own column, the reverse of
  // what Items expects. The two "_Can" fields of the first region have no entry.
  static const std::vector<TRVXmlFeedTranslation> t = {{"Comp_CountryOrigin", "Comp_EUR_CountryOrigin"},
                                                       {"Comp_Description", "Comp_EUR_Description"},
                                                       {"Comp_Duty_ByRate", "Comp_EUR_Duty_ByRate"},
                                                       {"Comp_HTS", "Comp_EUR_HTS"},
                                                       {"Comp_Percentage", "Comp_EUR_Percentage"}};
  return t;
}

const std::vector<TRVXmlFeedTranslation>& OtherComponentTranslations() {
  static const std::vector<TRVXmlFeedTranslation> t = {{"Comp_CountryOrigin", "Comp_Other_CountryOrigin"},
                                                       {"Comp_Description", "Comp_Other_Description"},
                                                       {"Comp_Duty_ByRate", "Comp_Other_Duty_ByRate"},
                                                       {"Comp_HTS", "Comp_Other_HTS"},
                                                       {"Comp_Percentage", "Comp_Other_Percentage"}};
  return t;
}

std::string Translate(const std::vector<TRVXmlFeedTranslation>& table, std::string_view name) {
  // Comparing the first letters first spares the full comparison for most entries. "ProductName"
  // gives "stdProductName" with the general table, while "Color" comes back as it is.
  for (const auto& t : table)
    if (!name.empty() && AsciiUpper(t.From[0]) == AsciiUpper(name[0]) && SameText(t.From, name)) return t.To;
  return std::string(name);
}

std::string TranslateBack(const std::vector<TRVXmlFeedTranslation>& table, std::string_view name) {
  // Should two entries share a To name, the first one would win, so the order of a table matters
  // for the way back.
  for (const auto& t : table)
    if (SameText(t.To, name)) return t.From;
  return std::string(name);
}

const std::vector<std::string>& CurrencyAmountFields() {
  static const std::vector<std::string> f = {"Cost_Internal", "Cost_Domestic", "Cost_MSR_Domestic"};
  return f;
}

const std::vector<std::string>& MaterialWeightFields() {
  // Each name must end in "Weight": the exporter cuts off those six letters to find the column of
  // the unit.
  static const std::vector<std::string> f = {"GlassWeight", "PaperWeight", "PlasticWeight",
                                             "SteelWeight", "WoodWeight",  "OtherWeight"};
  return f;
}

// ---- Exporter ------------------------------------------------------------------

std::string TRVXMLExporter::Cell(int col) {
  // A missing column reads as empty, so callers can pass the answer of IndexOfColumn straight in,
  // -1 included.
  if (col < 0) return {};
  std::string text = grid_->GetCell(col, row_);
  // The grid's null text must not reach the XML. An empty null text needs no replacing.
  if (!grid_->NullValue().empty() && text == grid_->NullValue()) text.clear();
  return text;
}

std::string TRVXMLExporter::Encode(std::string_view element, const std::string& value) const {
  // Empty stays empty, so that an unset yes/no field is not exported as "false".
  if (value.empty()) return value;
  // Only a single Y in either case means true; every other text that is not empty becomes "false".
  if (IsYesNoElement(element)) return value == "Y" || value == "y" ? "true" : "false";
  // These three are stored as true/false words rather than Y/N, so the first letter decides:
  // "True" and "t" give "true", "F" gives "false".
  if (SameText(element, "BatteryIncluded") || SameText(element, "Doll_MusicalYN") || SameText(element, "Doll_TalkYN"))
    return value[0] == 'T' || value[0] == 't' ? "true" : "false";
  // Known codes become words, with "b" and "u" both giving "Unisex". A text that is no code is
  // kept, only trimmed.
  if (SameText(element, "Gender")) {
    const std::string v = Trim(value);
    if (SameText(v, "f")) return "Female";
    if (SameText(v, "b") || SameText(v, "u")) return "Unisex";
    if (SameText(v, "m")) return "Male";
    return v;
  }
  if (SameText(element, "ShippedAssembled")) {
    const std::string v = Trim(value);
    if (SameText(v, "f")) return "Fully";
    if (SameText(v, "p")) return "Partially";
    if (SameText(v, "u")) return "Unassembled";
    return v;
  }
  // The cell holds a category's GUID while the XML carries its name. An unreadable, null or
  // unknown GUID gives an empty text; without a category list the cell goes out as it is.
  if (SameText(element, "RVCategory") && categories_) {
    TGUID id;
    if (!TryStringToGUID(Trim(value), id) || id.IsNull()) return {};
    const int index = categories_->IndexOfID(id);
    return index < 0 ? std::string() : categories_->GetItem(index)->Name;
  }
  return value;
}

void TRVXMLExporter::Leaf(std::vector<std::string>& out, std::string_view element, std::string_view attrs,
                          const std::string& text) const {
  // This is the one place where empty leaves are dropped. A caller that must write an element
  // regardless has to build its line itself, as the measurement groups do.
  if (text.empty() && !includeEmpty_) return;
  std::string line;
  // The 5 counts the brackets and the slash: "Cube" with "1.5" takes 8 + 3 + 5 = 16 characters.
  // Escaping may make the line longer, and the string then grows.
  line.reserve(element.size() * 2 + text.size() + attrs.size() + 5);
  line.append("<").append(element).append(attrs).append(">");
  AppendXMLEscape(line, text);
  line.append("</").append(element).append(">");
  out.push_back(std::move(line));
}

void TRVXMLExporter::FlatLeaf(std::vector<std::string>& out, const char* table, const std::string& field,
                              std::string_view element) {
  const int col = grid_->IndexOfColumn(table, field);
  // A column the grid does not have gives no element at all, even when empty fields are wanted.
  if (col < 0) return;
  std::string value = Encode(element, Cell(col));
  // A zero GUID means no value, so it is treated like an empty cell and left to Leaf's rule for
  // those.
  if (grid_->GetColumn(col).DataType == dtGUID && value == kZeroGUID) value.clear();
  Leaf(out, element, {}, value);
}

void TRVXMLExporter::Section(std::vector<std::string>& lines, const char* name,
                             const std::vector<std::string>& body) const {
  // Keeps wrappers without content out of the document, so callers need not check what their body
  // holds.
  if (body.empty()) return;
  lines.push_back(std::string("<") + name + ">");
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back(std::string("</") + name + ">");
}

void TRVXMLExporter::GeneralInfo(std::vector<std::string>& lines) {
  std::vector<std::string> body;
  for (const auto& field : GeneralFields())
    FlatLeaf(body, kTblGeneral, field, TranslateBack(GeneralInfoTranslations(), field));
  // These amounts carry their currency as an attribute and so cannot go through FlatLeaf.
  for (const auto& field : CurrencyAmountFields()) {
    const int col = grid_->IndexOfColumn(kTblGeneral, field);
    if (col < 0) {
      Norv_DebugStr(std::string("Cannot find ") + kTblGeneral + "." + field);
      continue;
    }
    // A missing currency column and a blank cell both end as an empty text here, and both fall
    // back to "US$".
    std::string currency = Trim(Cell(grid_->IndexOfColumn(kTblGeneral, field + "_Currency")));
    if (currency.empty()) currency = "US$";
    Leaf(body, field, " " + XMLFormatAttribute("currency", currency), Cell(col));
  }
  for (const auto& field : MaterialWeightFields()) {
    const int col = grid_->IndexOfColumn(kTblGeneral, field);
    if (col < 0) continue;
    // "GlassWeight" less its last six letters is "Glass", so the unit comes from "GlassUOM".
    // Without that column the attribute is left out; no default unit is assumed.
    const int uom = grid_->IndexOfColumn(kTblGeneral, field.substr(0, field.size() - 6) + "UOM");
    Leaf(body, field, uom < 0 ? std::string() : " " + XMLFormatAttribute("UOM", Cell(uom)), Cell(col));
  }
  Section(lines, "GeneralInfo", body);
}

void TRVXMLExporter::MeasurementGroup(std::vector<std::string>& out, const std::string& g,
                                      const std::vector<char>& parts) {
  // Gives the unit of a measurement, falling back to def when the column is missing or its cell is
  // blank.
  const auto uomOf = [&](const std::string& field, const char* def) {
    std::string v = Trim(Cell(grid_->IndexOfColumn(kTblGeneral, field)));
    return v.empty() ? std::string(def) : v;
  };
  for (char part : parts) {
    switch (part) {
      case 'D':
        // The unit column stands for the whole set: when the grid lacks it, the dimensions are not
        // written even if their own columns are there.
        if (grid_->IndexOfColumn(kTblGeneral, g + "DimUOM") < 0) break;
        out.push_back("<" + g + "Dimensions " + XMLFormatAttribute("UOM", uomOf(g + "DimUOM", "in")) + ">");
        // The column has the group's prefix and the element does not: "ItemDepth" is written as
        // "Depth" inside ItemDimensions.
        for (const char* leaf : {"Depth", "Height", "Width"}) FlatLeaf(out, kTblGeneral, g + leaf, leaf);
        out.push_back("</" + g + "Dimensions>");
        break;
      case 'C':
        // As with the dimensions, no unit column means no cube element.
        if (grid_->IndexOfColumn(kTblGeneral, g + "CubeUOM") < 0) break;
        out.push_back("<" + g + "Cube " + XMLFormatAttribute("UOM", uomOf(g + "CubeUOM", "cft")) + ">");
        FlatLeaf(out, kTblGeneral, g + "Cube", "Cube");
        out.push_back("</" + g + "Cube>");
        break;
      case 'W': {
        // The net weight's unit goes on the wrapper and so applies to both weights unless the
        // gross weight states its own.
        const std::string n = uomOf(g + "NetWeightUOM", "lbs");
        const std::string gross = uomOf(g + "WeightUOM", "lbs");
        // Unlike the two cases above, the wrapper is written without asking for a column, so a
        // group with 'W' has a Weight element even when both weights are missing.
        out.push_back("<" + g + "Weight " + XMLFormatAttribute("UOM", n) + ">");
        FlatLeaf(out, kTblGeneral, g + "NetWeight", "NetWeight");
        const int col = grid_->IndexOfColumn(kTblGeneral, g + "GrossWeight");
        // The gross weight names its unit only when it differs: with "lbs" net and "kg" gross it
        // gets "kg", with "lbs" for both it gets no attribute.
        if (col >= 0)
          Leaf(out, "GrossWeight", SameText(gross, n) ? std::string() : " " + XMLFormatAttribute("UOM", gross),
               Cell(col));
        out.push_back("</" + g + "Weight>");
        break;
      }
      case 'Q':
        // The quantity stands outside any wrapper, so its element keeps the prefix that tells the
        // groups apart.
        FlatLeaf(out, kTblGeneral, g + "Quantity", g + "Quantity");
        break;
    }
  }
}

void TRVXMLExporter::Measurements(std::vector<std::string>& lines) {
  std::vector<std::string> body;
  MeasurementGroup(body, "Item", {'D', 'C', 'W'});
  MeasurementGroup(body, "Inner", {'D', 'C', 'W', 'Q'});
  MeasurementGroup(body, "Master", {'D', 'C', 'W', 'Q'});
  for (const char* field : {"Pallet_Hi", "Pallet_Ti"}) {
    // Only leaves a trace of the missing column; FlatLeaf below then writes nothing by itself.
    if (grid_->IndexOfColumn(kTblGeneral, field) < 0)
      Norv_DebugStr(std::string("TRVXMLExporter.ExportGenericField cannot find ") + kTblGeneral + "." + field);
    FlatLeaf(body, kTblGeneral, field, field);
  }
  MeasurementGroup(body, "Pallet", {'W', 'Q'});
  MeasurementGroup(body, "Assembled", {'D', 'C', 'Q'});
  // The weight wrappers above are written in every case, so this body is not empty and the section
  // is always present.
  Section(lines, "Measurements", body);
}

void TRVXMLExporter::Items(std::vector<std::string>& out, const char* kind, const char* table,
                           const std::vector<TRVXmlFeedTranslation>& fields) {
  // Each field's column (From) and element name (To); a missing column
  // counts as empty.
  std::vector<std::string> cells;
  int count = 0;
  // The cells are fetched once, and the fullest one sets how many items are tried, so a column
  // with fewer items does not cut the others short.
  for (const auto& f : fields) {
    cells.push_back(Cell(grid_->IndexOfColumn(table, f.From)));
    count = std::max(count, TRVDataGrid::NumItemsInString(cells.back()));
  }
  for (int n = 0; n < count; ++n) {
    std::vector<std::string> leaves;
    bool any = false;
    std::vector<std::pair<std::string, std::string>> values;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // StrInPosition counts from 1, while n and the Position attribute count from 0.
      std::string v = grid_->StrInPosition(cells[i], n + 1);
      if (v == grid_->NullValue()) v.clear();
      v = Encode(fields[i].To, v);
      // Tested after encoding, so a stored "F" in a true/false field counts as content, because it
      // became "false".
      any = any || !v.empty();
      values.emplace_back(fields[i].To, std::move(v));
    }
    // Skipping an empty item does not renumber the rest. If only items 1 and 3 of a cell hold
    // text, Positions 0 and 2 are written, which keeps the items in their places.
    if (!any) continue;
    out.push_back(std::string("<") + kind + " " + XMLFormatAttribute("Position", n) + ">");
    for (const auto& [element, value] : values) Leaf(out, element, {}, value);
    out.push_back(std::string("</") + kind + ">");
  }
}

void TRVXMLExporter::AdditionalFields(std::vector<std::string>& lines) {
  std::vector<std::string> body;
  for (int col = 0; col < grid_->ColumnCount(); ++col) {
    const TRVDataColumn& column = grid_->GetColumn(col);
    if (!SameText(column.TableName(), kTblExtras)) continue;
    // A field name that is no XML name could not be read back: skipped.
    if (!IsValidXMLName(column.FieldName())) continue;
    std::string value = Cell(col);
    double day = 0;
    // A date is stored as a day count and written as text such as a two-digit day, short month
    // name and four-digit year. A cell that is no number is passed on unchanged.
    if (column.DataType == dtDateTime && !value.empty() && TryStrToFloat(value, day))
      value = FormatDateTime("dd-mmm-yyyy", day, UserFormatSettings());
    if (column.DataType == dtGUID && value == kZeroGUID) value.clear();
    Leaf(body, column.FieldName(), {}, value);
  }
  Section(lines, "AdditionalFields", body);
}

void TRVXMLExporter::AdditionalFactories(std::vector<std::string>& lines) {
  // One cell holds all extra factories, separated by kItemSep, and each becomes an element of its
  // own directly under Product, without a section around them.
  const int col = grid_->IndexOfColumn(kTblFactories, kExtraFactoryField);
  if (col < 0) return;
  const std::string cell = Trim(Cell(col));
  // In item order, so that the import rebuilds the cell as it was.
  std::size_t start = 0;
  while (start < cell.size()) {
    std::size_t end = cell.find(kItemSep, start);
    if (end == std::string::npos) end = cell.size();
    std::string item = Trim(std::string_view(cell).substr(start, end - start));
    // Set before the checks below, so that their continue still moves on to the next item and the
    // loop ends.
    start = end + 1;
    if (item.empty() || item == grid_->NullValue()) continue;
    // A zero GUID is cleared rather than skipped, so it still yields an empty element when empty
    // fields are wanted. Blank items yield nothing in either case.
    if (item == kZeroGUID) item.clear();
    Leaf(lines, "AdditionalFactory", {}, item);
  }
}

void TRVXMLExporter::Pictures(std::vector<std::string>& lines) {
  for (int col = 0; col < grid_->ColumnCount(); ++col) {
    const TRVDataColumn& column = grid_->GetColumn(col);
    if (!SameText(column.TableName(), kTblPicture)) continue;
    const std::string& field = column.FieldName();
    std::string data = Cell(col);
    if (!data.empty() && data.back() == 'L') data.clear();  // a reference without image data
    // The last two characters link a picture to its caption: "Picture_03" takes
    // "PictureCaption_03". Where no such column exists, Cell gives an empty caption.
    const std::string suffix = field.size() >= 2 ? field.substr(field.size() - 2) : field;
    const std::string caption = Cell(grid_->IndexOfColumn(kTblGeneral, "PictureCaption_" + suffix));
    // A caption alone is enough to write the element, so a picture without image data does not
    // lose its text.
    if (data.empty() && caption.empty() && !includeEmpty_) continue;
    std::string attrs = " " + XMLFormatAttribute("name", field);
    if (!Trim(caption).empty()) attrs += " " + XMLFormatAttribute("caption", caption);
    std::string line = "<PictureData" + attrs + ">";
    AppendXMLEscape(line, data);
    line += "</PictureData>";
    lines.push_back(std::move(line));
  }
}

void TRVXMLExporter::ExportProduct(TRVProductDataGrid& grid, const TRVCategoryList* categories, int row,
                                   std::vector<std::string>& lines, bool includeEmpty, bool includePictures) {
  // Leaves before anything is written, so a row outside the grid adds no half-open Product element
  // to lines.
  if (row < 0 || row >= grid.RowCount()) return;
  // The helpers below take their input from these members, so they must be set first, and one
  // exporter can serve only one export at a time.
  grid_ = &grid;
  categories_ = categories;
  row_ = row;
  includeEmpty_ = includeEmpty;

  std::string open = "<Product " + XMLFormatAttribute("ModelNumber", grid.GetModelNumber(row));
  const std::string dash = grid.GetDashCode(row);
  // A product without a dash code has no DashCode attribute at all, whatever includeEmpty says.
  if (!dash.empty()) open += " " + XMLFormatAttribute("DashCode", dash);
  lines.push_back(open + ">");

  GeneralInfo(lines);
  Measurements(lines);
  {
    std::vector<std::string> body;
    for (const auto& field : kDollFields) FlatLeaf(body, kTblDolls, field, field);
    Section(lines, "DollSpecificInfo", body);
  }
  {
    std::vector<std::string> body;
    for (const auto& field : kAddressFields) FlatLeaf(body, kTblGeneral, field, field);
    Section(lines, "AddressInfo", body);
  }
  Items(lines, "Assortment", kTblAssortments, kAssortmentFields);
  Items(lines, "Battery", kTblBattery, kBatteryFields);
  Items(lines, "Material", kTblMaterials, kMaterialFields);
  // Turns the element-to-column tables round into the column-to-element form Items reads. Column
  // "Comp_EUR_HTS" is thus written as "Comp_HTS".
  const auto reversed = [](const std::vector<TRVXmlFeedTranslation>& t) {
    std::vector<TRVXmlFeedTranslation> r;
    for (const auto& e : t) r.push_back({e.To, e.From});
    return r;
  };
  const std::pair<const char*, std::pair<const char*, std::vector<TRVXmlFeedTranslation>>> regions[] = {
      {"ComponentBreakdown_NorthAmerica", {kTblComponent, kComponentFields}},
      {"ComponentBreakdown_Europe", {kTblComponentEUR, reversed(EuropeComponentTranslations())}},
      {"ComponentBreakdown_OtherRegions", {kTblComponentOther, reversed(OtherComponentTranslations())}}};
  // The wrapper tells the regions apart, since the Component elements inside use the same names in
  // each. The first region's table already has the right direction.
  for (const auto& [wrapper, region] : regions) {
    std::vector<std::string> body;
    Items(body, "Component", region.first, region.second);
    Section(lines, wrapper, body);
  }
  AdditionalFields(lines);
  AdditionalFactories(lines);
  if (includePictures) Pictures(lines);
  lines.emplace_back("</Product>");
  // The grid and the categories belong to the caller, so the pointers are dropped rather than kept
  // beyond this call.
  grid_ = nullptr;
  categories_ = nullptr;
}

}  // namespace rv
