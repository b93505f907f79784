/*
 * Shows a company and one of its contacts as rows of text, driven by two GUID links, and models
 * the pop-up and editor that pick and change addresses. A choice goes out through OnChangeData;
 * when a link's data changes, its notification looks the ID up in the shared address lists and
 * refills the rows. Company rows come first and contact rows follow, so row numbers depend on
 * CompanyFields.Count(). The lists must be fetched before a lookup, because the lookups themselves
 * use whatever list is held.
 */
#include "sheets/controls/RVAddressControls.h"

#include <algorithm>

#include "core/base/CheckDigits.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr TColor kGrey = 0x00ECECEC;
constexpr TColor kDefaultRowColor = 0x00FFDAB6;

// Text that is no GUID counts as the null GUID.
TGUID GUIDOf(const std::string& text) {
  TGUID id;
  // A failed parse returns a fresh null GUID, so the result does not depend on what the attempt
  // left in id.
  if (!TryStringToGUID(Trim(text), id)) return TGUID{};
  return id;
}

bool IsMaskInputChar(char c) {
  return c == '9' || c == '0' || c == '#' || c == 'L' || c == 'l' || c == 'A' || c == 'a' || c == 'C' || c == 'c' ||
         c == '&';
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const TEnumInfo& CompanyTypeEnumInfo() {
  static const TEnumInfo info{"TRVCompanyType",
                              std::vector<std::string>(CompanyTypeNames.begin(), CompanyTypeNames.end())};
  return info;
}

// Only the part before the first ";" is the pattern. With "999999999999-9;0; " the value
// "1234567890128" becomes "123456789012-8". The loop ends as soon as the value is used up, so a
// short value such as "12345" gets no trailing literals.
std::string FormatWithEditMask(const std::string& value, const std::string& mask) {
  const std::string pattern = mask.substr(0, mask.find(';'));
  std::string out;
  std::size_t v = 0;
  for (std::size_t i = 0; i < pattern.size() && v < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and falls through to be put in as itself.
    if (pattern[i] == '\\' && i + 1 < pattern.size()) out += pattern[++i];
    else if (IsMaskInputChar(pattern[i])) out += value[v++];
    else out += pattern[i];
  }
  return out + value.substr(v);
}

// Reads the source and writes to a separate string, so the ampersand of an entity just put in is
// not escaped again.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// --- the grid ------------------------------------------------------------------

TrvcAddressGrid::TrvcAddressGrid() : companyLink_(this), contactLink_(this) {
  for (TRVLink* link : {&companyLink_, &contactLink_}) {
    link->SetDataType(dtGUID);
    link->SetDataSize(16);
  }
  // The links are members and hold handlers that capture this. These handlers are the path by
  // which a stored ID reaches the rows.
  companyLink_.OnDataChange = [this](TRVLink*, const std::string& v) { CompanyLinkChanged(v); };
  contactLink_.OnDataChange = [this](TRVLink*, const std::string& v) { ContactLinkChanged(v); };
  Font.Name = "Arial";
  Font.SetSize(10);
}

void TrvcAddressGrid::SetFixedData(bool on) {
  fixedData_ = on;
  Repaint();
}

// Any column but 0 reads the values. The vectors grow only when a cell is set, so a row the fields
// define may have no cell yet and reads as empty.
std::string TrvcAddressGrid::GetCellText(int column, int row) const {
  const std::vector<std::string>& cells = column == 0 ? captions_ : values_;
  return row >= 0 && row < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(row)] : std::string();
}

void TrvcAddressGrid::SetCellText(int column, int row, const std::string& text) {
  if (row < 0) return;
  std::vector<std::string>& cells = column == 0 ? captions_ : values_;
  // Writing row 4 of an empty column makes five cells, with rows 0 to 3 empty. Negative rows were
  // turned away above, before the cast to size_t.
  if (static_cast<int>(cells.size()) <= row) cells.resize(static_cast<std::size_t>(row) + 1);
  cells[static_cast<std::size_t>(row)] = text;
}

