// The bodies of requests and replies, each described once: one struct per
// body, whose Fields(io) names the body's fields in wire order with their
// kinds.  The sending side writes a body through TBodyWriter and the
// receiving side reads it through TBodyReader from the same description
// (the client port writes a request that the engine reads, the engine a
// reply that the port reads), so that a field added, dropped or moved is
// so on both sides at once.
//
// The kinds, each a method of both io classes taking the field's name and
// the member:
//   Bool       one byte, 1 or 0; read, any byte but 0 is true
//   U8, I32, I64, U64, Double   little-endian
//   Text       packed string; WordText: word string (core/base/PackedStrings.h)
//   Texts      int32 count, then packed strings; WordTexts: of word strings
//   Guid       16 bytes (core/base/Guid.h)
//   Block      int32 byte count, then the bytes
//   Lines      text lines, each ended by CR LF, up to the end of the body
//   Rest       the bytes up to the end of the body (TBodyBytes)
//   Object     a record of the data model in its own binary form: its
//              SaveToStream and LoadFromStream, or the pair the
//              description passes; the member holds the record or is a
//              TBodyRef to the caller's
//   Part       a nested description's fields (TBodyPart: one a writer may
//              have encoded ahead)
//   Each       items of a nested description, one after another up to the
//              end of the body
//
// A field that older senders leave out is read only when io.Present(n)
// finds n more bytes; a writer always writes it.  A member that Fields does
// not visit is no part of the wire: it carries what both sides know
// beforehand and a field's presence depends on (the reply of 1002 is the
// one its request's selector asks for).
//
// Reading raises EStreamError for a body shorter than its fields; bytes
// after the last field are not looked at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/Guid.h"
#include "core/base/PackedStrings.h"
#include "core/base/TextLines.h"
#include "platform/check/Invariant.h"
#include "platform/stream/Stream.h"

namespace rv {

namespace detail {
template <class T>
concept SavesUnchanged = requires(const T& object, TStream& stream) { object.SaveToStream(stream); };
}  // namespace detail

// A body's hold on a record of the caller's (a grid, a list), so that it is
// written from and read into where it is, in the class the caller chose.
// Bound to a constant record, the body is only written.
template <class T>
class TBodyRef {
public:
  TBodyRef() = default;
  TBodyRef(T& object) : in_(&object), out_(&object) {}
  TBodyRef(const T& object) : out_(&object) {}

  // The record a reader fills, or a writer saves by changing it (a grid
  // posts its current row).
  T& In() const {
    RV_ASSERT(in_ != nullptr);
    return *in_;
  }
  const T& Constant() const {
    RV_ASSERT(out_ != nullptr);
    return *out_;
  }

private:
  T* in_ = nullptr;
  const T* out_ = nullptr;
};

// The bytes up to the end of a body.  A writer takes them from a string, a
// view or a whole stream; a reader leaves them in place where the stream
// lets it (a view into the body, valid while the body's stream is neither
// used nor changed) and holds a copy otherwise.
class TBodyBytes {
public:
  TBodyBytes() = default;
  TBodyBytes(std::string bytes) : held_(std::move(bytes)) {}
  static TBodyBytes Viewing(std::string_view bytes) {
    TBodyBytes b;
    b.view_ = bytes;
    b.viewing_ = true;
    return b;
  }
  // The whole of source, from its start, when written.
  static TBodyBytes CopiedFrom(TStream& source) {
    TBodyBytes b;
    b.source_ = &source;
    return b;
  }

  std::string_view View() const {
    RV_ASSERT(source_ == nullptr);
    return viewing_ ? view_ : std::string_view(held_);
  }
  std::string Str() const { return std::string(View()); }
  bool Empty() const { return View().empty(); }

  void WriteTo(TStream& stream) const {
    if (source_) {
      source_->SetPosition(0);
      stream.CopyFrom(*source_, source_->Size());
      return;
    }
    const std::string_view bytes = View();
    stream.WriteBuffer(bytes.data(), bytes.size());
  }
  void ReadFrom(TStream& stream) {
    const auto remaining = static_cast<std::size_t>(stream.Remaining());
    const std::string_view window = stream.ReadWindow();
    source_ = nullptr;
    if (window.size() == remaining) {
      stream.SkipWindow(remaining);
      view_ = window;
      viewing_ = true;
      held_.clear();
    } else {
      held_ = stream.ReadBytes(static_cast<std::int64_t>(remaining));
      viewing_ = false;
    }
  }

private:
  std::string held_;
  std::string_view view_;
  TStream* source_ = nullptr;
  bool viewing_ = false;
};

namespace detail {
template <class T>
struct TObjectOf {
  using Type = T;
};
template <class T>
struct TObjectOf<TBodyRef<T>> {
  using Type = T;
};

template <class T>
T& Mutable(T& object) {
  return object;
}
template <class T>
T& Mutable(TBodyRef<T>& ref) {
  return ref.In();
}
template <class T>
const T& Constant(T& object) {
  return object;
}
template <class T>
const T& Constant(TBodyRef<T>& ref) {
  return ref.Constant();
}
}  // namespace detail

// Writes a body's fields into a stream.
class TBodyWriter {
public:
  explicit TBodyWriter(TStream& stream) : stream_(stream) {}

  bool Present(std::size_t) const { return true; }

