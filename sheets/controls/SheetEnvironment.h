// SheetEnvironment: everything the sheet model reads that the programs
// keep per process (the current user type, the field-view mode, option
// values, date formats, the display's pixels per inch), handed to the
// model as one value so that no sheet code touches a mutable global and
// request threads can each fill their own sheet.  The client fills it from
// its globals; the engine keeps the headless defaults.
//
// Questions and messages of the controls go through the prompt service,
// which the view answers with the message dialog and headless programs
// answer at once with the default result.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/RVConstants.h"
#include "sheets/controls/PictureResizeQuestion.h"

namespace rv {

class TRVBatch;
class TScriptTracer;

enum TRvcUserType : int { utVendor = 0, utBuyer = 1, utBoth = 2 };

// Modal results of dialogs, as scripts and callers see them (the numbers
// of the message dialog's mr... values).
struct ModalResult {
  static constexpr int None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, All = 8,
                       NoToAll = 9, YesToAll = 10;
};

// Kinds of the message dialog (its icon and its own caption), numbered as
// the dialog numbers them.
enum class TPromptKind : int { Error = 0, Warning = 1, Tip = 2, Information = 3, Confirmation = 4 };
enum class TPromptAlignment : int { Left = 0, Right = 1, Center = 2 };

// The arguments of one message-dialog question.  Text uses the dialog's
// line mark-up: "<", letters and ">" start a line styled by the letters
// (B bold, I italic, U underline, fs<n> point size); "<>" is an empty line.
// Text from data goes in through EscapeMessageMarkup (core/base).
struct TPromptRequest {
  std::string Text;
  std::vector<std::string> ButtonCaptions;
  std::string Picture;  // a picture file name, or "" for none
  std::string FontName = "Arial";
  TPromptAlignment Alignment = TPromptAlignment::Center;
  std::string Caption = "*";  // "*" gives the kind's own caption
  TPromptKind Kind = TPromptKind::Information;
  std::vector<int> ModalResults;  // one per caption
  // Answered when no one can be asked (headless programs).
  int DefaultResult = ModalResult::None;
};

class IPromptService {
public:
  virtual ~IPromptService() = default;
  // The modal result of the button chosen.
  virtual int Ask(const TPromptRequest& request) = 0;
};

// Answers every question with its default result, showing nothing.
class THeadlessPromptService : public IPromptService {
public:
  int Ask(const TPromptRequest& request) override { return request.DefaultResult; }
};

// Measures text in a control's font, for the overflow colour of the edits.
struct TMeasureFont {
  std::string Name = "Tahoma";
  int Size = 8;  // points
  bool Bold = false;
  bool Italic = false;
};

class ITextMeasurer {
public:
  virtual ~ITextMeasurer() = default;
  // Width and height of the text in pixels.
  virtual int TextWidth(const TMeasureFont& font, const std::string& text) const = 0;
  virtual int TextHeight(const TMeasureFont& font, const std::string& text) const = 0;
};

// Asks whether a picture larger than the preferred maximum is to be shrunk
// (the view shows the resize question); prefs may change as the user
// answers.  SavePreferences stores what the question changed.
class IPictureResizeService {
public:
  virtual ~IPictureResizeService() = default;
  virtual bool Ask(int width, int height, TPictureResizeChoice& prefs) = 0;
  virtual void SavePreferences(const TPictureResizeChoice&) {}
};

// Nobody to ask: the picture stays as loaded.
class THeadlessPictureResizeService : public IPictureResizeService {
public:
  bool Ask(int, int, TPictureResizeChoice&) override { return false; }
};

// Shows what a calculation in debug or trace mode found: compile messages
// beside their source, a recorded trace with its message (a run-time
// report, "No Errors Found").  The client's trace window is one; servers
// set none, so product values in traces never reach a server's log.
class IScriptTraceService {
public:
  virtual ~IScriptTraceService() = default;
  virtual void ShowSource(const std::string& source, const std::vector<std::string>& messages) = 0;
  virtual void ShowTrace(const TScriptTracer& tracer, const std::string& message) = 0;
};

struct SheetEnvironment {
  // Which kind of user works with the sheet; controls of another kind hide.
  TRvcUserType UserType = utVendor;
  // Tell the user which code type a code edit assumed.
  bool AnnounceCodeType = true;
  // What the field view shows over a control: 0 field names, 1 tab orders.
  int FieldViewMode = 0;
  // The user's AUTODEFAULTS option: after how many equal commits in a row an
  // edit offers its value as the default; 0 or less switches that off.
  int AutoDefaults = 4;
  // The application's date format and separator, and the display format.
  std::string DateFormat = "dd-MMM-yy";
  char DateSeparator = '-';
  std::string DisplayDateFormat = "dd-MMM-yy";
  // Where sheets and their rate files live; with the picture root below,
  // the folders a sheet's background may name picture files in.
  std::string FormsFolder;
  // The display's pixels per inch (96 headless).
  int PixelsPerInchX = 96;
  int PixelsPerInchY = 96;
  // Optional: without one, no overflow is detected.
  std::shared_ptr<const ITextMeasurer> Measurer;
  // Never null in a usable environment; the headless one by default.
  std::shared_ptr<IPromptService> Prompts = std::make_shared<THeadlessPromptService>();
  // Where calculations in debug or trace mode show their traces; none
  // (nothing shown) by default.
  std::shared_ptr<IScriptTraceService> Traces;
  // The program's debug mode (the client copies RVDebugMode in).
  bool Debug = false;
  // The logged-on user's company (scripts see it as UserCompany);
  // RVDefaultUserName until someone logs on.
  std::string UserCompany = std::string(RVDefaultUserName);
  // The picture root (TRVDirs), the database whose picture folder below it
  // holds the sheet's pictures, and the client's picture preferences.
  std::string PictureFolder;
  std::string PictureDatabase;
  int MaximumPictureResolution = 1200;
  TRVResizePicOption ResizePictures = rsAskResize;
  std::shared_ptr<IPictureResizeService> PictureResize = std::make_shared<THeadlessPictureResizeService>();
  // The batch the user works through (the client's current one): its
  // sheet overrides fill fields after translation and its master overrides
  // reach the scripts.  Changed only between fills; none headless.
  std::shared_ptr<const TRVBatch> Batch;
  // Opens an address with the desktop; unset headless (nothing opens).
  std::function<void(const std::string& url)> OpenURL;

  // The one every model object starts with until its sheet gives it another.
  static const SheetEnvironment& Headless();
};

}  // namespace rv
