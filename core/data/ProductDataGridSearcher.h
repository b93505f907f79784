// A search tree over a product grid: the row of a model number and dash code
// in logarithmic time, where FindProduct searches linearly.  Keys compare
// byte by byte (case-sensitive), model number first.
#pragma once

#include <map>
#include <string>
#include <utility>

namespace rv {

class TRVProductDataGrid;

class TRVProductDataGridSearcher {
public:
  TRVProductDataGridSearcher() = default;
  explicit TRVProductDataGridSearcher(TRVProductDataGrid* grid) { Rebuild(grid); }

  // One entry per row (the first row of a key when several share it); a null
  // grid leaves the tree empty.
  void Rebuild(TRVProductDataGrid* grid);
  // The row index, -1.
  int Find(const std::string& modelNumber, const std::string& dashCode) const;
  int Count() const { return static_cast<int>(index_.size()); }

private:
  std::map<std::pair<std::string, std::string>, int> index_;
};

}  // namespace rv
