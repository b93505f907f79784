/*
 * Asks the server for the defaults files and the user definitions, has ListAlternateUsers reduce
 * them to candidates, and offers these in a two-column table. Execute runs Prepare first and opens
 * the dialog only when that gave rows. OK runs TakeSelection, which leaves the choice in
 * SelectedUser and SelectedFullName for the caller to read once Execute returns.
 */
#include "output/output_widgets/SelectAltDefaultsDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/FileList.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"
#include "engine/clientport/ClientPort.h"
#include "engine/protocol/ServerError.h"
#include "engine/users/UserDefs.h"

namespace rv {

namespace {

constexpr const char* kDefaultsMask = "RVSystem\\System\\Preferences\\*_defaults.ini";

// A request that answered without error but not with success has no list
// to read: it must not pass for an empty one.
void RequireOk(TRVClientPort& port, int result, std::uint16_t request) {
  // The caller passes the request code along with the result so that the exception can say which
  // of the two requests failed.
  if (result == RESULT_OK) return;
  throw ERVServerError(static_cast<std::uint16_t>(result), request, port.Host, port.Address, port.UserName(),
                       "The list of alternate defaults could not be read.");
}

// Both requests must succeed before anything is listed. The file names go on as the server gave
// them; matching them to users and leaving out port.UserName() is left to ListAlternateUsers.
std::vector<TAlternateUser> FetchAlternateUsers(TRVClientPort& port) {
  TRVFileList files;
  RequireOk(port, port.RetrieveFileList(kDefaultsMask, false, files), REQUEST_RETRIEVEFILELIST);
  TRVUserDefList defs;
  RequireOk(port, port.RetrieveUserDefList(defs), REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED);
  std::vector<std::string> names;
  for (int i = 0; i < files.Count(); ++i) names.push_back(files.GetItem(i).FileName);
  std::vector<TAlternateUser> users;
  for (int i = 0; i < defs.Count(); ++i) {
    const auto def = defs.Get(i);
    users.push_back({def->Name, def->FullName, def->Enabled});
  }
  return ListAlternateUsers(names, users, port.UserName());
}

}  // namespace

TdlgSelectAltDefaults::TdlgSelectAltDefaults(QWidget* parent) : TModalForm(parent) {
  setWindowTitle("Select Alternate Defaults");
  setFont(MakeFont("Tahoma", 8));
  auto* layout = new QVBoxLayout(this);
  sgUsers = new QTableWidget(0, 2, this);
  sgUsers->setObjectName("sgUsers");
  sgUsers->horizontalHeader()->hide();
  sgUsers->verticalHeader()->hide();
  sgUsers->verticalHeader()->setDefaultSectionSize(16);
  sgUsers->horizontalHeader()->setDefaultSectionSize(100);
  sgUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgUsers->setSelectionMode(QAbstractItemView::SingleSelection);
  sgUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgUsers->setShowGrid(true);
  layout->addWidget(sgUsers, 1);
  AddOkCancelRow(*this, *layout, /*centred=*/false, /*okCloses=*/false, btnOK, btnCancel);
  // The selection is copied before done() ends exec(), so the strings are set by the time Execute
  // returns 2.
  connect(btnOK, &QPushButton::clicked, this, [this] {
    TakeSelection();
    done(mrOk);
  });
  resize(360, 363);
}

int TdlgSelectAltDefaults::Prepare(TRVClientPort& port) {
  // Cleared before the requests, so a failed fetch or a Cancel does not leave the choice of an
  // earlier run behind.
  SelectedUser.clear();
  SelectedFullName.clear();
  const std::vector<TAlternateUser> users = FetchAlternateUsers(port);
  sgUsers->setRowCount(static_cast<int>(users.size()));
  for (int row = 0; row < static_cast<int>(users.size()); ++row) {
    const TAlternateUser& user = users[static_cast<std::size_t>(row)];
    sgUsers->setItem(row, 0, new QTableWidgetItem(ToQString(user.Name)));
    sgUsers->setItem(row, 1, new QTableWidgetItem(ToQString(user.FullName)));
  }
  // The first row is preselected so that OK has a row to take without a click.
  if (!users.empty()) sgUsers->selectRow(0);
  return static_cast<int>(users.size());
}

int TdlgSelectAltDefaults::Execute(TRVClientPort& port) {
  if (Prepare(port) == 0) return 0;
  return exec() == mrOk ? 2 : 1;
}

void TdlgSelectAltDefaults::TakeSelection() {
  const QList<QTableWidgetItem*> selected = sgUsers->selectedItems();
  int row = -1;
  // Selecting a row yields one item per cell, so row 3 gives two items that both say 3; the lowest
  // row found is used.
  for (const QTableWidgetItem* item : selected)
    if (row < 0 || item->row() < row) row = item->row();
  if (row < 0) return;
  SelectedUser = FromQString(sgUsers->item(row, 0)->text());
  const std::string fullName = Trim(FromQString(sgUsers->item(row, 1)->text()));
  // A full name that is empty or only blanks is replaced by the user name.
  SelectedFullName = fullName.empty() ? SelectedUser : fullName;
}

void TdlgSelectAltDefaults::showEvent(QShowEvent* event) {
  TModalForm::showEvent(event);
  // The second column takes the width the first leaves, less 32, but at least 20: a viewport of
  // 340 with a first column of 100 gives 208. This waits for the show event because the viewport
  // has its real width only then.
  sgUsers->setColumnWidth(1, std::max(20, sgUsers->viewport()->width() - sgUsers->columnWidth(0) - 32));
}

}  // namespace rv
