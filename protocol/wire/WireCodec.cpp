/*
 * Converts between protobuf messages and their bytes, writing unknown fields sorted by number and
 * then by wire type. parseInto fills a message and reports bad data apart from missing required
 * fields. encode checks the order of unknown fields at each nesting level and serializes directly
 * when it holds; otherwise it sorts a copy first, so the caller's message stays as it was.
 */
#include "protocol/wire/WireCodec.h"

#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace wire {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::UnknownField;
using google::protobuf::UnknownFieldSet;

} // namespace

namespace detail {

// Looks at the declared fields of this type alone. That is enough: without a message field here,
// there is no deeper level to visit.
bool nestsMessages(const google::protobuf::Descriptor* descriptor)
{
    for (int i = 0; i < descriptor->field_count(); ++i)
        if (descriptor->field(i)->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE)
            return true;
    return false;
}

// Equal neighbours count as ordered, so repeated entries pass: numbers 3, 5, 5 of one type are in
// order, 5, 3 are not.
bool unknownFieldsInOrder(const UnknownFieldSet& set)
{
    for (int i = 1; i < set.field_count(); ++i) {
        const UnknownField& a = set.field(i - 1);
        const UnknownField& b = set.field(i);
        if (a.number() > b.number() || (a.number() == b.number() && a.type() > b.type()))
            return false;
    }
    return true;
}

void serializeInto(const google::protobuf::MessageLite& message, QByteArray& out)
{
    // The size just taken is kept by the message: the writing uses it rather than sizing the
    // message a second time.
    const std::size_t size = message.ByteSizeLong();
    // The array must have its full size before data() is taken, as the serializer writes to the
    // pointer without a bounds check.
    out.resize(static_cast<qsizetype>(size));
    message.SerializeWithCachedSizesToArray(reinterpret_cast<std::uint8_t*>(out.data()));
}

} // namespace detail

namespace {

using detail::unknownFieldsInOrder;

// Visits `message` and every message nested in it.
template <class M, class Visit>
void forEachMessage(M& message, const Visit& visit)
{
    visit(message);
    const auto* reflection = message.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    // Lists only fields that are set, so the mutable access below reaches existing submessages and
    // does not create empty ones.
    reflection->ListFields(message, &fields);
    for (const FieldDescriptor* field : fields) {
        if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE)
            continue;
        if (field->is_repeated()) {
            const int count = reflection->FieldSize(message, field);
            for (int i = 0; i < count; ++i) {
                // Chosen at compile time: a const message has no mutable access, and the other
                // branch must not be instantiated for it.
                if constexpr (std::is_const_v<M>)
                    forEachMessage(reflection->GetRepeatedMessage(message, field, i), visit);
                else
                    forEachMessage(*reflection->MutableRepeatedMessage(&message, field, i), visit);
            }
        } else {
            if constexpr (std::is_const_v<M>)
                forEachMessage(reflection->GetMessage(message, field), visit);
            else
                forEachMessage(*reflection->MutableMessage(&message, field), visit);
        }
    }
}

bool allUnknownFieldsInOrder(const Message& message)
{
    // A message that cannot nest another has only its own set to look at, without listing fields.
    if (!detail::nestsMessages(message.GetDescriptor()))
        return unknownFieldsInOrder(message.GetReflection()->GetUnknownFields(message));
    bool ordered = true;
    forEachMessage(message, [&](const Message& m) {
        ordered = ordered && unknownFieldsInOrder(m.GetReflection()->GetUnknownFields(m));
    });
    return ordered;
}

void sortUnknownFields(Message& message)
{
    forEachMessage(message, [](Message& m) {
        UnknownFieldSet* set = m.GetReflection()->MutableUnknownFields(&m);
        if (unknownFieldsInOrder(*set))
            return;
        std::vector<int> order(static_cast<std::size_t>(set->field_count()));
        for (int i = 0; i < set->field_count(); ++i)
            order[static_cast<std::size_t>(i)] = i;
        // Stable, because the order among values of one repeated field carries meaning: varints
        // 7=a, 3=b, 7=c become 3=b, 7=a, 7=c.
        std::stable_sort(order.begin(), order.end(), [set](int x, int y) {
            const UnknownField& a = set->field(x);
            const UnknownField& b = set->field(y);
            return a.number() != b.number() ? a.number() < b.number() : a.type() < b.type();
        });
        UnknownFieldSet sorted;
        for (int i : order)
            sorted.AddField(set->field(i));
        set->Swap(&sorted);
    });
}

} // namespace

Failure parseInto(google::protobuf::MessageLite& message, QByteArrayView bytes)
{
    // The protobuf call takes an int length, so a larger size would be cut by the cast. Clearing
    // keeps content from an earlier parse from passing for this one's.
    if (bytes.size() > INT_MAX) {
        message.Clear();
        return Failure::InvalidData;
    }
    // The partial form accepts missing required fields, which lets the next check report them as
    // Uninitialized; the message then still holds what was parsed.
    if (!message.ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size())))
        return Failure::InvalidData;
    if (!message.IsInitialized())
        return Failure::Uninitialized;
    return Failure::None;
}

QByteArray encode(const google::protobuf::Message& message)
{
    // The recursion goes one level deep: the copy is sorted throughout, so its own check passes
    // and it is serialized.
    if (!allUnknownFieldsInOrder(message)) {
        std::unique_ptr<Message> copy(message.New());
        copy->CopyFrom(message);
        sortUnknownFields(*copy);
        return encode(*copy);
    }
    QByteArray out;
    detail::serializeInto(message, out);
    return out;
}

} // namespace wire
