/*
 * Moves one account between the server port and the fields of the page. Load fetches the
 * definition into def_, derives fields_ from it and fills the two flags the definition does not
 * hold from the change-report task and the master-sheet variable. Save goes the other way: it
 * overwrites def_, sends it, then writes those two choices under the name just saved. Load has to
 * come first, because Save takes from def_ whatever the fields do not cover, such as the group.
 */
#include "admin/admin_core/UserPageModel.h"

#include "admin/admin_core/ChangeReportPrefs.h"
#include "admin/admin_core/UserAccounts.h"
#include "admin/admin_core/UserAccountsPort.h"
#include "core/base/TextTrim.h"

namespace rv {
namespace {

// EmailChanges and EditMaster are not part of the definition, so they stay false here until Load
// reads them.
TUserPageFields FieldsOf(const TRVUserDef& def) {
  TUserPageFields f;
  f.Name = def.Name;
  f.FullName = def.FullName;
  f.Company = def.CompanyName;
  f.Telephone = def.Telephone;
  f.Email = def.Email;
  f.Flag(TUserFlag::Active) = def.Enabled;
  f.Flag(TUserFlag::Administrator) = def.Administrator;
  f.Flag(TUserFlag::CustomQuotes) = def.AllowCustomQuoteCreation;
  f.Flag(TUserFlag::PrefChanges) = def.AllowPrefChanges;
  f.Flag(TUserFlag::DatabaseFuncs) = def.AllowDatabaseFuncs;
  f.Flag(TUserFlag::MultiEdit) = def.AllowMultiItemEdit;
  f.Flag(TUserFlag::AltDefaults) = def.AllowAltDefaults;
  return f;
}

void CopyFields(const TUserPageFields& f, TRVUserDef& def) {
  def.Name = Trim(f.Name);
  def.FullName = f.FullName;
  def.CompanyName = f.Company;
  def.Telephone = f.Telephone;
  def.Email = f.Email;
  def.Enabled = f.Flag(TUserFlag::Active);
  def.Administrator = f.Flag(TUserFlag::Administrator);
  def.AllowCustomQuoteCreation = f.Flag(TUserFlag::CustomQuotes);
  def.AllowPrefChanges = f.Flag(TUserFlag::PrefChanges);
  def.AllowDatabaseFuncs = f.Flag(TUserFlag::DatabaseFuncs);
  def.AllowMultiItemEdit = f.Flag(TUserFlag::MultiEdit);
  def.AllowAltDefaults = f.Flag(TUserFlag::AltDefaults);
}

}  // namespace

const char* UserFlagCaption(TUserFlag flag) {
  static const char* const kCaptions[] = {
#define RV_FLAG_CAPTION(Name, Caption) Caption,
      RV_USER_PAGE_FLAGS(RV_FLAG_CAPTION)
#undef RV_FLAG_CAPTION
  };
  // The enum and this table expand from the same list, so the numeric value of a flag is also the
  // index of its caption.
  return kCaptions[static_cast<int>(flag)];
}

void TUserPageModel::Load(const std::string& name) {
  std::unique_ptr<TRVUserDef> def = LoadDefinition(port_, name);
  def_.Assign(*def, true);
  fields_ = FieldsOf(def_);
  newPassword_.clear();
  altDefaultsVisible_ = !port_.UseCommonDefaults();
  // Asked under the name in the fetched definition, so def_ has to be assigned before this.
  if (server_.MasterEditing) fields_.Flag(TUserFlag::EditMaster) = port_.GetEditMaster(def_.Name);
  if (server_.ChangesReport) {
    std::string values, schedule;
    port_.GetTaskValues(kChangeReportTaskName, values, schedule);
    TChangeReportPrefs prefs;
    prefs.LoadFromParams(values);
    fields_.Flag(TUserFlag::EmailChanges) = prefs.IsEmailChecked(def_.Name);
  }
}

bool TUserPageModel::Visible(TUserFlag flag) const {
  switch (flag) {
    case TUserFlag::AltDefaults: return altDefaultsVisible_;
    case TUserFlag::EditMaster: return server_.MasterEditing;
    case TUserFlag::EmailChanges: return server_.ChangesReport;
    default: return true;
  }
}

std::string TUserPageModel::Save(const std::string& knownName, const TUserPageFields& fields) {
  TUserPageFields sent = fields;
  // The panel of a member stays read-only; its flags are the loaded ones.
  if (!FlagsEditable())
    for (int i = 0; i < kUserFlagCount; ++i) sent.Flags[i] = fields_.Flags[i];
  CopyFields(sent, def_);
  const std::string password = std::move(newPassword_);
  newPassword_.clear();
  port_.UpdateUser(knownName, def_, password);
  if (server_.ChangesReport) {
    std::string values, schedule;
    // Read again rather than kept from Load, so that the other users' choices and the schedule go
    // back as the server has them now.
    port_.GetTaskValues(kChangeReportTaskName, values, schedule);
    TChangeReportPrefs prefs;
    prefs.LoadFromParams(values);
    // def_ already carries the new name here, so a rename stores the choice under that one.
    prefs.SetEmailChecked(def_.Name, sent.Flag(TUserFlag::EmailChanges));
    port_.SetTaskValues(kChangeReportTaskName, prefs.SaveToParams(values), schedule);
  }
  if (server_.MasterEditing) port_.SetEditMaster(def_.Name, sent.Flag(TUserFlag::EditMaster));
  fields_ = sent;
  return def_.Name;
}

}  // namespace rv