// Contact captions go below the company captions. The row height is a whole number: 13 rows in a
// height of 200 get 15 each and leave 5 over. The row count is tested first to avoid dividing by
// zero.
void TrvcAddressGrid::LoadFieldLabels() {
  for (int i = 0; i < CompanyFields.Count(); ++i) SetCellText(0, i, CompanyFields.GetCaption(i));
  for (int i = 0; i < ContactFields.Count(); ++i) SetCellText(0, CompanyFields.Count() + i, ContactFields.GetCaption(i));
  if (GetRowCount() > 0) RowHeight = Height / GetRowCount();
}

// Rows past the company fields are counted from the first contact field: with nine company fields,
// row 10 is contact field 1. A negative row, or one past the end, gives an empty name.
std::string TrvcAddressGrid::GetRowFieldName(int row) const {
  if (IsCompanyRow(row)) return CompanyFields.GetFieldName(row);
  const int r = row - CompanyFields.Count();
  return r >= 0 && r < ContactFields.Count() ? ContactFields.GetFieldName(r) : std::string();
}

// Uses the same row mapping as GetRowFieldName, so the two must change together.
std::string TrvcAddressGrid::GetRowEditMask(int row) const {
  if (IsCompanyRow(row)) return CompanyFields.GetEditMask(row);
  const int r = row - CompanyFields.Count();
  return r >= 0 && r < ContactFields.Count() ? ContactFields.GetEditMask(r) : std::string();
}

std::string TrvcAddressGrid::ValueCellText(int row) const {
  const std::string value = GetCellText(1, row);
  const std::string mask = GetRowEditMask(row);
  // A value of blanks alone bypasses the mask, which would otherwise treat the blanks as
  // characters to place and could add literals.
  return mask.empty() || Trim(value).empty() ? value : FormatWithEditMask(value, mask);
}

std::string TrvcAddressGrid::CaptionCellText(int row) const {
  const std::string caption = GetCellText(0, row);
  return caption.empty() ? caption : caption + ":";
}

std::string TrvcAddressGrid::GetAddressLine() const {
  std::string line;
  for (int row = 0; row < GetRowCount(); ++row) {
    const std::string value = Trim(GetCellText(1, row));
    if (value.empty()) continue;
    const std::string mask = GetRowEditMask(row);
    // The separator depends on the line so far and not on the row number, so skipped rows leave no
    // stray commas, not even at the start.
    line += (line.empty() ? "" : ", ") + (mask.empty() ? value : FormatWithEditMask(value, mask));
  }
  return line;
}

// The labels are loaded only when there are rows, so the fields must be added before this call.
void TrvcAddressGrid::CreateWindow() {
  Enabled = GetRowCount() > 0;
  if (Enabled) LoadFieldLabels();
}

void TrvcAddressGrid::SetAddressLists(TAddressListPtr companies, TAddressListPtr contacts) {
  companies_ = std::move(companies);
  contacts_ = std::move(contacts);
}

// Empties the lists themselves and keeps the pointers, so every other holder of the same lists
// sees them empty too.
void TrvcAddressGrid::ClearAddressLists() {
  if (companies_) companies_->Clear();
  if (contacts_) contacts_->Clear();
}

// The handler receives the member pointers by reference and may replace them. Look records up
// again after this call.
void TrvcAddressGrid::FetchLists() {
  if (OnNeedAddressLists) OnNeedAddressLists(this, companies_, contacts_);
}

// A missing list, the null ID and an unknown ID all give a null pointer, so callers need a single
// test.
TAddressPtr TrvcAddressGrid::FindIn(const TAddressListPtr& list, const TGUID& id) const {
  if (!list || id.IsNull()) return nullptr;
  const int i = list->IndexOfID(id);
  return i < 0 ? nullptr : list->GetItem(i);
}

// Searches the list as it is, without fetching. ContactLinkChanged and RowOpensPopup call
// FetchLists first for that reason.
bool TrvcAddressGrid::IsValidCompany(const TGUID& id) {
  const TAddressPtr company = FindIn(companies_, id);
  return company && company->Active;
}

bool TrvcAddressGrid::IsValidCompanyText(const std::string& text) {
  TGUID id;
  return !Trim(text).empty() && TryStringToGUID(Trim(text), id) && IsValidCompany(id);
}

