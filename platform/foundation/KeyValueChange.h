#pragma once

#include "platform/foundation/IndexSet.h"

#include <QFlags>
#include <QVariant>

namespace fnd {

// What an observer is told about one change of one key path.
struct KeyValueChange {
    enum Kind {
        Setting = 1,     // the whole value was set
        Insertion = 2,   // objects were added to a to-many relation
        Removal = 3,     // objects were taken out of a to-many relation
        Replacement = 4, // objects of an ordered to-many relation were replaced in place
    };

    Kind kind = Setting;
    // Setting: the value after (New) and before (Old) the change, as valueForKeyPath reads them.
    // To-many changes: QVariantLists of the objects concerned — inserted objects and the new
    // objects of a replacement in newValue, removed and replaced objects in oldValue.
    // Present only when the observer asked for them (New, Old); never in a prior notice's newValue.
    QVariant newValue;
    QVariant oldValue;
    // Ordered to-many changes: the indexes concerned (in the collection after an insertion, before
    // a removal). Empty for Setting and for unordered (set) changes.
    IndexSet indexes;
    // The notice sent before the change (asked for with Prior); the notice after has it false.
    bool isPrior = false;
};

enum class ObservingOption : unsigned {
    New = 0x01,     // the change carries newValue
    Old = 0x02,     // the change carries oldValue
    Initial = 0x04, // one notice (kind Setting) at once, before addObserver returns
    Prior = 0x08,   // a notice before each change as well as after it
};
Q_DECLARE_FLAGS(ObservingOptions, ObservingOption)

} // namespace fnd

Q_DECLARE_OPERATORS_FOR_FLAGS(fnd::ObservingOptions)
