// TrvcCategoryEdit: holds the ID of a product category (GUID text) and
// shows the category's name.  A click or a key asks the view for the
// category pop-up, whose requests (use, add, rename, delete) come back to
// the edit and go on to the sheet.  The category list is the sheet's; the
// edit only refers to it.
#pragma once

#include <functional>
#include <string>

#include "core/data/Categories.h"
#include "sheets/controls/RVControls.h"

namespace rv {

class TrvcCategoryEdit : public TRvcEdit {
public:
  TrvcCategoryEdit();

  // Set by the sheet.
  std::function<void(TrvcCategoryEdit* sender, TRVCategoryList*& list)> OnNeedCategories;
  std::function<void(TrvcCategoryEdit* sender, const std::string& name, TGUID& id)> OnAddCategory;
  std::function<void(TrvcCategoryEdit* sender, const TGUID& id, const std::string& name)> OnRenameCategory;
  std::function<void(TrvcCategoryEdit* sender, const TGUID& id)> OnDeleteCategory;

  // Fills the list through OnNeedCategories; false when no one supplies it.
  bool NeedCategories() const;
  TRVCategoryList* Categories() const { return categories_; }

  // The user's choice: an empty text is the null GUID.
  void ChooseCategory(const std::string& idText);
  // Asks the view for the pop-up at that point of the edit (or the screen).
  void ShowCategories(int x, int y, bool screenPoint = false);
  // The pop-up's requests.
  void UseCategory(const TGUID& id) { ChooseCategory(GUIDToString(id)); }
  void AddCategory(const std::string& name);
  void RenameCategory(const TGUID& id, const std::string& name);
  void DeleteCategory(const TGUID& id);

  using TRvcEdit::FormatText;
  // A stored value that is no GUID shows '' (and is traced).
  void FormatText(const std::string& data, std::string& text) const override;
  void FormatData(const std::string& value, int kind, std::string& text, int index) override;
  using TRvcEdit::FormatData;
  void GetCurrentData(int index, std::string& data) override;
  void CompareStateChanged(TRVLink* link, std::uint8_t state) override;
  TKeyPressResult KeyPress(char ch) override;
  void Click(int screenX, int screenY) override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

protected:
  bool IsFlaggedValue(const std::string& value) const override;

private:
  // The name of the category with that ID text; '' when absent, inactive
  // (unless wanted) or when the text is no GUID.
  std::string CategoryName(const std::string& idText, bool activeOnly) const;
  void OpenOrTellLocked(int x, int y, bool screenPoint);

  mutable TRVCategoryList* categories_ = nullptr;
};

}  // namespace rv
