#pragma once

#include <google/protobuf/descriptor.h>

// The root of the wire schema. Its extension registry is the pool of the generated message
// types: every extension the schema declares is filed there under (extended type, number).
// The schema declares none, so a lookup finds nothing and fields numbered 1001 to 1999 in
// incoming data stay among the unrecognised fields.
class QxprotocolRoot {
public:
    static const google::protobuf::DescriptorPool& extensionRegistry();
    // The descriptor filed under the extended type's full name and the field number, or null.
    static const google::protobuf::FieldDescriptor* extensionForTypeNumber(const std::string& extendedType,
                                                                           int number);
};
