// The address controls of a sheet: TrvcAddressGrid shows one company and
// one of its contacts as captions and values and stores only their two IDs
// in two GUID links; TrvcEnterpriseAddressGrid is that grid with the
// standard fields; TrvcEnterpriseAddressLabel shows the company as one
// line.  The selection pop-up (TRVAddressDialogModel) and the address
// editor's rules (TRVEditAddressModel) are modelled here without their
// forms; the views in sheets_widgets show them.
//
// The control never writes its links: it asks the sheet (OnChangeData) to
// store a new ID, and the link's notification refreshes the rows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/Addresses.h"
#include "core/data/RVConstants.h"
#include "sheets/controls/RVControlBase.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVPopupMenu.h"

namespace rv {

const TEnumInfo& CompanyTypeEnumInfo();

// The GUID text of no address, shown as empty.
inline constexpr const char* kNullGUIDText = "{00000000-0000-0000-0000-000000000000}";

// Text through an edit mask of the class library's form ("999999999999-9;0; "):
// mask characters 9 0 # L l A a C c & take the next character of the
// value, "\" makes the next character a literal, any other character is a
// literal put in; what the mask does not take is appended.
std::string FormatWithEditMask(const std::string& value, const std::string& mask);

// Text for Qt rich text, with & < > " ' escaped.
std::string EscapeHtml(const std::string& text);

using TAddressPtr = std::shared_ptr<TRVAddressInfo>;
using TAddressListPtr = std::shared_ptr<TRVAddressList>;

class TrvcAddressGrid : public TRvcControl, public IRvcControlInterface {
public:
  using TRvcOnChangeData = std::function<void(TrvcAddressGrid* sender, const std::string& dataName, int position,
                                              const std::string& data)>;
  using TAddressEvent = std::function<void(TrvcAddressGrid* sender, const TRVAddressInfo& address)>;
  // The handler may give a new record (the null ID) the ID it was stored under.
  using TAddressEditEvent = std::function<void(TrvcAddressGrid* sender, TRVAddressInfo& address)>;

  TrvcAddressGrid();

  // --- published --------------------------------------------------------
  TRVCompanyType CompanyType = ctVendorLC;
  int LabelWidth = 100;
  TRVLink& CompanyLink() { return companyLink_; }
  TRVLink& ContactLink() { return contactLink_; }
  const TRVLink& CompanyLink() const { return companyLink_; }
  const TRVLink& ContactLink() const { return contactLink_; }
  int RowHeight = 0;
  bool FixedData() const { return fixedData_; }
  void SetFixedData(bool on);

  // --- fields and rows ----------------------------------------------------
  TRVAddressFieldList CompanyFields;
  TRVAddressFieldList ContactFields;
  int GetRowCount() const { return CompanyFields.Count() + ContactFields.Count(); }
  int ContactRow() const { return ContactFields.Count() > 0 ? CompanyFields.Count() : -1; }
  bool IsCompanyRow(int row) const { return row >= 0 && row < CompanyFields.Count(); }
  // Column 0 the caption, 1 the value; empty past the end.
  std::string GetCellText(int column, int row) const;
  void SetCellText(int column, int row, const std::string& text);
  void LoadFieldLabels();
  std::string GetRowFieldName(int row) const;
  std::string GetRowEditMask(int row) const;
  // The trimmed, non-empty values through their masks, joined by ", ".
  std::string GetAddressLine() const;
  // Window creation: no fields disables the control.
  void CreateWindow();
  bool Enabled = true;

  // --- address lists (the sheet's) -----------------------------------------
  void SetAddressLists(TAddressListPtr companies, TAddressListPtr contacts);
  const TAddressListPtr& CompanyList() const { return companies_; }
  const TAddressListPtr& ContactList() const { return contacts_; }
  void ClearAddressLists();
  // Asks the sheet for its lists (OnNeedAddressLists); without the event the
  // lists stay as they are.
  void FetchLists();
  bool IsValidCompany(const TGUID& id);
  bool IsValidCompanyText(const std::string& text);
  bool RowShowsDefault(int row) const;

  void SetCompanyAddress(const TGUID& id, bool force);
  void SetContactAddress(const TGUID& id, bool force);

  // --- the pop-up's answers -------------------------------------------------
  void AddressChosen(const TRVAddressInfo& address);
  void AddressEdited(TRVAddressInfo& address);
  void AddressDeleted(const TRVAddressInfo& address);
  // Whether a left click on the row opens the pop-up (the value column of
  // the company row or the contact row, neither FixedData nor ReadOnly,
  // and for the contact row a valid company).
  bool RowOpensPopup(int row);

  // --- the context menu ------------------------------------------------------
  // Builds the field menu for the row's link (the company link with index 0
  // on company rows, the contact link with index 1 on the others) and adds
  // the copy items: the row's value, its block, the full address.
  void BuildPopupMenu(int row);
  TRVPopupMenu& PopupMenu() { return popupMenu_; }
  int MenuRow() const { return menuRow_; }
  // The text a copy item of the last menu copies; empty for other commands.
  std::string CopyText(TRVPopupCommand command) const;

