// TRvcEdit: the model of the base of every text-like sheet control.  It owns
// one link, shows the link's value through a formatting mask, filters typed
// characters by an input type, commits the typed value to the sheet when
// the user leaves it (offering a value set again and again as the default),
// takes its colour from the link's compare state, and renders itself as an
// HTML form element.  The widget that shows it (sheets_widgets) feeds it
// keys, typed text, entering and leaving, and observes it; nothing here
// paints, takes focus or needs a display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sheets/controls/RVControlBase.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVPopupMenu.h"
#include "sheets/controls/RVPopupRequest.h"
#include "sheets/controls/RepaintDeferral.h"

namespace rv {

enum TRvcInputType : int { inAnyChar = 0, inText = 1, inFloat = 2, inInteger = 3 };
enum TRvcFormatDirection : int { fmtForward = 0, fmtReverse = 1 };
// TrvcOptions: a set of soVisible and soReadOnly.
enum TrvcOption : std::uint32_t { soVisible = 1, soReadOnly = 2 };
enum class TRvcAlignment : int { LeftJustify = 0, RightJustify = 1, Center = 2 };
enum class TRvcBorderStyle : int { None = 0, Single = 1 };

const TEnumInfo& InputTypeEnumInfo();
const TEnumInfo& FormatDirectionEnumInfo();
const TEnumInfo& OptionsEnumInfo();
const TEnumInfo& UserTypeEnumInfo();
const TEnumInfo& AlignmentEnumInfo();

// The "X" of a mask: the characters the data fills.
int CountMaskChars(std::string_view mask);

// The colours of the compare states, and the two the edits add.
constexpr TColor kStateWhite = 0x00FFFFFF;
constexpr TColor kStateRed = 0x000000FF;
constexpr TColor kStateLightBlue = 0x00F0CAA6;
constexpr TColor kStatePaleYellow = 0x00BFFFFF;
constexpr TColor kStatePink = 0x00FBC1FF;
constexpr TColor kStateGrey = 0x00ECECEC;
// The colour of a state before the overflow, locked and read-only rules.
TColor CompareStateColor(std::uint8_t state, bool floatEdit);

// Key codes and shift bits the edit reacts to.
constexpr int kKeyReturn = 13;
constexpr unsigned ssShift = 1, ssAlt = 2, ssCtrl = 4;

enum class TKeyPressResult { Accepted, Dropped, Refused /* the view beeps */ };

struct TRvcCheckResult {
  int Code = 0;  // 0 correct, 1 warning, 2 error
  std::string Message;
};

// Screen pixels to inches at the environment's pixels per inch (the sheet
// keeps its controls' design rectangles in inches; output places them so).
struct TInchRect {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};
TInchRect PixelRectToInches(const SheetEnvironment& env, int left, int top, int right, int bottom);
void PixelPointToInches(const SheetEnvironment& env, int x, int y, double& xInches, double& yInches);

class TRvcEdit : public TRvcControl, public IRvcControlInterface, public IRvcEditInterface {
public:
  using TRvcOnChangeData =
      std::function<void(TRvcEdit* sender, const std::string& dataName, int position, const std::string& data)>;

  TRvcEdit();
  ~TRvcEdit() override = default;

  // --- published --------------------------------------------------------
  TRVLink& RVLink() { return link_; }
  const TRVLink& RVLink() const { return link_; }
  TRvcInputType InputType = inAnyChar;
  const std::string& Formatting() const { return formatting_; }
  // Blanks become character 160, so a typed blank is never a literal; the
  // link's DataSize follows the number of "X".
  virtual void SetFormatting(const std::string& mask);
  bool FormatWhileTyping() const { return formatWhileTyping_; }
  void SetFormatWhileTyping(bool on);
  TRvcFormatDirection FormatDirection = fmtForward;
  bool AllowTyping = true;
  std::uint32_t Options() const { return options_; }
  void SetOptions(std::uint32_t options);
  TRvcUserType UserType() const { return userType_; }
  // Visible when the environment's user type is utBoth or equals this one.
  void SetUserType(TRvcUserType type);
  bool MultilineControl() const { return multilineControl_; }
  void SetMultilineControl(bool on) { multilineControl_ = on; }
  bool AllowDefaults = true;
  const std::string& RVHint() const { return rvHint_; }
  void SetRVHint(const std::string& hint);
  TRvcAlignment Alignment = TRvcAlignment::LeftJustify;
  TRvcBorderStyle BorderStyle = TRvcBorderStyle::None;
  bool HideSelection = true;
  bool WantTabs = false;

