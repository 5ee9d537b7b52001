// Input: a body of the invitations service, read as the answer to each kind of request (with
// a success and a failure status) and as a cached buttons answer; and the same bytes as the
// JSON data of a server event whose invitations are filed. A reader answers its delegate
// exactly once; filing leaves no entry without an invitation id.
#include "modules/invitations/QXInvitationsAPI.h"
#include "modules/invitations/QXInvitationsList.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

class CountingDelegate : public QXInvitationsAPIDelegate {
public:
    void inviteToContactsFinishedSuccessfully() override { ++answers; }
    void inviteToContactsFinishedWithError(const QString&) override { ++answers; }
    void inviteToGameFinishedSuccessfully() override { ++answers; }
    void inviteToGameAlreadySend() override { ++answers; }
    void inviteToGameFinishedWithError(const QString&) override { ++answers; }
    void inviteStatusChangedSuccessfully() override { ++answers; }
    void inviteStatusChangedWithErrorAndErrorCodeAndResponseCode(const QString&, const QVariant&, int) override { ++answers; }
    void inviteButtonsReceivedSuccessfullyWithMessage(const std::optional<QStringList>& buttons,
                                                      const std::optional<QString>& message) override
    {
        if (buttons.has_value() != message.has_value() || (buttons && buttons->size() % 3 != 0))
            __builtin_trap();
        ++answers;
    }
    void inviteButtonsReceivedWithError(const QString&) override { ++answers; }
    int answers = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto delegate = std::make_shared<CountingDelegate>();
    const auto client = QXInvitationsAPI::initWithContextAndDelegate(nullptr, delegate);
    int expected = 0;
    for (const auto action : {QXInvitationsAPI::kInviteToContacts, QXInvitationsAPI::kInviteToGame,
                              QXInvitationsAPI::kChangeStatus, QXInvitationsAPI::kAnswerButtons})
        for (const int status : {200, 409, 500}) {
            client->readAnswerForAction(action, status, bytes);
            if (delegate->answers != ++expected)
                __builtin_trap();
        }
    client->handlingInviteButtonsDataForInvitationId(QString::fromUtf8(bytes), QStringLiteral("1"));
    if (delegate->answers != ++expected)
        __builtin_trap();

    QXInvitationsList list;
    QXInvitationsAPI::rememberAllInvitationsInList(QJsonDocument::fromJson(bytes).object().toVariantMap(), list);
    if (list.getDataForInvitation(QString()))
        __builtin_trap();
    return 0;
}
