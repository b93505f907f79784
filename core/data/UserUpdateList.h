// The users the Update task reports to the update site: per definition its
// name, company, e-mail and telephone (and a reserved field, always empty).
// The engine writes the list; the client hands the stream to the Update
// plug-in as its binary task parameter "UserMem".
//
// Stream: int32 count, then per entry five word strings in the order
// UserName, CompanyName, Email, Reserved, Telephone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/stream/Stream.h"

namespace rv {

struct TRVUserUpdateInfo {
  std::string UserName, CompanyName, Email, Reserved, Telephone;
};

class TRVUserUpdateList {
public:
  // Appends an entry (note the order of the arguments) and answers it.
  TRVUserUpdateInfo& Add(const std::string& userName, const std::string& companyName, const std::string& telephone,
                         const std::string& reserved, const std::string& email);
  int Count() const { return static_cast<int>(items_.size()); }
  const TRVUserUpdateInfo& GetItem(int index) const;
  void Clear() { items_.clear(); }

  void SaveToStream(TStream& stream) const;
  // Clears the list first; a count beyond the bytes left raises EStreamError.
  void LoadFromStream(TStream& stream);

private:
  std::vector<std::unique_ptr<TRVUserUpdateInfo>> items_;
};

}  // namespace rv
