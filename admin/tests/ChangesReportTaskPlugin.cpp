// A task plug-in for the administration program's tests, named "Changes
// Report": its description carries the change report's parameters (dates
// restricted to a number of days, the mail password not marked secret), and
// its run only reports that it ran.  Never installed.
#include <stdint.h>
#include <string.h>

#include <string>

#include "engine/tasklib/TaskPluginApi.h"

namespace {

// The password carries Secret="False" on purpose, so a test can see how the program treats a
// password its task does not mark. The dates are restricted by default, to 7 days.
const char* const kDescription =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TaskParams Name=\"Changes Report\">\n"
    "  <Param Name=\"SortBy\" ParamType=\"tptString\" SaveValue=\"True\">User</Param>\n"
    "  <Param Name=\"AdminEmail\" ParamType=\"tptString\" SaveValue=\"True\"></Param>\n"
    "  <Param Name=\"SMTPServer\" ParamType=\"tptString\" SaveValue=\"True\"></Param>\n"
    "  <Param Name=\"SMTPAuthentication\" ParamType=\"tptBoolean\" SaveValue=\"True\">False</Param>\n"
    "  <Param Name=\"SMTPUserID\" ParamType=\"tptString\" SaveValue=\"True\"></Param>\n"
    "  <Param Name=\"SMTPPassword\" ParamType=\"tptString\" SaveValue=\"True\" Secret=\"False\"></Param>\n"
    "  <Param Name=\"EmailBody\" ParamType=\"tptString\" SaveValue=\"True\"></Param>\n"
    "  <Param Name=\"SelectedFields\" ParamType=\"tptString\" SaveValue=\"True\"></Param>\n"
    "  <Param Name=\"UncheckedEmails\" ParamType=\"tptString\" SaveValue=\"True\"></Param>\n"
    "  <Param Name=\"RestrictDates\" ParamType=\"tptBoolean\" SaveValue=\"True\">True</Param>\n"
    "  <Param Name=\"RestrictNumDays\" ParamType=\"tptInteger\" SaveValue=\"True\">7</Param>\n"
    "</TaskParams>\n";

// maxLen counts characters without the closing zero, so dest needs room for one byte more.
// "Changes Report" has 14 characters: it is copied with a maxLen of 14, while 13 gives -2 and
// leaves dest untouched.
int32_t CopyOut(const std::string& text, char* dest, uint32_t maxLen) {
  if (text.size() > maxLen) return -2;
  memcpy(dest, text.c_str(), text.size() + 1);
  return 0;
}

}  // namespace

// C linkage and default visibility keep the plain name in the library's symbol table, where the
// host looks it up.
extern "C" __attribute__((visibility("default"))) int32_t GetTaskName(char* dest, uint32_t maxLen) {
  return CopyOut("Changes Report", dest, maxLen);
}

extern "C" __attribute__((visibility("default"))) int32_t GetParameterDescriptions(char* dest, uint32_t maxLen) {
  return CopyOut(kDescription, dest, maxLen);
}

extern "C" __attribute__((visibility("default"))) int32_t TriggerTask(const char* params, const char* prefs,
                                                                      rv_task_continue_proc continueProc,
                                                                      rv_task_log_proc logProc, void* userData) {
  (void)params;
  (void)prefs;
  (void)continueProc;
  // The log procedure may be null. userData is handed back as it came, since it belongs to the
  // caller.
  if (logProc) logProc(-1, -1, "Changes Report ran", userData, RV_TASK_LOG_LINE);
  // Returns at once with success whatever the parameters are, so no report is made and no mail is
  // sent.
  return 0;
}
