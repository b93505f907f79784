/*
 * Holds the user entries for the Update task and moves them to and from a stream. Saving and
 * loading must name the five strings in the same order, since nothing in the stream labels them.
 */
#include "core/data/UserUpdateList.h"

#include "core/base/ListError.h"
#include "core/base/PackedStrings.h"

namespace rv {

TRVUserUpdateInfo& TRVUserUpdateList::Add(const std::string& userName, const std::string& companyName,
                                          const std::string& telephone, const std::string& reserved,
                                          const std::string& email) {
  // The braces fill the members in declaration order, so email goes third and telephone last,
  // unlike the arguments. Each entry has its own allocation, so the returned reference survives
  // later growth of the vector.
  items_.push_back(std::make_unique<TRVUserUpdateInfo>(TRVUserUpdateInfo{userName, companyName, email, reserved, telephone}));
  return *items_.back();
}

const TRVUserUpdateInfo& TRVUserUpdateList::GetItem(int index) const {
  CheckListIndex(index, items_.size());
  return *items_[static_cast<std::size_t>(index)];
}

void TRVUserUpdateList::SaveToStream(TStream& stream) const {
  stream.WriteI32(static_cast<std::int32_t>(items_.size()));
  for (const auto& u : items_) {
    Norv_WriteWordStr(u->UserName, stream);
    Norv_WriteWordStr(u->CompanyName, stream);
    Norv_WriteWordStr(u->Email, stream);
    Norv_WriteWordStr(u->Reserved, stream);
    Norv_WriteWordStr(u->Telephone, stream);
  }
}

void TRVUserUpdateList::LoadFromStream(TStream& stream) {
  // Old entries go before the count is checked, so a refused count leaves the list empty.
  items_.clear();
  // Five word strings of at least two bytes each per entry.
  const std::size_t count = stream.CheckCount(stream.ReadI32(), 10);
  for (std::size_t i = 0; i < count; ++i) {
    auto u = std::make_unique<TRVUserUpdateInfo>();
    u->UserName = Norv_ReadWordStr(stream);
    u->CompanyName = Norv_ReadWordStr(stream);
    u->Email = Norv_ReadWordStr(stream);
    u->Reserved = Norv_ReadWordStr(stream);
    u->Telephone = Norv_ReadWordStr(stream);
    items_.push_back(std::move(u));
  }
}

}  // namespace rv