  // --- state ---------------------------------------------------------------
  double DesignRect[4] = {0, 0, 0, 0};  // inches: left, top, right, bottom
  int DesignLeft = 0, DesignTop = 0, DesignWidth = 0, DesignHeight = 0, DesignFontSize = 0;
  double Zoom() const { return zoom_; }
  void SetZoom(double zoom);
  std::string LastCommitted;
  int RepeatCount = 0;
  bool ShowFieldNames() const { return showFieldNames_; }
  virtual void SetShowFieldNames(bool on);
  bool Locked() const { return locked_; }
  bool ShowPopupMarker = false;
  bool AutoSelect = true;
  int MaxLength = 0;  // 0: no limit
  TColor FontColor() const { return Font.Color; }

  // The text shown and edited, the selection and whether the user changed it.
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  void SetSelection(int start, int length);
  bool Modified() const { return modified_; }
  bool Focused() const { return focused_; }

  // --- call-backs ----------------------------------------------------------
  TRvcOnChangeData OnChangeData;
  TRvcOnChangeData OnChangeDefault;
  std::function<void(TRvcEdit*, unsigned shift)> OnLockedClick;
  std::function<void(TRVLink*, const std::string& value, const std::string& text)> OnApplyDefault;
  std::function<void(TRvcEdit*, int kind, bool& allow)> OnAllowDefault;
  std::function<void(TRvcEdit*)> OnRequiredChange;
  // Lets a container build the context menu instead (a grid for the cell
  // its editor stands on); handled true keeps the edit from building it.
  std::function<void(TRvcEdit*, TRVPopupMenu& menu, bool& handled)> OnBuildPopupMenu;
  std::function<void(TRvcEdit*, int key, unsigned shift)> OnKeyDown;
  std::function<void(TRvcEdit*)> OnExit;
  // For the view: repaint, take the focus back, the clipboard, and open a
  // pop-up (menu, calendar, category list, check list) at its anchor.
  std::function<void(TRvcEdit*)> OnRepaint;
  std::function<void(TRvcEdit*, const TRvcPopupRequest&)> OnPopupRequest;
  std::function<void(TRvcEdit*)> OnRequestFocus;
  std::function<void(const std::string&)> OnCopyText;
  std::function<std::string()> OnPasteText;

  // --- what the view feeds in ---------------------------------------------
  // True when the key is swallowed.
  virtual bool KeyDown(int key, unsigned shift);
  virtual TKeyPressResult KeyPress(char ch);
  // The user changed the text; caret is where the caret stands.  Answers
  // where the caret goes.
  virtual int TextTyped(const std::string& text, int caret);
  virtual void DoEnter();
  virtual void DoExit();
  // A click of the mouse at that screen point (after the view's own
  // handling of the click).  On a locked edit it is the locked click.
  virtual void Click(int screenX, int screenY);
  // The context menu opens: what was typed is committed first, then the
  // menu is built (by OnBuildPopupMenu, or for the own link at index 0).
  virtual void PopupMenuPopup();
  TRVPopupMenu& PopupMenu() { return popupMenu_; }
  // The view's cancel mode: another window was activated or the grid parks
  // its editors.  Edits with a pop-up commit what it holds.
  virtual void CancelMode() {}
  // The exit handling alone (dialogs that read an edit outside a sheet).
  void CommitText() { DoExit(); }

  // --- virtual operations ------------------------------------------------
  virtual void FormatText(const std::string& data, std::string& text) const;
  virtual void UnformatText(const std::string& text, std::string& data) const;
  std::string FormatText(const std::string& data) const;
  std::string UnformatText(const std::string& text) const;
  virtual void LinkDataChanged(TRVLink* link, const std::string& value);
  virtual void ValidateLinkData(TRVLink* link, std::string& value);
  virtual void CompareStateChanged(TRVLink* link, std::uint8_t state);
  virtual void LinkDataSizeChanged(TRVLink* link, int size);
  virtual void CheckValue(TRvcCheckResult& result);
  virtual void RenderHTML(bool asTemplate, int x, std::string& html, int y);
  virtual void ResetLinkType();
  virtual bool IsMemoEdit() const { return false; }
  virtual bool IsPopupListEdit() const { return false; }