// Each row follows the link of its block, so all company rows give one answer and all other rows
// another. The comparison ignores letter case, as GUID text may come in either.
bool TrvcAddressGrid::RowShowsDefault(int row) const {
  const TRVLink& link = IsCompanyRow(row) ? companyLink_ : contactLink_;
  return SameText(link.GetDataString(), link.DefaultString());
}

// Sends the link's own name and position, by which the receiver can tell which of the two IDs is
// meant. The link itself is not written here.
void TrvcAddressGrid::FireChange(const TRVLink& link, const std::string& value) {
  if (OnChangeData) OnChangeData(this, link.DataName(), link.DataPosition(), value);
}

// The range is half open: the row numbered "to" is left alone.
void TrvcAddressGrid::EmptyRows(int from, int to) {
  for (int row = from; row < to; ++row) SetCellText(1, row, "");
}

// Field 0 of a record is the display name, which has no row in the grid, so row from + r takes
// field r + 1.
void TrvcAddressGrid::FillRows(int from, const TRVAddressInfo& address, int count) {
  for (int r = 0; r < count; ++r) SetCellText(1, from + r, address.GetFieldValue(r + 1));
}

// The null ID empties every row, contact rows included, since a contact means nothing without its
// company. An unknown ID empties them without firing the event, while a known but inactive company
// fires it and then shows nothing. With no company list at all the rows keep their text.
void TrvcAddressGrid::CompanyLinkChanged(const std::string& value) {
  const TGUID id = GUIDOf(value);
  if (id.IsNull()) {
    EmptyRows(0, GetRowCount());
    FireChange(companyLink_, value);
  } else {
    FetchLists();
    if (companies_) {
      const TAddressPtr company = FindIn(companies_, id);
      if (!company) {
        EmptyRows(0, GetRowCount());
        return;
      }
      FireChange(companyLink_, value);
      // Fills the company rows only; the contact rows wait for the contact link's own
      // notification.
      if (company->Active) FillRows(0, *company, CompanyFields.Count());
      else EmptyRows(0, GetRowCount());
    }
  }
  Repaint();
}

// Touches the rows from the first contact row on, so the company above stays as it is whatever
// happens to the contact.
void TrvcAddressGrid::ContactLinkChanged(const std::string& value) {
  const int first = CompanyFields.Count();
  const TGUID id = GUIDOf(value);
  if (id.IsNull()) {
    EmptyRows(first, GetRowCount());
    FireChange(contactLink_, value);
  } else {
    // One fetch serves two lookups: the contact here and its company in IsValidCompany below.
    FetchLists();
    if (contacts_) {
      const TAddressPtr contact = FindIn(contacts_, id);
      if (!contact) {
        EmptyRows(first, GetRowCount());
      } else {
        FireChange(contactLink_, value);
        // An inactive contact, or one whose company is inactive or
        // unknown, shows nothing.
        if (contact->Active && IsValidCompany(contact->TypeOrCompanyID))
          FillRows(first, *contact, ContactFields.Count());
        else
          EmptyRows(first, GetRowCount());
      }
    }
  }
  Repaint();
}

// Does nothing without OnChangeData. Force sends the ID even when the link already holds it. The
// contact follows the company: a null company clears it, and otherwise the entry found by
// IndexOfActiveByParentID is taken, or the null ID if there is none. Without OnNeedAddressLists a
// non-null company leaves the contact unchanged.
void TrvcAddressGrid::SetCompanyAddress(const TGUID& id, bool force) {
  const std::string text = GUIDToString(id);
  if (!OnChangeData || (text == companyLink_.GetDataString() && !force)) return;
  // The company goes out before its contact, so the contact that follows is requested under the
  // new company.
  FireChange(companyLink_, text);
  if (id.IsNull()) {
    SetContactAddress(TGUID{}, false);
  } else if (OnNeedAddressLists) {
    FetchLists();
    const int i = contacts_ ? contacts_->IndexOfActiveByParentID(id) : -1;
    SetContactAddress(i >= 0 ? contacts_->GetItem(i)->ID : TGUID{}, false);
  }
}

