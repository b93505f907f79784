// The parameter pages of the Update and XML Import tasks as their plug-ins
// carry them (GUI lines and parameters), for the tests of both the models
// and the widgets.
#pragma once

#include <string>
#include <vector>

#include "core/settings/TaskParams.h"

namespace rv::test {

// Cuts the text at each line feed. Blank lines in between are kept, but a final line feed adds no
// empty line: "a\n\nb\n" gives "a", "" and "b". Empty text gives no lines. A carriage return would
// stay at the end of its line.
inline std::vector<std::string> SplitGui(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    // The last line may lack its line feed. It then runs to the end of the text, and the next
    // start lies one past the end, which stops the loop.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// One block with a group box around seven controls, eight in all. Seven parameters are bound to
// those controls by name and property; the names given here and in the GUI text have to stay the
// same, or a value no longer finds its control.
inline TTaskParamList UpdatePage() {
  TTaskParamList p;
  p.Name = "Update";
  p.AddParam("ProxyEnabled", "False", tptBoolean, true, "cbProxyEnabled", "Checked");
  p.AddParam("ProxyAddress", "", tptString, true, "edProxyHost", "Text");
  p.AddParam("ProxyPort", "0", tptInteger, true, "seProxyPort", "Value");
  // Bound to the item index, so these names and the combo box's Items have to agree in number and
  // order: value 3 is Socks5 here and 'SOCKS Vers 5.0' in the list.
  p.AddParam("ProxyVersion", "0", tptEnum, true, "cbProxyVersion", "ItemIndex", "NoSocks;Socks4;Socks4A;Socks5");
  p.AddParam("ProxyAuthentication", "False", tptBoolean, true, "cbProxyAuthenticate", "Checked");
  p.AddParam("ProxyUserID", "", tptString, true, "edProxyUser", "Text");
  // The tests give this one a value and then search the rewritten GUI lines for it, so it has to
  // stay bound to a control.
  p.AddParam("ProxyPassword", "", tptString, true, "edProxyPassword", "Text");
  // This parameter and the next name no control. They show that reading a page copes with
  // parameters that have nothing on it.
  p.AddParam("IncludeDebugInfoInLog", "False", tptBoolean, true);
  p.AddParam("AltUpdateSite", "", tptString, true);
  // The raw text begins right after the bracket, so the first line is the opening tag and not an
  // empty line.
  p.GUILines = SplitGui(R"(<Components>
<TGroupBox name="gbProxyInfo">
Left = 4
Top = 42
Width = 412
Height = 141
Caption = 'Proxy Information'
TabOrder = 0
<TCheckBox name="cbProxyEnabled">
Left = 10
Top = 18
Width = 97
Height = 17
Caption = 'Use Proxy'
TabOrder = 0
</TCheckBox>
<TLabeledEdit name="edProxyHost">
Left = 10
Top = 53
Width = 121
Height = 21
EditLabel.Width = 88
EditLabel.Height = 13
EditLabel.Caption = 'Host Name or IP:'
TabOrder = 1
</TLabeledEdit>
<TSpinEdit name="seProxyPort">
Left = 135
Top = 53
Width = 89
Height = 22
MaxValue = 99999
MinValue = 0
TabOrder = 2
Value = 0
</TSpinEdit>
<TComboBox name="cbProxyVersion">
Left = 229
Top = 52
Width = 139
Height = 21
Style = csDropDownList
ItemHeight = 13
ItemIndex = 0
TabOrder = 3
Text = 'No socks functionality'
Items.Strings = (
'No socks functionality'
'SOCKS Vers 4.0'
'SOCKS Vers 4.0A'
'SOCKS Vers 5.0')
</TComboBox>
<TCheckBox name="cbProxyAuthenticate">
Left = 10
Top = 76
Width = 142
Height = 19
Caption = 'Authentication Needed?'
TabOrder = 4
</TCheckBox>
<TLabeledEdit name="edProxyUser">
Left = 11
Top = 111
Width = 160
Height = 21
EditLabel.Caption = 'User ID:'
TabOrder = 5
</TLabeledEdit>
<TLabeledEdit name="edProxyPassword">
Left = 187
Top = 111
Width = 160
Height = 21
EditLabel.Caption = 'Password:'
PasswordChar = '*'
TabOrder = 6
</TLabeledEdit>
</TGroupBox>
</Components>)");
  return p;
}

// Five blocks with one control each, in contrast to the single nested block of the Update page.
// The label carries no parameter, so there are four parameters for five controls. The blocks are
// not in the order of the parameters: binding goes by name, not by position.
inline TTaskParamList XmlImportPage() {
  TTaskParamList p;
  p.Name = "XML Import";
  // The value is the index of the radio button: 0 for Keep, the merging choice, and 1 for
  // Overwrite.
  p.AddParam("KeepData", "0", tptEnum, true, "rgXmlFeed", "ItemIndex", "Keep;Overwrite");
  p.AddParam("SkipLockedItems", "0", tptBoolean, true, "cbSkipLockedItems", "Checked");
  // The default is the same as the Value line of the spin edit and lies within its range of 100 to
  // 1000. A test relies on the control showing 500 when a bad value is passed over.
  p.AddParam("MaxRowsPerChunk", "500", tptInteger, true, "seChunkRows", "Value");
  p.AddParam("ZipBackup", "False", tptBoolean, true, "cbZipBackup", "Checked");
  p.GUILines = SplitGui(R"(<Components>
<TLabel name="lblChunkRows">
Left = 15
Top = 2
Width = 222
Height = 13
Caption = 'Rows To Process per Transaction (100 - 1000)'
</TLabel>
</Components>
<Components>
<TSpinEdit name="seChunkRows">
Left = 15
Top = 28
Width = 80
Height = 22
MaxValue = 1000
MinValue = 100
TabOrder = 0
Value = 500
</TSpinEdit>
</Components>
<Components>
<TCheckBox name="cbSkipLockedItems">
Left = 150
Top = 28
Width = 150
Height = 22
Caption = 'Skip Locked Items'
TabOrder = 1
</TCheckBox>
</Components>
<Components>
<TCheckBox name="cbZipBackup">
Left = 301
Top = 28
Width = 150
Height = 22
Caption = 'Zip Backup File'
TabOrder = 2
</TCheckBox>
</Components>
<Components>
<TRadioGroup name="rgXmlFeed">
Left = 7
Top = 54
Width = 409
Height = 79
Caption = 'XML Import Options'
ItemIndex = 0
Items.Strings = (
'Merge database information with XML information.'
'Overwrite entire database record with XML information.')
TabOrder = 3
</TRadioGroup>
</Components>)");
  return p;
}

// A page that arrives from an unknown source: a class that is not allowed,
// an event handler, a list too long to show and an extent out of range,
// beside two controls that are fine.
inline TTaskParamList HostilePage() {
  TTaskParamList p;
  p.Name = "Hostile";
  // "True" differs from an unticked box, so a test can see that the value reached the control.
  p.AddParam("Flag", "True", tptBoolean, true, "cbFine", "Checked");
  p.AddParam("Name", "abc", tptString, true, "edFine", "Text");
  // Built apart from the rest because of its length. The list is opened here and closed by the
  // bracket after 'last'.
  std::string huge = "<Components>\n<TComboBox name=\"cbHuge\">\nLeft = 1\nTop = 1\nWidth = 50\nHeight = 20\nItems.Strings = (\n";
  // Together with 'last' the list has 10002 entries, each on its own line.
  for (int i = 0; i < 10001; ++i) huge += "'x" + std::to_string(i) + "'\n";
  huge += "'last')\n</TComboBox>\n</Components>\n";
  // The two good controls stand first and last with the refused blocks between them, so a builder
  // that stopped at the first refusal would lose edFine. Both also carry an event line, which must
  // not cost them their place. Each joined piece ends with a line feed, so that every tag starts a
  // line of its own.
  const std::string text = R"(<Components>
<TCheckBox name="cbFine">
Left = 10
Top = 10
Width = 100
Height = 17
Caption = 'Fine'
OnClick = cbFineClick
</TCheckBox>
</Components>
<Components>
<TShellRunner name="evil">
Left = 1
Command = 'rm -rf /'
</TShellRunner>
</Components>
<Components>
<TPanel name="pnOuter">
Left = 0
Top = 40
Width = 300
Height = 40
<TButton name="btnHidden">
Caption = 'Run'
</TButton>
</TPanel>
</Components>
<Components>
<TEdit name="edWide">
Left = 0
Top = 0
Width = 99999
Height = 21
</TEdit>
</Components>
)" + huge + R"(<Components>
<TEdit name="edFine">
Left = 10
Top = 90
Width = 100
Height = 21
OnChange = edFineChange
</TEdit>
</Components>)";
  p.GUILines = SplitGui(text);
  return p;
}

}  // namespace rv::test