  // --- painting as numbers --------------------------------------------------
  TColor ValueCellColor(int row) const;
  // Caption + ":", or empty for an empty caption.
  std::string CaptionCellText(int row) const;
  std::string ValueCellText(int row) const;

  // --- state and events -------------------------------------------------------
  bool Locked() const { return locked_; }
  void SetReadOnly(bool readOnly);
  std::function<void(TrvcAddressGrid*, TAddressListPtr& companies, TAddressListPtr& contacts)> OnNeedAddressLists;
  std::function<void(TrvcAddressGrid*)> OnLockedClick;
  TRvcOnChangeData OnChangeData, OnChangeDefault;
  std::function<void(TRVLink*, const std::string& value, const std::string& text)> OnApplyDefault;
  TAddressEditEvent OnAddressEdited;
  TAddressEvent OnAddressDeleted;
  std::function<void(TrvcAddressGrid*, const TRVAddressInfo& address, bool& handled)> OnAddressChosen;
  std::function<void(TrvcAddressGrid*)> OnRepaint;

  // --- IRvcControlInterface ----------------------------------------------
  void FormatData(const std::string& value, int kind, std::string& text, int index) override;
  void GetCurrentData(int index, std::string& data) override;
  void ChangeData(TRVLink* link, const std::string& value) override;
  void ChangeDefault(TRVLink* link, const std::string& value) override;
  void ChangeMasterData(TRVLink* link, const std::string& value, const std::string& text) override;
  bool GetReadOnly() override { return ReadOnly; }
  TRVLink* GetLink(int column, int row) override;
  void CommitEdit() override {}
  void SetLocked(bool locked) override;
  bool GetLocked() override { return locked_; }
  void Repaint() override;
  TRvcControlTraits GetControlTraits() const override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

protected:
  void CompanyLinkChanged(const std::string& value);
  void ContactLinkChanged(const std::string& value);

private:
  std::string BlockText(int from, int to) const;
  void FireChange(const TRVLink& link, const std::string& value);
  void EmptyRows(int from, int to);
  void FillRows(int from, const TRVAddressInfo& address, int count);
  TAddressPtr FindIn(const TAddressListPtr& list, const TGUID& id) const;

  TRVLink companyLink_;
  TRVLink contactLink_;
  bool fixedData_ = false;
  bool locked_ = false;
  std::vector<std::string> captions_, values_;
  TAddressListPtr companies_, contacts_;
  TRVPopupMenu popupMenu_;
  int menuRow_ = -1;
};

class TrvcEnterpriseAddressGrid : public TrvcAddressGrid {
public:
  TrvcEnterpriseAddressGrid();
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TrvcEnterpriseAddressLabel : public TrvcEnterpriseAddressGrid {
public:
  TColor BackgroundColor() const { return Locked() ? 0x00ECECEC : clCream; }
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

// The selection pop-up's list: the blank entry first, then the active
// addresses that fit the filter, by display name.
class TRVAddressDialogModel {
public:
  void ShowFor(const TRVAddressList& list, bool allowEdit, TRVAddressKind kind, const TGUID& parentID,
               const TGUID& currentID);
  const std::vector<TAddressPtr>& Entries() const { return entries_; }
  int Selected = -1;
  std::string AddButtonCaption;
  bool AllowEdit = false;
  // The hover card's rich text of an entry; empty for the blank entry.
  std::string HoverCardText(int index) const;
  // The pop-up menu's captions of the selection, and whether Edit and
  // Delete show.
  std::string UseCaption() const;
  std::string EditCaption() const;
  std::string DeleteCaption() const;
  bool EditVisible() const { return Selected > 0 && AllowEdit; }
  std::string DeleteQuestion() const;
  // Removes the entry of that ID (after a confirmed delete).
  void Remove(const TGUID& id);
  // After an edit: the pop-up's own copy of that ID becomes the record.
  void Update(const TRVAddressInfo& edited);
  // After an addition: a copy of the new record joins the list.
  void Add(const TRVAddressInfo& added);
  const TAddressPtr& Blank() const { return blank_; }
  void Close() { entries_.clear(), own_.clear(), Selected = -1; }

private:
  void Fill();
  TAddressPtr blank_;
  std::vector<TAddressPtr> own_, entries_;
  TGUID filter_;
};

// The address editor's rules.
class TRVEditAddressModel {
public:
  struct TEdit {
    std::string Label;
    std::string Text;
    int MaxLength = 0;
    int Width = 0;
    bool Required = false;
    bool IsGLN = false;
  };
  void ShowFor(const TRVAddressInfo& address, const std::string& verb);
  std::string Caption;
  std::vector<TEdit> Edits;
  const TRVAddressInfo& Address() const { return address_; }
  // Red: a required edit left empty.
  bool IsRed(int index) const;
  // The GLN check: empty passes; 12 or 13 digits ("-" ignored) get their
  // check digit and pass when nothing changed; message tells why not.
  static bool CheckGLN(const std::string& text, std::string& corrected, std::string& message);
  static bool IsGLNKey(char key);
  // OK: false with the message while a box is red or a GLN fails; else
  // the edits go into the record.
  bool Accept(std::string& message);

private:
  TRVAddressInfo address_;
};

}  // namespace rv