// Asking again for the ID already held sends nothing unless forced, which spares the receiver a
// repeated change.
void TrvcAddressGrid::SetContactAddress(const TGUID& id, bool force) {
  const std::string text = GUIDToString(id);
  if (!OnChangeData || (text == contactLink_.GetDataString() && !force)) return;
  FireChange(contactLink_, text);
}

// A handler that sets handled replaces the default step completely; otherwise the kind of the
// address decides which link is asked to change.
void TrvcAddressGrid::AddressChosen(const TRVAddressInfo& address) {
  bool handled = false;
  if (OnAddressChosen) OnAddressChosen(this, address, handled);
  if (!handled) {
    if (address.Kind == akCompany) SetCompanyAddress(address.ID, false);
    else SetContactAddress(address.ID, false);
  }
  Repaint();
}

void TrvcAddressGrid::AddressEdited(TRVAddressInfo& address) {
  // The handler runs first because it may give a new record its ID, and the comparison below needs
  // the final one.
  if (OnAddressEdited) OnAddressEdited(this, address);
  TRVLink& link = address.Kind == akCompany ? companyLink_ : contactLink_;
  if (GUIDOf(link.GetDataString()) == address.ID) {
    // The link still holds the same ID, so the handler is called directly to refill the rows with
    // the edited text.
    if (address.Kind == akCompany) CompanyLinkChanged(link.GetDataString());
    else ContactLinkChanged(link.GetDataString());
  }
  Repaint();
}

void TrvcAddressGrid::AddressDeleted(const TRVAddressInfo& address) {
  if (OnAddressDeleted) OnAddressDeleted(this, address);
  TRVLink& link = address.Kind == akCompany ? companyLink_ : contactLink_;
  if (GUIDOf(link.GetDataString()) == address.ID) {
    // The null text goes straight to the change handler, which empties the rows and asks through
    // OnChangeData for the null ID to be stored. A deleted company therefore clears the contact
    // rows as well.
    if (address.Kind == akCompany) CompanyLinkChanged(kNullGUIDText);
    else ContactLinkChanged(kNullGUIDText);
  }
  FetchLists();
  Repaint();
}

// The company row needs no lookup, so lists are fetched only for the contact row, where an unknown
// or inactive company means there is no contact to choose from.
bool TrvcAddressGrid::RowOpensPopup(int row) {
  if (FixedData() || ReadOnly || locked_) return false;
  if (row == 0 && CompanyFields.Count() > 0) return true;
  if (row != ContactRow()) return false;
  FetchLists();
  return IsValidCompanyText(companyLink_.GetDataString());
}

// --- the context menu -------------------------------------------------------------

void TrvcAddressGrid::BuildPopupMenu(int row) {
  // Kept for CopyText, which runs later when a copy item is picked and is not told the row.
  menuRow_ = row;
  const bool company = IsCompanyRow(row);
  // The field menu is built first; the copy items are then appended to it.
  popupMenu_.BuildFor(this, company ? &companyLink_ : &contactLink_, company ? 0 : 1);
  auto add = [this](const char* name, std::string caption, TRVPopupCommand command) {
    TRVPopupMenuItem item;
    item.Name = name;
    item.Caption = std::move(caption);
    item.Command = command;
    popupMenu_.AppendItem(std::move(item));
  };
  add("pupCopyLine", "Copy \"" + GetCellText(1, row) + "\"", TRVPopupCommand::AddressCopyLine);
  if (company) add("pupCopyCompany", "Copy Company", TRVPopupCommand::AddressCopyBlock);
  else add("pupCopyContact", "Copy Contact", TRVPopupCommand::AddressCopyBlock);
  add("pupCopyAddress", "Copy Full Address", TRVPopupCommand::AddressCopyAll);
}

// Joins the values as stored, without their edit masks, unlike GetAddressLine. Values "A", "" and
// "B" give two lines, and the final Trim takes off the last line break.
std::string TrvcAddressGrid::BlockText(int from, int to) const {
  std::string text;
  for (int row = from; row < to; ++row) {
    const std::string value = Trim(GetCellText(1, row));
    if (!value.empty()) text += value + "\r\n";
  }
  return Trim(text);
}

