#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include <memory>

namespace ui {
class ViewController;
} // namespace ui

// One call of a web app's page, from its arrival to its reply. Whatever acts for the call
// later (a question the user answers, the app information it waits for, the recipients picker,
// the notifications service) holds this object, so it can act for this call only: a newer call
// of the page never borrows an older call's confirmation, and an answer that comes back late
// still carries the id of the call it answers. The reply goes into the page that made the call,
// once; a second one is dropped.
class QXBridgeCall {
public:
    // `appName`: the name the app's agreements and rate limits are kept under.
    QXBridgeCall(QVariantMap message, QString appName, std::shared_ptr<ui::ViewController> screen);

    const QVariantMap& message() const { return message_; }
    const QString& appName() const { return appName_; }
    // The call's "method", the empty text without one.
    QString method() const;
    bool isAnswered() const { return answered_; }
    // The screen of the page that made the call; none once it is answered.
    const std::shared_ptr<ui::ViewController>& screen() const { return screen_; }

    // {"id": the call's id when it had one, "result": result}, run in the page as its script.
    void respondWithResult(const QVariantMap& result);
    // The same with {"status": status}.
    void respondWithStatus(qint32 status);

private:
    QVariantMap message_;
    QString appName_;
    // Held until the reply, so that a page closed on the way still receives it.
    std::shared_ptr<ui::ViewController> screen_;
    bool answered_ = false;
};
