// TDlgPrintProducts: the options of printing products from the main
// window.  The caller enables the Quoted and grouping boxes, gives the
// sheet's paper names (the intended one first) and the attachment list;
// the paper labels compare the printer's paper with the sheet's.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "client/ExportFormatPages.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace rv {

class TDialogPrompts;

// The label colour when the printer's paper is the sheet's.
inline constexpr unsigned kPaperMatchColor = 6381921;  // BGR 0x616161

class TDlgPrintProducts : public QDialog {
  Q_OBJECT
public:
  explicit TDlgPrintProducts(QWidget* parent = nullptr);

  std::vector<std::string> PaperSizes;  // the first: the sheet's intended paper
  std::string CurrentProduct;
  TDialogPrompts* Prompts = nullptr;
  // The printer's paper name ("Letter", "Legal", "A4", "Other"; "" without
  // a printer) and the printer setup; replaced by tests.
  std::function<std::string()> PrinterPaperName;
  std::function<void()> PrinterSetup;

  void SetAttachments(const std::vector<std::string>& titles);
  std::vector<std::string> CheckedAttachments() const;
  TPrintOptionBoxes Boxes() const;
  int Copies() const;
  bool AllPages() const;
  bool QuotedChecked() const;
  void RefreshPaperLabels();
  // Whether the two labels show the match colour.
  bool PaperMatches() const { return paperMatches_; }

  QCheckBox *ChkStatusQuoted, *ChkGroupMultiline, *ChkPictures, *ChkRevisedDate;
  QRadioButton *RbCurrentPage, *RbAllPages;
  QSpinBox* SpinCopies;
  QLabel *LblPrinterPaper, *LblIntendedPaper;
  QGroupBox* GrpAttachments;
  QListWidget* ChkListAttachments;
  QPushButton *BtnPrint, *BtnCancel, *BtnPrinterSetup;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void StatusClicked();
  void GroupClicked();
  int Ask(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons);

  bool showing_ = false;
  bool paperMatches_ = false;
};

}  // namespace rv
