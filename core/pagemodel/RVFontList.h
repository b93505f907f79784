// The fonts a PDF document uses.  A font's position in the list is its
// number, which names its resource ("/F" and the number).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

struct TRVFont {
  std::string Name;
  std::uint8_t Style = 0;  // 1 bold, 2 italic
};

class TRVFontList {
public:
  // The index of the entry with that name (ignoring case) and exactly that
  // style; a new entry is appended when there is none.
  int AddFont(const std::string& name, std::uint8_t style);
  // That index, or -1.
  int IndexOfFont(const std::string& name, std::uint8_t style) const;
  // Raises EListError for an index outside the list.
  const TRVFont& GetFont(int index) const;
  // Renames an entry in place (its number stays); EListError for an index
  // outside the list.
  void SetName(int index, const std::string& name);
  int Count() const { return static_cast<int>(fonts_.size()); }
  void Clear() { fonts_.clear(); }

private:
  std::vector<TRVFont> fonts_;
};

}  // namespace rv
