// Writes a quote sheet file for the server's wire tests: one page with an
// edit per field of the sheet's main table (the standard fields come with
// the main table):
//   rv_fixture_sheet <file.rvx> <sheet name> <main table> <field>:<type> ...
// <type> is s (string), g (GUID), c (currency) or i (integer).
#include <cstdio>
#include <memory>
#include <string>

#include "core/data/RVConstants.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"

namespace {

bool TypeOfLetter(char letter, rv::TRVDataType& type) {
  switch (letter) {
    case 's': type = rv::dtString; return true;
    case 'g': type = rv::dtGUID; return true;
    case 'c': type = rv::dtCurrency; return true;
    case 'i': type = rv::dtInteger; return true;
    default: return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: rv_fixture_sheet <file.rvx> <sheet name> <main table> <field>:<type> ...\n");
    return 2;
  }
  const std::string table = argv[3];
  rv::TRVForm sheet;
  sheet.QuoteInfo().Name = argv[2];
  sheet.QuoteInfo().MainTable = table;
  rv::TRVPage& page = sheet.AddPage("General");
  for (int i = 4; i < argc; ++i) {
    const std::string spec = argv[i];
    rv::TRVDataType type = rv::dtUnknown;
    if (spec.size() < 3 || spec[spec.size() - 2] != ':' || !TypeOfLetter(spec.back(), type)) return 2;
    const std::string field = spec.substr(0, spec.size() - 2);
    auto edit = std::make_unique<rv::TRvcEdit>();
    edit->Name = "ed" + field;
    edit->Left = 140;
    edit->Top = 20 + 28 * (i - 4);
    edit->Width = 200;
    edit->Height = 21;
    edit->RVLink().SetDataName(field);
    edit->RVLink().SetDataTable(table);
    edit->RVLink().SetDataType(type);
    page.AddControl(std::move(edit));
  }
  sheet.SaveToFile(argv[1], true, true);
  return 0;
}
