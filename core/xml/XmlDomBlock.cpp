// The DOM block: a document inside a request stream (see XmlDom.h).
#include <limits>

#include "core/base/Zlib.h"
#include "core/xml/XmlDom.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"

namespace rv {

namespace {

// zlib cannot inflate more than about 1032 bytes from one stored byte; a
// block claiming more is damaged, and is refused before anything is
// allocated for it.
constexpr std::int64_t MaxInflateRatio = 1032;
constexpr std::int64_t InflateSlack = 1024;

}  // namespace

void TNorvXMLDom::SaveToStream(TStream& stream, std::int32_t compressed, const TNorvXMLNodeFilter& filter) const {
  const TNorvXMLNode* root = DocumentElement();
  if (!root) throw ENorvXMLError("The XML document has no document element to save");
  TNorvXMLWriter writer;
  root->WriteTo(writer, filter);
  const std::string xml = writer.GetXMLText();
  if (xml.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw ENorvXMLError("The XML document is too large for a DOM block");
  const auto size = static_cast<std::int32_t>(xml.size());
  const std::int64_t start = stream.Position();
  stream.WriteI32(compressed);
  stream.WriteI32(size);
  stream.WriteI32(size);
  if (compressed == 0) {
    stream.WriteBytes(xml);
    return;
  }
  TMemoryStream source(xml);
  const std::int64_t bodyStart = stream.Position();
  Norv_CompressStream(source, stream);
  const std::int64_t end = stream.Position();
  if (end - bodyStart > std::numeric_limits<std::int32_t>::max())
    throw ENorvXMLError("The XML document is too large for a DOM block");
  stream.SetPosition(start + 8);
  stream.WriteI32(static_cast<std::int32_t>(end - bodyStart));
  stream.SetPosition(end);
}

void TNorvXMLDom::LoadFromStream(TStream& stream) {
  const std::int32_t compressed = stream.ReadI32();
  const std::int32_t xmlSize = stream.ReadI32();
  const std::int32_t storedSize = stream.ReadI32();
  if (xmlSize < 0 || storedSize < 0) throw EStreamError("Damaged XML block: negative size");
  // The body is read whole (its size checked against the stream), so the
  // stream ends up right after the block whatever the body holds.
  const std::string body = stream.ReadBytes(storedSize);
  std::string xml;
  if (compressed != 0) {
    if (xmlSize > static_cast<std::int64_t>(storedSize) * MaxInflateRatio + InflateSlack)
      throw EStreamError("Damaged XML block: " + std::to_string(xmlSize) + " bytes cannot come from " +
                         std::to_string(storedSize) + " compressed bytes");
    TMemoryStream source(body);
    TMemoryStream target;
    Norv_DecompressStream(source, target, xmlSize);
    xml = std::move(target.Bytes());
  } else {
    if (xmlSize > storedSize)
      throw EStreamError("Damaged XML block: XML size " + std::to_string(xmlSize) + " beyond the stored " +
                         std::to_string(storedSize) + " bytes");
    xml = body.substr(0, static_cast<std::size_t>(xmlSize));
  }
  TNorvXMLReader reader;
  reader.BuildDom = true;
  reader.DomOptions = roIncludeEmptyTags | roIncludeComments | roIncludePIs;
  reader.ParseString(xml);
  Assign(reader.Dom());
}

}  // namespace rv
