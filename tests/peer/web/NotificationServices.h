#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <utility>

namespace peer {

class WebServiceFixture;

// The notification service's web side on a web-service fixture, with the shop and the
// master-id directory a gift acceptance needs:
// - "POST /notifications/state/uin,{number}": records each state report (id, state) with its
//   "Authorization" header; answers 200, or 500 while `failStates`.
// - "POST /notifications/notifications.json": keeps each notification's body as sent and its
//   "Authorization" header; answers 201, or 500 while `failNotifications`.
// - "GET /templates/lang,pl[?version=N]": {"result": {"status", "templates", "templatesVersion"}}
//   with `templates` at `templatesVersion`; or 500, a page that is no JSON, status 1, or the
//   answer held back until released (`templatesAnswer`). Every request is counted.
// - "GET /dictionaries/dictionaries/lang,pl/id,{id}": the dictionary's items at its version,
//   from `dictionaries`; 404 for an unknown one.
// - "GET /icons/{30x30|60x60}/{id}.png": a PNG of that size; 404 for the id "missing".
// - "PUT /shop/tavoshopMyProductAccept/{giftId}": 200 when the request carries
//   "Authorization: TavoInternalAuth <alias> masterId/<master id>" for a known alias, else 401;
//   500 while `failShop`. The bodies taken are kept.
// - "GET /masterid/masterID/{alias}": "<masterID>{id}</masterID>" from `masterIds`; an alias
//   of `aliasesWithoutTags` gets a page without the tags; any other 500.
class NotificationServices {
public:
    enum class TemplatesAnswer { Ok, Error500, NotJSON, Status1, Stalled };

    explicit NotificationServices(WebServiceFixture& fixture);

    QString notificationsBase() const;
    QString templatesBase() const;
    QString dictionariesBase() const;
    QString iconsBase() const;
    QString shopBase() const;
    QString masterIdBase() const;

    // A template of the given text and fields, with its text variants as the service sends them.
    static QJsonObject templateWith(const QString& plain, const QJsonObject& fields, const QString& iconId = {});

    bool failStates = false;
    QList<std::pair<QString, QString>> states;   // (id, state), in order
    QList<QByteArray> stateAuthorizations;
    // Told of each state report taken (id, state).
    std::function<void(const QString&, const QString&)> onState;

    bool failNotifications = false;
    QList<QByteArray> sentNotifications;
    QList<QByteArray> sentNotificationAuthorizations;

    TemplatesAnswer templatesAnswer = TemplatesAnswer::Ok;
    QJsonObject templates;
    int templatesVersion = 1;
    int templatesRequests = 0;

    struct Dictionary {
        int version = 1;
        QMap<QString, QString> labels;
    };
    QMap<QString, Dictionary> dictionaries;
    int dictionaryRequests = 0;

    // Draws the icon of an id at a size in place of the plain square; none: the square.
    std::function<QImage(const QString& id, int size)> iconPicture;

    bool failShop = false;
    QMap<QString, QString> masterIds;
    QList<QString> aliasesWithoutTags;
    QList<QByteArray> shopBodies;
    QList<QString> shopGifts; // as sent, still escaped

private:
    WebServiceFixture& fixture_;
};

} // namespace peer
