#pragma once

#include <QString>
#include <QVariant>

namespace store {

// Value kinds of an attribute and how they are stored:
//   Integer16/32/64, Boolean → INTEGER (a Boolean as 0 or 1);
//   Double → REAL; String → TEXT; Binary → BLOB;
//   Date → REAL, seconds since 2001-01-01 00:00:00 UTC (what the phone's store wrote),
//          read back as a UTC QDateTime with millisecond precision;
//   Array, Dictionary → BLOB, the value (QVariantList / QVariantMap of plain values) as CBOR.
enum class AttributeType {
    Integer16,
    Integer32,
    Integer64,
    Boolean,
    Double,
    String,
    Date,
    Binary,
    Array,
    Dictionary,
};

// One attribute of an entity, declared in C++:
//   entity.addAttribute(Attribute::make("qxPassword", AttributeType::String).setTransient());
struct Attribute {
    QString name;
    AttributeType type = AttributeType::String;
    bool optional = true;   // a non-optional attribute must have a value when saved
    bool transient = false; // kept in memory only, never written to the file
    bool indexed = false;   // an index on the column (fetches by this key)
    QVariant defaultValue;  // given to new objects (and to rows that gain the attribute by migration)

    static Attribute make(QString name, AttributeType type)
    {
        Attribute a;
        a.name = std::move(name);
        a.type = type;
        return a;
    }
    Attribute& setOptional(bool value) { optional = value; return *this; }
    Attribute& setTransient(bool value = true) { transient = value; return *this; }
    Attribute& setIndexed(bool value = true) { indexed = value; return *this; }
    Attribute& setDefaultValue(QVariant value) { defaultValue = std::move(value); return *this; }
};

const char* attributeTypeName(AttributeType type);
bool isIntegerType(AttributeType type);

} // namespace store
