// The XML form of the text object.
#include "core/xml/XmlEntities.h"
#include "core/xml/XmlWriter.h"
#include "core/pagemodel/NgText.h"
#include "core/pagemodel/NgXmlForms.h"
#include "platform/text/AsciiCase.h"

namespace rv {

std::string EscapeCaptionAttribute(const std::string& caption) {
  // The ampersand last, so the entities of the first four are escaped again
  // and the reader's own decoding leaves them for the second unescape.
  static const std::vector<TXMLEntity> kSteps = {
      {"&quot;", '"'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'}, {"&amp;", '&'}};
  return XMLEncodeWithTable(caption, kSteps);
}

void TNgText::SaveToXML(TNorvXMLWriter& writer) const {
  if (caption_.empty()) return;
  writer.StartElementAttrs("TNgText", {"Caption=\"" + EscapeCaptionAttribute(caption_) + "\""});
  WriteXMLProperties(writer);
  writer.EndElement();
}

void TNgText::WriteXMLProperties(TNorvXMLWriter& writer) const {
  if (!SameText(Font.Name, "Arial")) writer.WriteElement("FontName", Font.Name);
  if (Font.Size != 12) writer.WriteElement("FontSize", NgNumberText(Font.Size));
  if (Font.Color != 0) writer.WriteElement("FontColor", ColorToString(Font.Color));
  if (Font.Style != 0) writer.WriteElement("FontStyle", FontStyleToText(Font.Style));
  WriteXMLRect(writer, "BoundsRect", GetBoundsRect());
  if (BaseLine != -1) writer.WriteElement("Baseline", NgNumberText(BaseLine));
  if (HorzAlignment != TAlignment::taLeftJustify)
    writer.WriteElement("HorzAlignment", EnumToText(HorzAlignment));
  writer.WriteElement("VertAlignment", EnumToText(VertAlignment));
  if (Clipping() != TNgTextClipping::tcClip) writer.WriteElement("Clipping", EnumToText(Clipping()));
  if (LetterSpacing != 0) writer.WriteElement("LetterSpacing", NgNumberText(LetterSpacing));
  if (WordSpacing != 1) writer.WriteElement("WordSpacing", NgNumberText(WordSpacing));
  if (LineSpacing != 1) writer.WriteElement("LineSpacing", NgNumberText(LineSpacing));
  if (WordWrap) writer.WriteElement("WordWrap", "True");
  if (DrawRect) writer.WriteElement("DrawRect", "True");
  writer.WriteElement("TextType", EnumToText(TextType));
  TNgGraphicsObject::WriteXMLProperties(writer);
}

void TNgText::LoadFromXMLNode(const TNorvXMLNode& node, const TNgXMLLoadOptions& options) {
  // Old files hold the caption escaped twice, so it is unescaped once more
  // after the reader's own decoding.  A typed "&amp;" therefore comes back
  // as "&"; files rely on the double escape, so it stays.
  bool hasCaption = node.HasAttribute("Caption");
  std::string caption = XMLUnescape(node.GetAttribute("Caption"));
  TNgGraphicsObject::LoadFromXMLNode(node, options);
  // Set last, so it is parsed with the loaded font.
  if (hasCaption) SetCaption(caption);
}

void TNgText::LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) {
  TNgGraphicsObject::LoadXMLProperty(child, options);
  const std::string text = child.GetText();
  if (child.IsNamed("Caption")) SetCaption(text);
  else if (child.IsNamed("FontName")) Font.Name = text;
  else if (child.IsNamed("FontSize")) Font.Size = NgTextNumber(text);
  else if (child.IsNamed("FontColor")) Font.Color = StringToColor(text);
  else if (child.IsNamed("FontStyle")) Font.Style = TextToFontStyle(text);
  else if (child.IsNamed("BoundsRect")) SetBoundsRect(ReadXMLRect(child));
  else if (child.IsNamed("Baseline")) BaseLine = NgTextNumber(text);
  else if (child.IsNamed("HorzAlignment")) HorzAlignment = TextToEnum<TAlignment>(text);
  else if (child.IsNamed("VertAlignment")) VertAlignment = TextToEnum<TVertAlignment>(text);
  else if (child.IsNamed("Clipping")) SetClipping(TextToEnum<TNgTextClipping>(text));
  else if (child.IsNamed("TextType")) TextType = TextToEnum<TNgTextType>(text);
  else if (child.IsNamed("LetterSpacing")) LetterSpacing = NgTextNumber(text);
  else if (child.IsNamed("WordSpacing")) WordSpacing = NgTextNumber(text);
  else if (child.IsNamed("LineSpacing")) LineSpacing = NgTextNumber(text);
  else if (child.IsNamed("WordWrap")) WordWrap = TextIsTrue(text);
  else if (child.IsNamed("DrawRect")) DrawRect = TextIsTrue(text);
}

}  // namespace rv
