#include "platform/ui/View.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ui {

// The demangled name follows the platform's C++ ABI, so both compilers we build with give
// the same text; only the last component is kept so that dumps read "Label", not
// "ui::Label" or "(anonymous namespace)::Probe".
QString View::className() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    int depth = 0;
    for (qsizetype i = name.size() - 1; i > 0; --i) {
        const QChar c = name.at(i);
        if (c == u'>')
            ++depth;
        else if (c == u'<')
            --depth;
        else if (depth == 0 && c == u':' && name.at(i - 1) == u':')
            return name.mid(i + 1);
    }
    return name;
}

} // namespace ui
