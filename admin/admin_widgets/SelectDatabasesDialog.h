// TdlgSelectDBs: databases chosen by their check boxes.
#pragma once

#include <string>
#include <vector>

#include "admin/admin_widgets/AdminDialog.h"

class QListWidget;

namespace rv {

class TdlgSelectDBs : public TAdminDialog {
  Q_OBJECT
public:
  explicit TdlgSelectDBs(QWidget* parent = nullptr);

  // The list, none checked but those in checked.
  void SetDatabases(const std::vector<std::string>& databases, const std::vector<std::string>& checked = {});
  // The checked databases in list order.
  std::vector<std::string> CheckedDatabases() const;
  QListWidget* Databases() const { return list_; }

private:
  QListWidget* list_;
};

}  // namespace rv