std::string TrvcAddressGrid::CopyText(TRVPopupCommand command) const {
  switch (command) {
    case TRVPopupCommand::AddressCopyLine: return GetCellText(1, menuRow_);
    case TRVPopupCommand::AddressCopyBlock:
      return IsCompanyRow(menuRow_) ? BlockText(0, CompanyFields.Count()) : BlockText(CompanyFields.Count(), GetRowCount());
    case TRVPopupCommand::AddressCopyAll: return BlockText(0, GetRowCount());
    default: return {};
  }
}

// The order matters: a locked or fixed grid is grey whatever its data. Next come the two rows that
// can open the pop-up, and last the plain rows, which stand out only while they show the default.
TColor TrvcAddressGrid::ValueCellColor(int row) const {
  if (locked_ || fixedData_) return kGrey;
  if (row == 0 || row == ContactRow()) return RowShowsDefault(row) ? kDefaultRowColor : clCream;
  return RowShowsDefault(row) ? clSkyBlue : kGrey;
}

void TrvcAddressGrid::SetReadOnly(bool readOnly) {
  if (readOnly == ReadOnly) return;
  ReadOnly = readOnly;
  Repaint();
}

// --- IRvcControlInterface -----------------------------------------------------------

void TrvcAddressGrid::FormatData(const std::string& value, int kind, std::string& text, int) {
  const std::string v = Trim(value);
  // For every other kind the trimmed text goes back unchanged, GUID or not.
  if (kind != fkMenuChoice && kind != fkDefault) {
    text = v;
    return;
  }
  text.clear();
  if (v.empty()) return;
  FetchLists();
  const TGUID id = GUIDOf(v);
  // Both kinds of ID arrive here, so the companies are tried first and then the contacts. An ID
  // found in neither list leaves the text empty.
  if (const TAddressPtr company = FindIn(companies_, id)) {
    text = company->GetName();
  } else if (const TAddressPtr contact = FindIn(contacts_, id)) {
    // A contact is named only if it belongs to the company now in the company link.
    if (contact->TypeOrCompanyID == GUIDOf(companyLink_.GetDataString())) text = contact->GetName();
  }
}

void TrvcAddressGrid::GetCurrentData(int index, std::string& data) {
  data = (index == 0 ? companyLink_ : contactLink_).GetDataString();
  // The null GUID is reported as empty, so callers see one form of "no address".
  if (data == kNullGUIDText) data.clear();
}

// Puts defaults back and ignores the value passed in. Resetting the company resets the contact
// too, since the old contact may belong to another company; resetting the contact leaves the
// company alone.
void TrvcAddressGrid::ChangeData(TRVLink* link, const std::string&) {
  if (OnChangeData) {
    if (link == &companyLink_) FireChange(companyLink_, companyLink_.DefaultString());
    FireChange(contactLink_, contactLink_.DefaultString());
  }
  Repaint();
}

// The value serves as a switch: empty clears both defaults, anything else makes the data now in
// the links the defaults. Company and contact are handled together so that the default pair stays
// matched.
void TrvcAddressGrid::ChangeDefault(TRVLink*, const std::string& value) {
  if (OnChangeDefault) {
    const bool keep = !value.empty();
    OnChangeDefault(this, companyLink_.DataName(), companyLink_.DataPosition(),
                    keep ? companyLink_.GetDataString() : std::string());
    OnChangeDefault(this, contactLink_.DataName(), contactLink_.DataPosition(),
                    keep ? contactLink_.GetDataString() : std::string());
  }
  Repaint();
}

void TrvcAddressGrid::ChangeMasterData(TRVLink* link, const std::string& value, const std::string& text) {
  if (OnApplyDefault) OnApplyDefault(link, value, text);
}

TRVLink* TrvcAddressGrid::GetLink(int index, int) {
  const int contactRow = ContactRow();
  // ContactRow gives -1 when there are no contact fields, and then the company link answers for
  // every index.
  return contactRow < 0 || index < contactRow ? &companyLink_ : &contactLink_;
}

