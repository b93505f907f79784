// TDlgSelectDatabase: the client's window onto the product databases.  It
// lists the available databases, then the denied ones, lets the user choose
// one (modes 0 start-up and 1 on demand) and, in management mode (2),
// offers the whole-database operations through its pop-up menu.  The
// operations' steps live in TDatabaseOperations; this window chooses the
// database, asks through its small dialogs and shows the progress.  It
// speaks to its owner only through the five events, each skipped when
// unassigned.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/DatabaseOperations.h"

class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTableWidget;
class QTimer;

namespace rv {

class TDlgCreateDatabase;
class TDlgFilePassword;
class TDlgImportDB;
class TDlgMergeMasters;
class TDlgSaveDatabaseOptions;
class TNorvProgressBar;
class TRVClientPort;
class TRVUserDef;

class TDlgSelectDatabase : public QDialog {
  Q_OBJECT
public:
  explicit TDlgSelectDatabase(QWidget* parent = nullptr);
  ~TDlgSelectDatabase() override;

  enum : int { mrUseDatabase = 6, mrCreateDatabase = 4, mrExit = 3, mrCancelled = 2 };

  std::uint8_t Mode = 0;
  std::string DefaultDatabase;
  TDatabaseLists Lists;
  TDatabaseEvents Events;
  bool AnyAvailable = false;
  // The edition: its version type and edition string decide the XML and
  // CSV items.
  std::uint8_t VersionType = 0;
  std::string Edition;
  // The command line "--db" is read from (the process's when empty).
  std::vector<std::string> Arguments;
  // Asked in place of the product selection dialog in the "Selected
  // Products" operations, when set.
  std::function<bool(bool forOutput, const TRVProductList& products, TRVModelDashList& checked)> SelectProducts;
  // Where the operations ask; the dialog's own windows when not set.
  IDatabasePrompts* Prompts = nullptr;
  // The CSV import's folders and preferences; those of the process's
  // install when its scripts folder is empty.
  TDatabaseOperations::TCsvImportSettings CsvImport;

  bool XmlEmptyTags() const;
  bool XmlIncludePictures() const;
  void SetXmlOptions(bool emptyTags, bool includePictures);
  void SetUpdateHistoryVisible(bool visible);
  void SetMaxRowsPerChunk(int rows);

  int Execute(TRVClientPort& port, const TRVUserDef& userDef);
  // The same over any port (allowDatabaseFuncs: the user's right).
  int Execute(IDatabasePort& port, bool allowDatabaseFuncs);
  // Prepares the window as showing does, for the port given.
  void Prepare(IDatabasePort& port, bool allowDatabaseFuncs);

  void FillDatabaseList(const std::string& preselect);
  void SetMenuItems(bool visible, bool enabled);
  void OutputDatabaseToXML(const std::string& name, bool selected, bool useStoredOptions);
  std::string SelectedName() const;
  bool SelectedAvailable() const;

  QTableWidget* ListDBs() const { return list_; }
  QLabel* LblInstructions() const { return instructions_; }
  QPushButton* BtnOpenDB() const { return open_; }
  QPushButton* BtnCreateDB() const { return create_; }
  QPushButton* BtnExit() const { return exit_; }
  QPushButton* BtnCancel() const { return cancel_; }
  TNorvProgressBar* Progress() const { return progress_; }
  QMenu* PopupMenu() const { return popup_; }
  QTimer* AutoLoadTimer() const { return autoLoad_; }
  // The menu item with this text, nullptr when none.
  QAction* MenuItem(const QString& text) const;
  // Opens the pop-up as a mouse release at row would (row -1: outside).
  void PopupAt(int row, Qt::MouseButton button);

  // Each made at its first use.
  TDlgCreateDatabase& NameDialog();
  TDlgSaveDatabaseOptions& SaveOptionsDialog();
  TDlgFilePassword& PasswordDialog();
  TDlgMergeMasters& MergeDialog();
  TDlgImportDB& ImportDialog();

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  class TWindowPrompts;
  void BuildMenu();
  void UseSelected();
  void Repaint();
  void ReadAutoLoad();
  // Runs an operation on the selected database and refills the list.
  void Run(const std::function<void(TDatabaseOperations&, const std::string& name)>& step);

  QLabel* instructions_ = nullptr;
  QTableWidget* list_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* create_ = nullptr;
  QPushButton* exit_ = nullptr;
  QPushButton* cancel_ = nullptr;
  TNorvProgressBar* progress_ = nullptr;
  QTimer* autoLoad_ = nullptr;
  QMenu* popup_ = nullptr;
  std::vector<QAction*> rowItems_;  // visible and enabled with the row
  QAction* xmlOut_ = nullptr;
  QAction* xmlIn_ = nullptr;
  QAction* csvIn_ = nullptr;
  QAction* updateHistory_ = nullptr;
  TDlgCreateDatabase* name_ = nullptr;
  TDlgSaveDatabaseOptions* saveOptions_ = nullptr;
  TDlgFilePassword* password_ = nullptr;
  TDlgMergeMasters* merge_ = nullptr;
  TDlgImportDB* import_ = nullptr;
  std::unique_ptr<TWindowPrompts> windowPrompts_;
  IDatabasePort* port_ = nullptr;
  std::unique_ptr<IDatabasePort> ownPort_;
  bool xmlEmptyTags_ = false;
  bool xmlIncludePictures_ = true;
  int chunkRows_ = 500;
  bool prepared_ = false;
};

}  // namespace rv
