// TdlgServerPort: the port the server is to use.  The spin edit takes the
// whole 32-bit range; its caller reads the value as unsigned.
#pragma once

#include <cstdint>

#include "admin/admin_widgets/AdminDialog.h"

class QSpinBox;

namespace rv {

class TdlgServerPort : public TAdminDialog {
  Q_OBJECT
public:
  explicit TdlgServerPort(QWidget* parent = nullptr);

  std::int32_t Value() const;
  void SetValue(std::int32_t value);
  QSpinBox* PortEdit() const { return port_; }

private:
  QSpinBox* port_;
};

}  // namespace rv
