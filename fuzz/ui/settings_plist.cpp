// Input: a settings description (a property list in XML); every setting read from it is
// asked for everything the screens ask.
#include "platform/ui/settings/SettingsPropertyList.h"
#include "platform/ui/settings/SettingsSpecifier.h"
#include "platform/ui/settings/SettingsSpecifierKeys.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariant> plist = ui::readSettingsPropertyList(input);
    if (!plist)
        return 0;
    for (const QVariant& entry : plist->toMap().value(ui::kSettingsPreferenceSpecifiers).toList()) {
        const ui::SettingsSpecifier specifier(entry.toMap(), {});
        specifier.boolForValue(QVariant());
        specifier.titleForValue(specifier.defaultValue());
        specifier.minimumValue();
        specifier.maximumValue();
        specifier.keyboardType();
        specifier.viewControllerClass();
    }
    return 0;
}
