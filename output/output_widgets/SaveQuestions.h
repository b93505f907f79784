// The two questions asked when a changed report is closed: how to save a
// report, and where to save a changed custom form report.  Each answers
// the modal result of the button pressed (Cancel for the close box).
#pragma once

#include <string>
#include <vector>

#include "output/output_widgets/ModalForm.h"

class QLabel;
class QPushButton;

namespace rv {

class TSaveQuestion : public TModalForm {
  Q_OBJECT
public:
  struct TChoice {
    std::string Caption;
    int ModalResult;
  };
  TSaveQuestion(const std::string& caption, const std::string& question, const std::vector<TChoice>& choices,
                QWidget* parent);
  QLabel* lblQuestion;
  std::vector<QPushButton*> Buttons;  // in the order of the choices
};

// "Save changes" (mrOk), "Save as a new report" (mrYes), "Do not save
// changes" (mrCancel).
class TdlgReportSave : public TSaveQuestion {
  Q_OBJECT
public:
  explicit TdlgReportSave(QWidget* parent = nullptr);
};

// "Save it for all sheets based on template" (mrOk), "Save it just for
// this quote sheet" (mrYes), "Don't save it." (mrCancel).
class TdlgCustomFormReportSave : public TSaveQuestion {
  Q_OBJECT
public:
  explicit TdlgCustomFormReportSave(QWidget* parent = nullptr);
};

}  // namespace rv
