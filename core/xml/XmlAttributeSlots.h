// Inside core/xml: how one parsed name="value" pair is stored into an
// attribute list whose slots are reused from tag to tag.  The attribute
// parser (XmlAttributes.cpp) and the reader, which takes the pairs from the
// lexer's scan of the tag, share it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlChars.h"

namespace rv::xmlattr {

// Cuts items to the pairs stored before and raises "Attribute Name cannot
// be blank".
[[noreturn]] void BlankAttributeName(TNorvXMLAttributeVector& items, std::size_t used);

// Stores the pair into items[used] (reusing the slot's buffers) and counts
// it.  raw is the value between its quotation marks, decoded when amp is
// set and entities are given.  A pair named "/" is skipped; a blank name
// raises "Attribute Name cannot be blank", with items cut to the pairs
// stored before.
// Inline: the reader stores every attribute of a document through it.
[[gnu::always_inline]] inline void StorePair(TNorvXMLAttributeVector& items, std::size_t& used,
                                             std::string_view name, std::string_view raw, bool amp,
                                             const TNorvXMLIdentityList* entities) {
  if (name.size() == 1 && name[0] == '/') return;
  if (name.empty()) BlankAttributeName(items, used);
  if (used == items.size()) items.emplace_back();
  TNorvXMLAttribute& a = items[used++];
  // Tags of one kind repeat their names: a slot often holds it already.
  xmlchars::CopyIfDifferent(a.Name, name);
  if (!entities || !amp) {
    xmlchars::CopyInto(a.Value, raw);
  } else {
    a.Value.clear();
    AppendXMLDecodedEntities(a.Value, raw, *entities);
  }
}

}  // namespace rv::xmlattr
