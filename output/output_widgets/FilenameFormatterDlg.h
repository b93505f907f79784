// The export file-name template of a quote sheet, edited with a live
// preview of its expansion (FilenameTemplate.h) and the letters of the
// date formats as instructions.
#pragma once

#include <functional>
#include <string>

#include "output/output_widgets/ModalForm.h"
#include "platform/text/DateTime.h"
#include "platform/text/FormatSettings.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace rv {

class TdlgFilenameFormatter : public TModalForm {
  Q_OBJECT
public:
  // fs formats the preview: the client's settings.
  explicit TdlgFilenameFormatter(const TFormatSettings& fs, QWidget* parent = nullptr);

  // Keeps defaultName; the box gets current, or defaultName when current is
  // empty; true after OK.  The caller reads CurrentFilename.
  bool Execute(const std::string& defaultName, const std::string& current);
  // What Execute does before it shows the dialog.
  void Prepare(const std::string& defaultName, const std::string& current);

  const std::string& CurrentFilename() const { return currentFilename_; }
  // The moment the preview expands for; the clock unless set.
  std::function<TDateTime()> Now;

  QLineEdit* edTemplate;
  QLabel* lblPreview;
  QPushButton *btnReset, *btnOK, *btnCancel;

private:
  void TemplateChanged();

  TFormatSettings fs_;
  std::string default_, currentFilename_;
};

}  // namespace rv
