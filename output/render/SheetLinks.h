// Every link of a sheet, as output walks them: edits, check marks and
// pictures with their link, grids with the link of each cell, address
// grids with their company and contact links.
#pragma once

#include <functional>
#include <string>

namespace rv {

class TRVForm;
class TRVLink;

void ForEachSheetLink(const TRVForm& sheet, const std::function<void(TRVLink&)>& f);
// The first link of a field (ignoring case) at position 0; nullptr.
TRVLink* FindSheetField(const TRVForm& sheet, const std::string& name);

}  // namespace rv
