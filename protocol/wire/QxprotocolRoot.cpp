/*
 * Looks up protobuf extensions by type name and field number in the generated descriptor pool,
 * after making sure the schema's file is registered there.
 */
#include "protocol/wire/QxprotocolRoot.h"

#include "protocol/qxprotocol.pb.h"

const google::protobuf::DescriptorPool& QxprotocolRoot::extensionRegistry()
{
    // Touching a generated type makes sure the schema's file is in the pool.
    (void)SrvWelcome::descriptor();
    return *google::protobuf::DescriptorPool::generated_pool();
}

const google::protobuf::FieldDescriptor* QxprotocolRoot::extensionForTypeNumber(const std::string& extendedType,
                                                                                int number)
{
    const auto& pool = extensionRegistry();
    const google::protobuf::Descriptor* type = pool.FindMessageTypeByName(extendedType);
    // An unknown type name ends in null here, since the search by number needs a descriptor.
    return type ? pool.FindExtensionByNumber(type, number) : nullptr;
}
