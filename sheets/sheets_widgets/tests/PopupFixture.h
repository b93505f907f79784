// What the tests of the edits' pop-ups share: edit models wired to a
// recording environment, their views in an active window, the pop-up host
// placing against an injected screen rectangle, and the pop-up shown.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <vector>

#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageKinds.h"
#include "sheets/sheets_widgets/PopupHost.h"
#include "sheets/sheets_widgets/RvcEditView.h"
#include "sheets/sheets_widgets/tests/SheetViewFixture.h"

namespace rv::test {

// Answers a pop-up's own questions (the category pop-up's): the names
// typed in turn, yes to every confirmation.
class TScriptedPrompts : public TDialogPrompts {
public:
  std::vector<std::string> Names;
  int Questions = 0;
  int Message(const TMessageDlgOptions&) override {
    ++Questions;
    return mrYes;
  }
  bool InputQuery(QWidget*, const std::string&, const std::string&, std::string& value) override {
    ++Questions;
    if (Names.empty()) return false;
    value = Names.front();
    Names.erase(Names.begin());
    return true;
  }
  void ShowError(QWidget*, const std::string&) override { ++Questions; }
};

class TPopupTest : public ::testing::Test {
protected:
  TSheetAppFirst app_;
  TValueEditFixture fx_;
  // The models outlive their views, which the window's end takes.
  TEditModels models_{fx_};
  TActiveWindow window_;
  // The screen's available rectangle the host places against.
  QRect screen_{0, 0, 1600, 1200};
  // Another control of the window, to take the focus.
  QLineEdit* other_ = new QLineEdit(&window_.Window);

  TPopupTest() {
    fx_.Env.Measurer = std::make_shared<TFontMetricsMeasurer>(96);
    other_->setGeometry(300, 300, 80, 21);
    other_->show();
  }

  template <class T>
  T& Model(int top = 10) {
    return models_.Add<T>(top);
  }

  TRvcEditView& View(TRvcEdit& model) {
    auto* view = new TRvcEditView(model, &window_.Window);
    view->Popups().ScreenArea = [this] { return screen_; };
    view->show();
    return *view;
  }

public:
  static void Focus(QWidget& widget) {
    widget.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }

  // A click in the edit's text, as the user opens its pop-up.
  static void ClickIn(TRvcEditView& view, QPoint at = QPoint(20, 8)) {
    Focus(view);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }

  static QPoint ClickPoint(TRvcEditView& view, QPoint at = QPoint(20, 8)) { return view.viewport()->mapToGlobal(at); }
};

}  // namespace rv::test
