// Inside core/xml: how one parsed name="value" pair is stored into an
// attribute list whose slots are reused from tag to tag.  The attribute
// parser (XmlAttributes.cpp) and the reader, which takes the pairs from the
// lexer's scan of the tag, share it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/xml/XmlAttributes.h"

namespace rv::xmlattr {

// Stores the pair into items[used] (reusing the slot's buffers) and counts
// it.  raw is the value between its quotation marks, decoded when amp is
// set and entities are given.  A pair named "/" is skipped; a blank name
// raises "Attribute Name cannot be blank", with items cut to the pairs
// stored before.
void StorePair(TNorvXMLAttributeVector& items, std::size_t& used, std::string_view name,
               std::string_view raw, bool amp, const TNorvXMLIdentityList* entities);

}  // namespace rv::xmlattr
