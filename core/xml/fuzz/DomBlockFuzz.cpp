// libFuzzer target: the DOM block loader on arbitrary bytes.  Damaged
// blocks must raise the stream, reader or XML errors, never crash or
// allocate what the block merely claims.
#include <cstdint>
#include <string>

#include "core/xml/XmlReader.h"

using namespace rv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
  TNorvXMLDom dom;
  try {
    dom.LoadFromStream(stream);
    if (dom.DocumentElement()) {
      TMemoryStream out;
      dom.SaveToStream(out, -1);
      out.SetPosition(0);
      TNorvXMLDom again;
      again.LoadFromStream(out);
    }
  } catch (const EStreamError&) {
  } catch (const ENorvParserError&) {
  } catch (const ENorvXMLParserException&) {
  } catch (const ENorvXMLError&) {
  }
  return 0;
}
