// Product XML: one <Product> element per product, the form in which products
// move between databases, installations and outside systems.  The exporter
// writes it from one row of a product grid; the importer
// (ProductXmlImport.h) reads it back.  The name tables both sides share
// stand here too.
//
// Lines are Windows-1252 text, one start tag, end tag or leaf per line,
// without indentation; every text and attribute value is escaped with the
// five XML entities.  The writer of the document around the products
// converts to UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

class TRVCategoryList;
class TRVProductDataGrid;

// The 28 elements whose values are yes/no flags ("Y" stored, "true" in XML).
bool IsYesNoElement(std::string_view element);
const std::vector<const char*>& YesNoElements();

// One (element or field, other name) pair of a translation table.
struct TRVXmlFeedTranslation {
  const char* From;
  const char* To;
};
// General information: element name -> Master_General field.
const std::vector<TRVXmlFeedTranslation>& GeneralInfoTranslations();
// European and other-region components: element -> column of their table.
const std::vector<TRVXmlFeedTranslation>& EuropeComponentTranslations();
const std::vector<TRVXmlFeedTranslation>& OtherComponentTranslations();
// The name the table gives (From -> To), or name itself.
std::string Translate(const std::vector<TRVXmlFeedTranslation>& table, std::string_view name);
// The reverse (To -> From), or name itself.
std::string TranslateBack(const std::vector<TRVXmlFeedTranslation>& table, std::string_view name);

// Table names of the product tables product XML carries.
inline constexpr const char* kTblGeneral = "Master_General";
inline constexpr const char* kTblDolls = "Master_Dolls";
inline constexpr const char* kTblExtras = "Master_Extras";
inline constexpr const char* kTblFactories = "Master_Extras_Factories";
inline constexpr const char* kTblAssortments = "Master_Assortments";
inline constexpr const char* kTblBattery = "Master_Battery";
inline constexpr const char* kTblMaterials = "Master_Materials";
inline constexpr const char* kTblComponent = "Master_Component";
inline constexpr const char* kTblComponentEUR = "Master_Component_EUR";
inline constexpr const char* kTblComponentOther = "Master_Component_Other";
inline constexpr const char* kTblPicture = "Picture";
inline constexpr const char* kExtraFactoryField = "ExtraFactoryCompanyID";

// The amounts with a currency and the material weights with a unit.
const std::vector<std::string>& CurrencyAmountFields();
const std::vector<std::string>& MaterialWeightFields();

class TRVXMLExporter {
public:
  // Appends the lines of one <Product> element for the row.  categories
  // (may be nullptr) turns category identifiers into names; includeEmpty
  // writes empty leaves too; includePictures adds the PictureData leaves.
  // A cell holding the grid's null text counts as empty.  Missing columns
  // are skipped (two kinds are noted on the debug trace).
  void ExportProduct(TRVProductDataGrid& grid, const TRVCategoryList* categories, int row,
                     std::vector<std::string>& lines, bool includeEmpty, bool includePictures);

private:
  std::string Cell(int col);
  std::string Encode(std::string_view element, const std::string& value) const;
  void Leaf(std::vector<std::string>& out, std::string_view element, std::string_view attrs,
            const std::string& text) const;
  // A leaf from a flat-section column (omitted when the column is missing).
  void FlatLeaf(std::vector<std::string>& out, const char* table, const std::string& field,
                std::string_view element);
  void Section(std::vector<std::string>& lines, const char* name, const std::vector<std::string>& body) const;
  void GeneralInfo(std::vector<std::string>& lines);
  void Measurements(std::vector<std::string>& lines);
  void MeasurementGroup(std::vector<std::string>& out, const std::string& g, const std::vector<char>& parts);
  void Items(std::vector<std::string>& out, const char* kind, const char* table,
             const std::vector<TRVXmlFeedTranslation>& fields);
  void AdditionalFields(std::vector<std::string>& lines);
  void AdditionalFactories(std::vector<std::string>& lines);
  void Pictures(std::vector<std::string>& lines);

  TRVProductDataGrid* grid_ = nullptr;
  const TRVCategoryList* categories_ = nullptr;
  int row_ = 0;
  bool includeEmpty_ = false;
};

}  // namespace rv