void TrvcAddressGrid::SetLocked(bool locked) {
  // An unchanged state returns early and so causes no repaint.
  if (locked == locked_) return;
  locked_ = locked;
  Repaint();
}

void TrvcAddressGrid::Repaint() {
  if (OnRepaint) OnRepaint(this);
}

TRvcControlTraits TrvcAddressGrid::GetControlTraits() const {
  TRvcControlTraits t;
  t.TabStop = TabStop;
  t.TabOrder = TabOrder;
  return t;
}

// The accessors receive a const grid but must hand out pointers to change through, hence the
// const_cast. FixedData goes through its setter so that a change made as a property also repaints.
const TClassInfo& TrvcAddressGrid::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TrvcAddressGrid>("TrvcAddressGrid", &TRvcControl::StaticClassInfo())
          .Enum("CompanyType", &TrvcAddressGrid::CompanyType, CompanyTypeEnumInfo())
          .Integer("LabelWidth", &TrvcAddressGrid::LabelWidth)
          .Object("CompanyLink", "TRVLink",
                  [](const TrvcAddressGrid& g) { return const_cast<TRVLink*>(&g.companyLink_); })
          .Object("ContactLink", "TRVLink",
                  [](const TrvcAddressGrid& g) { return const_cast<TRVLink*>(&g.contactLink_); })
          .Integer("RowHeight", &TrvcAddressGrid::RowHeight)
          .Object("Font", "TFont", [](const TrvcAddressGrid& g) { return const_cast<TRvcFont*>(&g.Font); })
          .OrdinalAccess(
              "FixedData", TPropKind::pkEnum, [](const TrvcAddressGrid& g) { return g.FixedData(); },
              [](TrvcAddressGrid& g, std::int64_t v) { g.SetFixedData(v != 0); }, &BooleanEnumInfo(), 0)
          .Creatable()
          .Build();
  return info;
}

// The order of these tables is the order of the rows: nine company rows, then contacts from row 9.
// An empty caption marks a second address line, which CaptionCellText shows without a colon. The
// GLN length of 13 counts digits alone, as the mask adds the dash on display.
TrvcEnterpriseAddressGrid::TrvcEnterpriseAddressGrid() {
  struct Field {
    const char* caption;
    const char* name;
    int maxLength;
    const char* mask;
  };
  static const Field kCompany[] = {
      {"Company", "CompanyName", 120, ""},   {"Address", "CompanyAddr01", 120, ""},
      {"", "CompanyAddr02", 120, ""},        {"City", "CompanyCity", 120, ""},
      {"State", "CompanyState", 120, ""},    {"Country", "CompanyCountry", 120, ""},
      {"Postal Code\\Zip", "CompanyZip", 120, ""}, {"WebPage", "CompanyWebPage", 120, ""},
      {"GLN", "CompanyGLN", 13, "999999999999-9;0; "},
  };
  static const Field kContact[] = {
      {"Contact", "ContactName", 40, ""}, {"Telephone", "ContactPhone", 20, ""},
      {"Fax", "ContactFax", 20, ""},      {"Email", "ContactEmail", 40, ""},
  };
  for (const Field& f : kCompany) CompanyFields.AddField(f.caption, f.name, f.maxLength, "", f.mask);
  for (const Field& f : kContact) ContactFields.AddField(f.caption, f.name, f.maxLength, "", f.mask);
}

const TClassInfo& TrvcEnterpriseAddressGrid::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TrvcEnterpriseAddressGrid>("TrvcEnterpriseAddressGrid", &TrvcAddressGrid::StaticClassInfo())
          .Creatable()
          .Build();
  return info;
}

// Registered below the enterprise grid, so the label is described with the grid's properties as
// well as its own class name.
const TClassInfo& TrvcEnterpriseAddressLabel::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TrvcEnterpriseAddressLabel>("TrvcEnterpriseAddressLabel",
                                                                           &TrvcEnterpriseAddressGrid::StaticClassInfo())
                                     .Creatable()
                                     .Build();
  return info;
}

