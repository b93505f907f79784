/*
 * Adapts three dialogs (calendar, category list, check list) to the pop-up interface of the
 * drop-down edits. Prepare fills the dialog from the model and returns the widget to show.
 * Calendar and category choices reach the model at once through the dialog's callbacks, while
 * check marks stay in the dialog until ReadBack copies them. Each dialog is a child of the edit's
 * widget, which therefore deletes it.
 */
#include "sheets/sheets_widgets/DropDownPopups.h"

#include <QDate>
#include <QListWidget>

#include "core/widgets/CalendarDlg.h"
#include "core/widgets/CategoryDlg.h"
#include "core/widgets/MultiSelectDlg.h"
#include "sheets/controls/RVCalendarEdits.h"
#include "sheets/controls/RVCategoryEdit.h"
#include "sheets/controls/RVMultiSelectEdit.h"
#include "sheets/sheets_widgets/ModelErrors.h"

namespace rv {

namespace {

class TCalendarPopup : public IEditPopup {
public:
  TCalendarPopup(TRvcCalendarEditBase& model, QWidget& edit) : model_(model), dialog_(new TDlgCalendar(&edit)) {
    dialog_->setObjectName(QStringLiteral("CalendarPopup"));
    dialog_->OnDateSelected = [this](TDlgCalendar*, TDateTime date) {
      RunShowingErrors(model_.Environment(), [&] { model_.CalendarDateSelected(date); });
    };
  }

  QWidget* Prepare(const TRvcPopupRequest& request) override {
    // A date of zero or less counts as none yet, so KeepLast falls back to today then; on later
    // openings it leaves the dialog's date alone.
    switch (request.CalendarStart) {
      case TRvcCalendarStart::Value: dialog_->SetDate(request.CalendarDate); break;
      case TRvcCalendarStart::Today: dialog_->SetDate(QDateToDateTime(QDate::currentDate())); break;
      case TRvcCalendarStart::KeepLast:
        // The first opening has nothing to keep.
        if (dialog_->Date() <= 0) dialog_->SetDate(QDateToDateTime(QDate::currentDate()));
        break;
    }
    dialog_->adjustSize();
    return dialog_;
  }

private:
  TRvcCalendarEditBase& model_;
  TDlgCalendar* dialog_;
};

class TCategoryPopup : public IEditPopup {
public:
  TCategoryPopup(TrvcCategoryEdit& model, QWidget& edit, TDialogPrompts* prompts)
      : model_(model), dialog_(new TdlgCategory(&edit)) {
    dialog_->setObjectName(QStringLiteral("CategoryPopup"));
    // Without prompts given, the dialog keeps those it already has.
    if (prompts != nullptr) dialog_->SetPrompts(prompts);
    dialog_->OnUse = [this](TdlgCategory*, const TRVCategory& category) {
      Run([&] { model_.UseCategory(category.ID); });
    };
    // The dialog reads the new category's ID from id, which becomes the zero GUID when the stored
    // value does not parse.
    dialog_->OnAdd = [this](TdlgCategory*, const std::string& name, TGUID& id) {
      Run([&] { model_.AddCategory(name); });
      // The model chose the new category: its ID is the stored value.
      if (!TryStringToGUID(model_.RVLink().GetDataString(), id)) id = TGUID{};
    };
    dialog_->OnRename = [this](TdlgCategory*, const TGUID& id, const std::string& name) {
      Run([&] { model_.RenameCategory(id, name); });
    };
    dialog_->OnDelete = [this](TdlgCategory*, const TGUID& id) { Run([&] { model_.DeleteCategory(id); }); };
  }

  // Returning nullptr means there is nothing to show. Show dereferences the same list, so it may
  // follow only a Prepare that returned the dialog.
  QWidget* Prepare(const TRvcPopupRequest&) override {
    // The model filled its list just before asking (NeedCategories).
    return model_.Categories() != nullptr ? dialog_ : nullptr;
  }

  void Show(QWidget&) override { dialog_->ShowFor(*model_.Categories(), model_.Text()); }

private:
  void Run(const std::function<void()>& operation) { RunShowingErrors(model_.Environment(), operation); }

  TrvcCategoryEdit& model_;
  TdlgCategory* dialog_;
};

class TCheckListPopup : public IEditPopup {
public:
  TCheckListPopup(TRvcMultiSelectEdit& model, QWidget& edit) : model_(model), dialog_(new TRVMultiSelectDlg(&edit)) {
    dialog_->setObjectName(QStringLiteral("CheckListPopup"));
    // OnCloseRequested is looked up when the signal arrives, so it can be set after construction.
    QObject::connect(dialog_, &TRVMultiSelectDlg::CancelModeRequested, dialog_, [this] {
      if (OnCloseRequested) OnCloseRequested();
    });
  }

  // Rebuilds the rows from the model on every opening, so marks that were never read back are
  // dropped. Setting the states by index relies on one row per caption, in the list's order.
  QWidget* Prepare(const TRvcPopupRequest&) override {
    const TRvcCheckList& list = model_.CheckList();
    std::vector<std::string> captions;
    for (const TRvcCheckList::Item& item : list.Items()) captions.push_back(item.Caption);
    dialog_->LoadItems(captions, false, list.MaxRows());
    QListWidget* checks = dialog_->Checks();
    for (int i = 0; i < checks->count(); ++i)
      checks->item(i)->setCheckState(list.Items()[static_cast<std::size_t>(i)].Checked ? Qt::Checked : Qt::Unchecked);
    // An empty list has no current row, hence -1.
    checks->setCurrentRow(checks->count() > 0 ? 0 : -1);
    return dialog_;
  }

  void Show(QWidget& window) override {
    window.show();
    dialog_->Checks()->setFocus(Qt::PopupFocusReason);
  }

  // Stops at the shorter of the two lists: with 5 rows and 3 items, just the first 3 are written.
  void ReadBack() override {
    std::vector<TRvcCheckList::Item>& items = model_.CheckList().Items();
    const QListWidget* checks = dialog_->Checks();
    for (int i = 0; i < checks->count() && i < static_cast<int>(items.size()); ++i)
      items[static_cast<std::size_t>(i)].Checked = checks->item(i)->checkState() == Qt::Checked;
  }

private:
  TRvcMultiSelectEdit& model_;
  TRVMultiSelectDlg* dialog_;
};

}  // namespace

std::unique_ptr<IEditPopup> MakeCalendarPopup(TRvcCalendarEditBase& model, QWidget& edit) {
  return std::make_unique<TCalendarPopup>(model, edit);
}

std::unique_ptr<IEditPopup> MakeCategoryPopup(TrvcCategoryEdit& model, QWidget& edit, TDialogPrompts* prompts) {
  return std::make_unique<TCategoryPopup>(model, edit, prompts);
}

std::unique_ptr<IEditPopup> MakeCheckListPopup(TRvcMultiSelectEdit& model, QWidget& edit) {
  return std::make_unique<TCheckListPopup>(model, edit);
}

}  // namespace rv
