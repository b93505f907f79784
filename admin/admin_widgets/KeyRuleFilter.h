// Applies a key rule of admin_core/DialogRules.h to a line edit: a refused
// key beeps and is dropped, a paste passes the rule character by
// character.  The edit's context menu and drops are turned off, so that no
// text reaches it past the rule.
#pragma once

#include <QObject>

#include "admin/admin_core/DialogRules.h"

class QLineEdit;

namespace rv {

class TKeyRuleFilter : public QObject {
  Q_OBJECT
public:
  TKeyRuleFilter(QLineEdit& edit, TKeyRule rule);

  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Inserts what the rule lets through; false when something was refused.
  bool Insert(const QString& typed);

  QLineEdit& edit_;
  TKeyRule rule_;
};

}  // namespace rv
