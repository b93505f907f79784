// The drop-downs of the calendar, category and multi-select edits: the
// shared drop-down windows, filled from the edit's model and answering
// through the model's operations.  The pop-up host shows them.
#pragma once

#include <memory>

#include "sheets/sheets_widgets/PopupHost.h"

namespace rv {

class TRvcCalendarEditBase;
class TrvcCategoryEdit;
class TRvcMultiSelectEdit;

// The calendar: a day chosen is the model's CalendarDateSelected.  It
// starts on the request's date, today, or the date it showed last.
std::unique_ptr<IEditPopup> MakeCalendarPopup(TRvcCalendarEditBase& model, QWidget& edit);

// The category list of the model's NeedCategories(), the current name
// selected; use, add, rename and delete are the model's requests.
std::unique_ptr<IEditPopup> MakeCategoryPopup(TrvcCategoryEdit& model, QWidget& edit, TDialogPrompts* prompts);

// The check list, filled from the model's TRvcCheckList and read back into
// it; Enter and Escape close it.
std::unique_ptr<IEditPopup> MakeCheckListPopup(TRvcMultiSelectEdit& model, QWidget& edit);

}  // namespace rv