// --- the selection pop-up ------------------------------------------------------------

void TRVAddressDialogModel::ShowFor(const TRVAddressList& list, bool allowEdit, TRVAddressKind kind,
                                    const TGUID& parentID, const TGUID& currentID) {
  filter_ = parentID;
  AllowEdit = allowEdit;
  blank_ = std::make_shared<TRVAddressInfo>(TRVAddressInfo::CreateWith(TGUID{}, parentID, kind));
  blank_->SetDisplayName(kind == akCompany ? "< Blank Company >" : "< Blank Contact >");
  AddButtonCaption = kind == akCompany ? "Add New Company" : "Add New Contact";
  own_.clear();
  // Deep copies: removing or updating an entry in the pop-up leaves the caller's list untouched.
  for (int i = 0; i < list.Count(); ++i) own_.push_back(std::make_shared<TRVAddressInfo>(*list.GetItem(i)));
  // Ignores letter case, and equal names keep the order they had in the list.
  std::stable_sort(own_.begin(), own_.end(), [](const TAddressPtr& a, const TAddressPtr& b) {
    return CompareText(a->GetDisplayName(), b->GetDisplayName()) < 0;
  });
  Fill();
  // Stays -1 if the current address is not among the entries, for instance because it is inactive
  // or filtered out.
  Selected = -1;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->ID == currentID) {
      Selected = static_cast<int>(i);
      break;
    }
}

// Rebuilds the visible list with the blank entry at index 0, which EditVisible and HoverCardText
// rely on. The entries share their records with own_. A null filter lets every active address
// through.
void TRVAddressDialogModel::Fill() {
  entries_.assign(1, blank_);
  for (const TAddressPtr& a : own_)
    if (a->Active && (filter_.IsNull() || a->TypeOrCompanyID == filter_)) entries_.push_back(a);
}

std::string TRVAddressDialogModel::HoverCardText(int index) const {
  if (index <= 0 || index >= static_cast<int>(entries_.size())) return {};
  const TRVAddressInfo& a = *entries_[static_cast<std::size_t>(index)];
  // Each value is escaped before the tags are put round it, so a "<" in a name shows as text. The
  // display name and the name form the first two lines, and the loop goes on from field 2.
  std::string card = "<B>" + EscapeHtml(a.GetDisplayName()) + "</B><br>" + EscapeHtml(a.GetName()) + "<br>";
  for (int f = 2; f < a.FieldCount(); ++f) card += EscapeHtml(a.GetFieldValue(f)) + "<br>";
  return card;
}

namespace {
// With nothing selected the captions show an empty pair of quotes, so no caller has to test the
// index.
std::string Quoted(const std::vector<TAddressPtr>& entries, int selected) {
  if (selected < 0 || selected >= static_cast<int>(entries.size())) return "\"\"";
  return "\"" + entries[static_cast<std::size_t>(selected)]->GetDisplayName() + "\"";
}
}  // namespace

std::string TRVAddressDialogModel::UseCaption() const { return "Use " + Quoted(entries_, Selected); }
std::string TRVAddressDialogModel::EditCaption() const { return "Edit " + Quoted(entries_, Selected) + "..."; }
std::string TRVAddressDialogModel::DeleteCaption() const { return "Delete " + Quoted(entries_, Selected); }
std::string TRVAddressDialogModel::DeleteQuestion() const {
  return "Are you sure you want to delete " + Quoted(entries_, Selected) + " from the database?";
}

void TRVAddressDialogModel::Remove(const TGUID& id) {
  own_.erase(std::remove_if(own_.begin(), own_.end(), [&id](const TAddressPtr& a) { return a->ID == id; }),
             own_.end());
  Fill();
  // Keeps the position where possible: with four entries and the last selected, removing it moves
  // the selection from 3 to 2. The blank entry always remains, so a valid selection never drops
  // below 0, and -1 stays -1.
  Selected = std::min(Selected, static_cast<int>(entries_.size()) - 1);
}

// Writes into the record that own_ and entries_ share, so the visible entry changes without a call
// to Fill.
void TRVAddressDialogModel::Update(const TRVAddressInfo& edited) {
  for (const TAddressPtr& a : own_)
    if (a->ID == edited.ID) *a = edited;
}

