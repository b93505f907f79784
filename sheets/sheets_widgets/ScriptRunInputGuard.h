// While a sheet's script run is paused in the debugger, the debugger's
// window keeps the program responsive through a nested event loop; the
// sheet itself must take no input then, or an edit would change fields the
// paused script is reading and start a calculation of its own.  This filter
// drops the keyboard and mouse input meant for a sheet's view while its
// calculator's engine is running.
#pragma once

#include <QObject>

class QWidget;

namespace rv {

class TRVForm;

class TScriptRunInputGuard : public QObject {
  Q_OBJECT
public:
  // Watches the input of view and its children; a child of view.
  TScriptRunInputGuard(TRVForm& form, QWidget& view);
  ~TScriptRunInputGuard() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TRVForm& form_;
  QWidget& view_;
};

}  // namespace rv
