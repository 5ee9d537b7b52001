/*
 * Sets up three ads on an ad service it owns and makes them known through the configuration. Each
 * ad is a JSON description that the service starts and this code completes with picture addresses
 * for portrait and landscape. The constructor does all the work in order: it creates the service,
 * loads the fonts, stores the descriptions and then enters their addresses in the configuration.
 * The configuration is used only during construction, and no reference to it is kept.
 */
#include "tests/peer/DemoAds.h"

#include "tests/peer/AdService.h"
#include "tests/peer/ConfigurationService.h"

#include <QColor>
#include <QFontDatabase>
#include <QJsonObject>

namespace peer {

namespace {

// Makes the description that the chat and contact-list ads share; they differ only in name, colour
// and banner text.
QJsonObject bannerAd(AdService& service, const QString& name, const QColor& color, const QString& text)
{
    QJsonObject description = service.description(name, 5, 10, 20, 1000);
    // The suffixes give each picture of an ad its own name: for "demochat" these are demochat_p
    // and demochat_l here, demochat_pp and demochat_lp for the pre-landing.
    description.insert(QStringLiteral("banners"),
                       QJsonObject{{QStringLiteral("portrait"), service.imageURL(name + QStringLiteral("_p"), {color, 50, false, 0, 1, text})},
                                   {QStringLiteral("landscape"), service.imageURL(name + QStringLiteral("_l"), {color, 40, false, 0, 1, text})}});
    // The landscape picture carries only the first line of the portrait text.
    description.insert(QStringLiteral("prelanding"),
                       QJsonObject{{QStringLiteral("portrait"),
                                    service.imageURL(name + QStringLiteral("_pp"),
                                                     {QColor(30, 60, 140), 436, false, 0, 1,
                                                      QStringLiteral("Zajrzyj do nas!\nDotknij, aby przejść na stronę.")})},
                                   {QStringLiteral("landscape"),
                                    service.imageURL(name + QStringLiteral("_lp"),
                                                     {QColor(30, 60, 140), 276, false, 0, 1, QStringLiteral("Zajrzyj do nas!")})}});
    return description;
}

} // namespace

// The font database needs a QGuiApplication, so one must exist before this object is made.
DemoAds::DemoAds(const TestCertificateAuthority& authority, ConfigurationService& configuration)
    : service_(std::make_unique<AdService>(authority))
{
    // The pictures' texts need the font database: read while the server starts, not at the
    // first picture, which the one-threaded server would make a signing-in client's contact list wait behind.
    QFontDatabase::families();
    service_->setDescription(AdService::kChats, bannerAd(*service_, QStringLiteral("demochat"), QColor(230, 120, 20),
                                                         QStringLiteral("Reklama: pogadaj z nami")));
    service_->setDescription(AdService::kContacts, bannerAd(*service_, QStringLiteral("democontacts"), QColor(20, 150, 140),
                                                            QStringLiteral("Reklama: nowi znajomi czekają")));
    // The login ad is built apart from bannerAd because it has its own timing and gets no
    // pre-landing picture here.
    QJsonObject login = service_->description(QStringLiteral("demologin"), 0, 10, 0, 1);
    login.insert(QStringLiteral("banners"),
                 QJsonObject{{QStringLiteral("portrait"), service_->imageURL(QStringLiteral("demologin_p"),
                                                                             {QColor(120, 40, 160), 640, false, 0, 1,
                                                                              QStringLiteral("Reklama dnia\n\nPrzewiń w dół")})},
                             {QStringLiteral("landscape"), service_->imageURL(QStringLiteral("demologin_l"),
                                                                              {QColor(120, 40, 160), 280, false, 0, 1,
                                                                               QStringLiteral("Reklama dnia")})}});
    service_->setDescription(AdService::kLogin, login);
    // The entries come last, so that an address is handed out only once its ad has a description.
    // The chat and contacts entries hold it under "label", the login entry under "banner".
    configuration.setAdsEntry(QStringLiteral("chat"), QJsonObject{{QStringLiteral("label"), service_->locationURL(AdService::kChats)}});
    configuration.setAdsEntry(QStringLiteral("contacts"),
                              QJsonObject{{QStringLiteral("label"), service_->locationURL(AdService::kContacts)}});
    configuration.setAdsEntry(QStringLiteral("login"), QJsonObject{{QStringLiteral("banner"), service_->locationURL(AdService::kLogin)}});
}

// Defined here and not in the header, where AdService is only declared: unique_ptr needs the
// complete type to delete it.
DemoAds::~DemoAds() = default;

} // namespace peer