// The sort belongs to ShowFor, so a new record comes last, and it appears only if it is active and
// fits the filter.
void TRVAddressDialogModel::Add(const TRVAddressInfo& added) {
  own_.push_back(std::make_shared<TRVAddressInfo>(added));
  Fill();
}

// --- the address editor --------------------------------------------------------------

void TRVEditAddressModel::ShowFor(const TRVAddressInfo& address, const std::string& verb) {
  // Works on a copy, which Accept alone changes. One edit is added per field and in field order,
  // starting with the display name as field 0; Accept depends on that match of indexes.
  address_ = address;
  Caption = verb + (address.Kind == akCompany ? " Company Information" : " Contact Information");
  Edits.clear();
  const std::string display = address.GetFieldValue(0);
  // A display name that starts with "<", such as "< Blank Company >", is a placeholder. It starts
  // out empty, so the required box is red until a name is typed.
  Edits.push_back({"Display Name", display.rfind('<', 0) == 0 ? "" : display, 40, 320, true, false});
  for (int f = 1; f < address.FieldCount(); ++f) {
    const std::string& caption = address.Fields.GetCaption(f);
    TEdit e;
    e.Label = caption.empty() ? "" : caption + ": ";
    e.Text = address.GetFieldValue(f);
    e.MaxLength = address.Fields.GetMaxLength(f);
    // Eight units per character up to 320: a GLN of 13 gets 104, while a field of 120 is cut to
    // 320.
    e.Width = std::min(8 * e.MaxLength, 320);
    e.Required = f == 1;
    // The check is tied to the caption text, so renaming that caption would switch it off.
    e.IsGLN = caption == "GLN";
    Edits.push_back(e);
  }
}

// An index out of range throws, because at() is used. Blanks count as filled in, as the text is
// not trimmed.
bool TRVEditAddressModel::IsRed(int index) const {
  const TEdit& e = Edits.at(static_cast<std::size_t>(index));
  return e.Required && e.Text.empty();
}

// Besides digits and the dash, the codes 8 and 9 let backspace and tab through, which editing and
// moving between boxes need.
bool TRVEditAddressModel::IsGLNKey(char key) { return (key >= '0' && key <= '9') || key == '-' || key == 8 || key == 9; }

bool TRVEditAddressModel::CheckGLN(const std::string& text, std::string& corrected, std::string& message) {
  std::string digits = Trim(text);
  digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
  corrected = digits;
  message.clear();
  if (digits.empty()) return true;
  if (digits.size() == 12 || digits.size() == 13) {
    // "123456789012" gets check digit 8 and returns "1234567890128" with false, because the text
    // changed. The same 13 digits pass on the next call.
    corrected = SetEAN13CheckDigit(digits);
    if (corrected == digits) return true;
    message = "The GLN has had it's check digit changed.";
    return false;
  }
  message = "GLN is incomplete.  It needs to be 13 digits long.";
  return false;
}

bool TRVEditAddressModel::Accept(std::string& message) {
  // All required boxes are tested before any GLN, so a missing name is reported first and no text
  // has been altered by then.
  for (std::size_t i = 0; i < Edits.size(); ++i)
    if (IsRed(static_cast<int>(i))) {
      message = "Red boxes must be filled in.";
      return false;
    }
  for (TEdit& e : Edits)
    if (e.IsGLN) {
      std::string corrected;
      const bool ok = CheckGLN(e.Text, corrected, message);
      // Stored even when the check fails, without its dashes, so the box holds the corrected
      // number and a second OK can succeed.
      e.Text = corrected;
      if (!ok) return false;
    }
  message.clear();
  // Reached only when every check has passed, so a refused OK leaves the record as it was. Edit i
  // goes to field i, within the bounds of both.
  for (std::size_t i = 0; i < Edits.size() && static_cast<int>(i) < address_.FieldCount(); ++i)
    address_.Fields.SetValue(static_cast<int>(i), Edits[i].Text);
  return true;
}

}  // namespace rv
