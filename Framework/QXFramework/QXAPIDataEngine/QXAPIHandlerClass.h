#pragma once

#include <QString>

#include <memory>
#include <typeinfo>

class QXAPIDataEngine;
class QXAPIHandler;
class QXContext;

// A handler class as the engine keeps it: how to make an instance for one request
// (initWithContext) and the class operation registerRequestsInAPIDataEngine. Two values are
// the same class when they make the same handler.
struct QXAPIHandlerClass {
    using Make = std::shared_ptr<QXAPIHandler> (*)(const std::shared_ptr<QXContext>& context);
    using Register = void (*)(QXAPIDataEngine& engine);

    Make make = nullptr;
    Register registerRequestsInAPIDataEngine = nullptr;
    const char* name = "";

    template <class Handler>
    static QXAPIHandlerClass of()
    {
        return {[](const std::shared_ptr<QXContext>& context) -> std::shared_ptr<QXAPIHandler> {
                    return std::make_shared<Handler>(context);
                },
                [](QXAPIDataEngine& engine) { Handler::registerRequestsInAPIDataEngine(engine); },
                typeid(Handler).name()};
    }

    bool isValid() const { return make != nullptr; }
    bool operator==(const QXAPIHandlerClass& other) const { return make == other.make; }
};
