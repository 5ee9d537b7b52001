/*
 * Gives directory tests one base fixture with a loopback directory, its address in the
 * configuration and its handler registered in the context.
 */
#pragma once

#include "tests/modules/contacts/ContactsTestSupport.h"
#include "tests/peer/PublicDirectoryService.h"

#include "modules/contacts/directory/QXPubDirAPIHandler.h"

namespace contacts_test {

// The contacts fixture whose configuration also names the loopback public directory.
class DirectoryTest : public ContactsTest {
protected:
    void SetUp() override
    {
        ContactsTest::SetUp();
        // This sets a whole configurator, so "unicontacter" has to be named again beside "pubdir".
        configuration->setCurrentConfigurator(
            configuratorWithServices({{QStringLiteral("unicontacter"), apiURL(service.baseURL().toString())},
                                      {QStringLiteral("pubdir"), apiURL(directory.baseURL().toString())}}));
        QXPubDirAPIHandler::registerInContext(context);
    }

    peer::PublicDirectoryService directory{kToken};
};

} // namespace contacts_test