  // --- IRvcControlInterface -------------------------------------------------
  void FormatData(const std::string& value, int kind, std::string& text, int index) override;
  void GetCurrentData(int index, std::string& data) override;
  void ChangeData(TRVLink* link, const std::string& value) override;
  void ChangeDefault(TRVLink* link, const std::string& value) override;
  void ChangeMasterData(TRVLink* link, const std::string& value, const std::string& text) override;
  bool GetReadOnly() override { return ReadOnly; }
  TRVLink* GetLink(int, int) override { return &link_; }
  void CommitEdit() override;
  void SetLocked(bool locked) override;
  bool GetLocked() override { return locked_; }
  void Repaint() override;
  TRvcControlTraits GetControlTraits() const override;

  // --- IRvcEditInterface ----------------------------------------------------
  void Undo() override;
  void CutToClipboard() override;
  void CopyToClipboard() override;
  void PasteFromClipboard() override;
  void ClearSelection() override;
  void SelectAll() override;
  bool IsValidText(const std::string&) override { return true; }
  std::string GetSelText() override;
  bool CanUndo() override { return true; }
  bool AllowDefault(int kind) override;
  bool IsRateValue() override { return false; }
  void FormatData(const std::string& data, std::string& text) override { FormatText(data, text); }

  // The stored value is one this edit cannot take (a too-large number, no
  // option, no date, no category ID): kept as it came from a fill and shown
  // in the overflow colour.
  bool ValueFlagged() const { return IsFlaggedValue(link_.Data()); }

  // Re-applies what depends on the environment (the user type's rule).
  void SetEnvironment(const SheetEnvironment& env) override;
  // Where the sheet holds repaints back while it fills (it outlives the
  // edit); none: every repaint is at once.
  void SetRepaintDeferral(TRepaintDeferral* deferral) { repaints_ = deferral; }

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

protected:
  // True while this edit's own leaving step commits what the user typed:
  // only then may validation empty a value or ask the user.
  bool Committing() const { return committing_; }
  void SetModifiedFlag(bool on) { modified_ = on; }
  void SetFocusedFlag(bool on) { focused_ = on; }
  // Stores the mask without the base's DataSize rule.
  void StoreFormatting(const std::string& mask);
  // The base's mask formatting with a mask other than Formatting.
  void ApplyMask(const std::string& mask, const std::string& data, std::string& text) const;
  // The field-name view; keepState leaves visibility and read-only alone.
  void ApplyShowFieldNames(bool on, bool keepState);
  virtual bool IsFlaggedValue(const std::string&) const { return false; }
  void RequestPopup(const TRvcPopupRequest& request) {
    if (OnPopupRequest) OnPopupRequest(this, request);
  }
  // Asks through the environment's prompt service.
  int Ask(const TPromptRequest& request) const;

  // What Ctrl+C copies: the selection, or the formatted value.
  virtual std::string CopyText();
  // The HTML element parts: the template's class and the form element's
  // tag, and what closes each.
  virtual std::string HtmlTemplateClass() const { return "rvcText"; }
  virtual std::string HtmlFormElement() const { return "input type=\"text\""; }
  virtual std::string HtmlTemplateClose() const { return "</div>"; }
  virtual std::string HtmlFormClose() const { return " />"; }

private:
  void OfferAsDefault(const std::string& value);
  // The leaving step's commit, and what ends every leave (also one whose
  // commit failed).
  void CommitOnExit(bool& offered);
  void EndExit(bool offered);
  void ReplaceSelection(const std::string& with);
  int ClientWidth() const;
  int ClientHeight() const;

  TRVLink link_;
  TRVPopupMenu popupMenu_;
  TRepaintDeferral* repaints_ = nullptr;
  std::string formatting_;
  bool formatWhileTyping_ = false;
  std::uint32_t options_ = soVisible;
  TRvcUserType userType_ = utVendor;
  bool multilineControl_ = false;
  std::string rvHint_;
  double zoom_ = 1.0;
  bool showFieldNames_ = false;
  bool locked_ = false;
  std::string text_;
  std::string undoText_;
  int selStart_ = 0;
  int selLength_ = 0;
  bool modified_ = false;
  bool focused_ = false;
  bool committing_ = false;
};

}  // namespace rv
