#pragma once

#include <memory>

namespace store {
class Model;
}

// The object model of the root store ("RootData"): profiles, their attributes, queued messages,
// notifications and toolbox entries, and the catalog of packages, bundles and modules.
class QXRootDataModel {
public:
    // The current model (a new, finalised instance each call).
    static std::shared_ptr<store::Model> model();
    // The model of store files written by older versions, whose profile records kept the
    // password in the file; such a store is recognised by its own stored model and taken over.
    static std::shared_ptr<store::Model> modelKeepingPasswordsInFile();
    // Makes the store's records objects of their classes (once per process).
    static void registerClasses();
};