  void Bool(const char*, const bool& v) { stream_.WriteBool(v); }
  void U8(const char*, const std::uint8_t& v) { stream_.WriteU8(v); }
  void I32(const char*, const std::int32_t& v) { stream_.WriteI32(v); }
  void I64(const char*, const std::int64_t& v) { stream_.WriteI64(v); }
  void U64(const char*, const std::uint64_t& v) { stream_.WriteU64(v); }
  void Double(const char*, const double& v) { stream_.WriteDouble(v); }
  void Text(const char*, const std::string& v) { Norv_WritePackedStr(v, stream_); }
  void WordText(const char*, const std::string& v) { Norv_WriteWordStr(v, stream_); }
  void Texts(const char*, const std::vector<std::string>& v) { Norv_WritePackedStrings(v, stream_); }
  void WordTexts(const char*, const std::vector<std::string>& v) { Norv_WriteWordStrings(v, stream_); }
  void Guid(const char*, const TGUID& v) { WriteGUID(stream_, v); }
  void Block(const char*, const std::string& v) {
    stream_.WriteI32(static_cast<std::int32_t>(v.size()));
    stream_.WriteBytes(v);
  }
  void Lines(const char*, const std::vector<std::string>& v) { stream_.WriteBytes(JoinLinesCrLf(v)); }
  void Rest(const char*, const TBodyBytes& v) { v.WriteTo(stream_); }
  template <class T>
  void Part(const char*, T& part) {
    if constexpr (requires { part.Encoded(); }) {
      if (part.Encoded()) return stream_.WriteBytes(*part.Encoded());
      part.Value.Fields(*this);
    } else {
      part.Fields(*this);
    }
  }
  template <class T>
  void Each(const char*, std::vector<T>& items) {
    for (T& item : items) item.Fields(*this);
  }

  // A record whose class saves it unchanged is written from a constant one.
  template <class T>
  void Object(const char*, T& object) {
    if constexpr (detail::SavesUnchanged<typename detail::TObjectOf<T>::Type>)
      detail::Constant(object).SaveToStream(stream_);
    else
      detail::Mutable(object).SaveToStream(stream_);
  }
  template <class T, class TSave, class TLoad>
  void Object(const char*, T& object, TSave&& save, TLoad&&) {
    if constexpr (std::is_invocable_v<TSave&, TStream&, const typename detail::TObjectOf<T>::Type&>)
      save(stream_, detail::Constant(object));
    else
      save(stream_, detail::Mutable(object));
  }

private:
  TStream& stream_;
};

// Reads a body's fields from a stream.
class TBodyReader {
public:
  explicit TBodyReader(TStream& stream) : stream_(stream) {}

  bool Present(std::size_t bytes) { return stream_.Remaining() >= static_cast<std::int64_t>(bytes); }

  void Bool(const char*, bool& v) { v = stream_.ReadBool(); }
  void U8(const char*, std::uint8_t& v) { v = stream_.ReadU8(); }
  void I32(const char*, std::int32_t& v) { v = stream_.ReadI32(); }
  void I64(const char*, std::int64_t& v) { v = stream_.ReadI64(); }
  void U64(const char*, std::uint64_t& v) { v = stream_.ReadU64(); }
  void Double(const char*, double& v) { v = stream_.ReadDouble(); }
  void Text(const char*, std::string& v) { v = Norv_ReadPackedStr(stream_); }
  void WordText(const char*, std::string& v) { v = Norv_ReadWordStr(stream_); }
  void Texts(const char*, std::vector<std::string>& v) { Norv_ReadPackedStrings(v, stream_); }
  void WordTexts(const char*, std::vector<std::string>& v) {
    v.clear();
    Norv_ReadWordStrings(stream_, v);
  }
  void Guid(const char*, TGUID& v) { v = ReadGUID(stream_); }
  void Block(const char*, std::string& v) { v = stream_.ReadBytes(stream_.ReadI32()); }
  void Lines(const char*, std::vector<std::string>& v) {
    TBodyBytes rest;
    rest.ReadFrom(stream_);
    v = SplitTextLines(rest.View());
  }
  void Rest(const char*, TBodyBytes& v) { v.ReadFrom(stream_); }
  template <class T>
  void Part(const char*, T& part) {
    if constexpr (requires { part.Encoded(); })
      part.Value.Fields(*this);
    else
      part.Fields(*this);
  }
  template <class T>
  void Each(const char*, std::vector<T>& items) {
    items.clear();
    while (stream_.Remaining() > 0) items.emplace_back().Fields(*this);
  }

  template <class T>
  void Object(const char*, T& object) {
    detail::Mutable(object).LoadFromStream(stream_);
  }
  template <class T, class TSave, class TLoad>
  void Object(const char*, T& object, TSave&&, TLoad&& load) {
    load(stream_, detail::Mutable(object));
  }

private:
  TStream& stream_;
};

template <class TBody>
void WriteBody(TStream& stream, TBody&& body) {
  TBodyWriter writer(stream);
  body.Fields(writer);
}

template <class TBody>
void ReadBody(TStream& stream, TBody& body) {
  TBodyReader reader(stream);
  body.Fields(reader);
}

// A nested part of a body that a writer may encode ahead, while it holds
// what the part's records need (a lock), and write later with the rest.
template <class T>
class TBodyPart {
public:
  T Value;  // read into, or written when not encoded ahead

  template <class TFrom>
  void EncodeAhead(TFrom&& part) {
    TMemoryStream stream;
    WriteBody(stream, part);
    encoded_ = std::move(stream.Bytes());
  }
  const std::string* Encoded() const { return encoded_ ? &*encoded_ : nullptr; }

private:
  std::optional<std::string> encoded_;
};

}  // namespace rv
