#pragma once

#include "protocol/qxprotocol.pb.h"

#include <google/protobuf/unknown_field_set.h>

#include <QByteArray>
#include <QByteArrayView>

#include <concepts>
#include <optional>
#include <utility>

// The few things the protocol asks of its message codec beyond what libprotobuf's generated
// classes do themselves: decoding that never throws and tells an undecodable body from one
// that lacks a required field, a `build` that refuses an incomplete message, and an encoding
// that writes unrecognised fields in field-number order (libprotobuf keeps arrival order).
// Everything else (presence flags, defaults, extension ranges, unknown fields kept on decode,
// merging) is the generated code's.
//
// A message type is used as its own builder: fill a value, then `wire::build` it. Nine types
// declare a field named `data`; its accessor keeps that name and the encoding is
// `wire::encode`, so the two never meet.
namespace wire {

enum class Failure {
    None,
    InvalidData,   // the bytes are not a well-formed encoding that ends cleanly
    Uninitialized, // a required field is missing somewhere in the message
};

// Decodes `bytes` into `message` (which is cleared first). Returns Failure::None on success.
// Reads nothing outside `bytes`.
Failure parseInto(google::protobuf::MessageLite& message, QByteArrayView bytes);

// The decoded message, or nothing when the bytes don't decode or lack a required field.
template <class T>
std::optional<T> parse(QByteArrayView bytes, Failure* failure = nullptr)
{
    std::optional<T> message(std::in_place);
    const Failure result = parseInto(*message, bytes);
    if (failure)
        *failure = result;
    if (result != Failure::None)
        message.reset();
    return message;
}

// A builder's `build`: the message when every required field (at every depth) is present.
template <class T>
std::optional<T> build(T&& builder)
{
    if (!builder.IsInitialized())
        return std::nullopt;
    return std::optional<T>(std::move(builder));
}

// The same check without moving the message: the builder itself when it is complete, else null.
template <class T>
const T* built(const T& builder)
{
    return builder.IsInitialized() ? &builder : nullptr;
}

// The encoding: the declared fields in number order, then extensions, then the unrecognised
// fields in number order (by wire type under one number: varint, fixed32, fixed64,
// length-delimited, group; each kind in arrival order). Exactly ByteSizeLong() bytes.
// Incomplete messages are encoded as they stand (buildPartial's counterpart).
QByteArray encode(const google::protobuf::Message& message);

namespace detail {
bool nestsMessages(const google::protobuf::Descriptor* descriptor);
bool unknownFieldsInOrder(const google::protobuf::UnknownFieldSet& fields);
// The bytes exactly as the generated code writes them, in place of what `out` held (its
// storage is kept when it is large enough).
void serializeInto(const google::protobuf::MessageLite& message, QByteArray& out);
} // namespace detail

// The same encoding for a message of a known generated type, written into `out` in place of
// what it held: storage kept from one message to the next spares an allocation for each (each
// received text's acknowledgement is encoded so and copied into its frame at once). A type
// that cannot nest another message and whose own unrecognised fields are in order (every
// message the client builds) is written at once, without looking at it through reflection.
template <class T>
    requires std::derived_from<T, google::protobuf::Message>
QByteArrayView encodeInto(const T& message, QByteArray& out)
{
    static const bool nests = detail::nestsMessages(T::descriptor());
    if (!nests && detail::unknownFieldsInOrder(message.unknown_fields()))
        detail::serializeInto(message, out);
    else
        out = encode(static_cast<const google::protobuf::Message&>(message));
    return out;
}

template <class T>
    requires std::derived_from<T, google::protobuf::Message>
QByteArray encode(const T& message)
{
    QByteArray out;
    encodeInto(message, out);
    return out;
}

} // namespace wire
