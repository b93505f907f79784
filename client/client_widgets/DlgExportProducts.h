// TDlgExportProducts: the options of an export from the main window and
// its target file.  The caller shows the tabs the sheet allows, sets the
// boxes' allowed states and the attachment list, and reads ExportKind, the
// file and the boxes afterwards.  Only a completed file choice (or the XML
// tab, which needs none) closes it with OK.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "client/ExportFormatPages.h"
#include "platform/text/DateTime.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace rv {

class TCustomIniFile;
class TDialogPrompts;

// What the save dialog is asked for.
struct TExportSaveRequest {
  std::string Title, DefaultExtension, Filter, FileName;
};

class TDlgExportProducts : public QDialog {
  Q_OBJECT
public:
  enum TTab : int { tabExcel = 0, tabPDF = 1, tabXML = 2, tabText = 3 };

  explicit TDlgExportProducts(QWidget* parent = nullptr);

  std::string RetailerCaption;
  std::string DefaultName = "Master";  // the name without an options entry
  TCustomIniFile* OptionsIni = nullptr;
  std::string SheetFile;          // the key of the sheet's EXPORT_FILENAMES entry
  std::string CurrentProduct;     // named in the grouping message
  bool SetQuotedDefault = false;  // for the buyer: the status boxes start checked
  std::string ExcelExtension = ".xls";
  std::string TextFilter = "Text Files (*.txt)|*.txt";
  std::string TextExtension = ".txt";
  bool FolderMode = false;

  int ExportKind = kExportNone;
  std::string FileName;  // the chosen file
  // The folder last exported to, for the whole program.
  static std::string LastExportFolder;

  // Replaced by tests: the save dialog (empty answer: closed), the
  // questions, the clock and whether a file exists.
  std::function<std::string(const TExportSaveRequest&)> AskFile;
  TDialogPrompts* Prompts = nullptr;
  std::function<TDateTime()> Now;

  void SetTabVisible(TTab tab, bool visible);
  void SetTextCaption(const std::string& caption);
  void SetExcelVersionLabel(bool visible);
  void SetMultilineAllowed(bool allowed);
  void SetPicturesAllowed(bool allowed);
  void SetSeparateFilesAllowed(bool allowed);
  void SetStatusChangeAllowed(bool allowed);
  void SetRevisedDateAllowed(bool allowed);
  void SetAttachments(const std::vector<std::string>& titles);
  std::vector<std::string> CheckedAttachments() const;
  // The export's file name before folder and extension.
  std::string ExportFileName() const;

  // The boxes as the workers read them.
  TExcelOptionBoxes ExcelBoxes() const;
  TPDFOptionBoxes PDFBoxes() const;
  TXMLOptionBoxes XMLBoxes() const;
  bool QuotedChecked() const;  // the status box of the chosen format

  QTabWidget* PagesExport;
  QCheckBox *ChkExcelStatus, *ChkExcelMultiline, *ChkExcelPictures, *ChkExcelNewFiles;
  QCheckBox *ChkPDFStatus, *ChkPDFMultiline, *ChkPDFPictures, *ChkPDFRevised, *ChkPDFNewFiles;
  QCheckBox *ChkXMLPictures, *ChkCreateXMLTags;
  QCheckBox *ChkTextStatus, *ChkTextPictures;
  QWidget* TextPage;
  QLabel *LblInstructions, *LblExcelVersion;
  QGroupBox* GrpAttachments;
  QListWidget* ChkListAttachments;
  QPushButton *BtnExport, *BtnCancel;

  // The export button's work (public for tests).
  void ExportClick();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void PageChanged();
  void StatusClicked(QCheckBox* box);
  void MultilineClicked(QCheckBox* box);
  void NewFilesClicked();
  bool ChooseFile(const TExportSaveRequest& request, const std::string& what, const std::string& caption);
  int Ask(const std::string& caption, const std::string& text, std::uint8_t kind,
          const std::vector<std::string>& buttons);

  bool showing_ = false;
  bool multilineAllowed_ = false;
};

}  // namespace rv
