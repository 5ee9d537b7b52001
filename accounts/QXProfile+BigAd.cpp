/*
 * Loads an ad after a sign-in unless one was already displayed that local day, and hands it to the
 * application delegate to show. The access token starts this, but loading waits for the
 * public-directory data or a failed answer to its request. One flag marks a load still due,
 * another that its result belongs to the live session. The loader reports through a listener, and
 * displaying the ad stores the date the next check reads.
 */
#include "accounts/QXProfile.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "accounts/QXBigAdLoader.h"
#include "accounts/QXProfileDelegate.h"
#include "accounts/QXProfileModel.h"
#include "platform/foundation/Clock.h"

#include <QDateTime>

#include <utility>

namespace {

const QString kBigAdDisplayedDateKey = QStringLiteral("bigAdDisplayedDate");

// Two times on one calendar day: at most a day apart and on the same day of the month.
bool isTheSameDay(const QDateTime& a, const QDateTime& b)
{
    // Each test covers for the other: 23:00 and 01:00 can be two hours apart on different days,
    // while the 5th of two months shares a day number.
    return std::abs(a.secsTo(b)) <= 86400 && a.toLocalTime().date().day() == b.toLocalTime().date().day();
}

} // namespace

// The loader holds its delegate weakly: this small object stands for the profile.
class QXProfile::BigAdListener : public QXBigAdDelegate {
public:
    explicit BigAdListener(std::weak_ptr<QXProfile> profile) : profile_(std::move(profile)) {}
    void bigAdDidDisplay(QXBigAdLoader& ad) override
    {
        if (const auto profile = profile_.lock())
            profile->bigAdDidDisplay(ad);
    }
    void bigAdFinishedLoading(QXBigAdLoader& ad) override
    {
        if (const auto profile = profile_.lock())
            profile->bigAdFinishedLoading(ad);
    }
    void bigAdFailedToLoad(QXBigAdLoader& ad) override
    {
        if (const auto profile = profile_.lock())
            profile->bigAdFailedToLoad(ad);
    }

private:
    std::weak_ptr<QXProfile> profile_;
};

QDateTime QXProfile::bigAdDisplayDate() const
{
    // A stored time that is no time reads as never.
    const QString stored = model_ ? model_->attributeValueForName(kBigAdDisplayedDateKey).toString() : QString();
    const double seconds = qxCheckedSecondsSince1970(stored).value_or(0);
    const qint64 milliseconds = qint64(seconds * 1000);
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

void QXProfile::setBigAdDisplayDate()
{
    if (!model_)
        return;
    // Seconds with six decimals keep the milliseconds: 1500 ms is stored as "1.500000" and read
    // back as 1500.
    const double now = double(fnd::Clock::shared()->now().toMSecsSinceEpoch()) / 1000.0;
    model_->setAttributeValueForName(QString::asprintf("%f", now), kBigAdDisplayedDateKey);
    saveRecord();
}

bool QXProfile::shouldLoadBigAd() const
{
    // A full sign-out removes this attribute, so the next sign-in loads an ad even on the same
    // day.
    if (!model_ || model_->attributeValueForName(kBigAdDisplayedDateKey).isNull())
        return true;
    return !isTheSameDay(bigAdDisplayDate(), fnd::Clock::shared()->now());
}

void QXProfile::bigAdAccessTokenReceived()
{
    if (!bigAd_) {
        bigAdListener_ = std::make_shared<BigAdListener>(weak_from_this());
        bigAd_ = QXBigAdLoader::make(context_.lock(), bigAdListener_);
    }
    isWaitingToLoadBigAd_ = shouldLoadBigAd();
    bigAdBelongsToTheSession_ = isWaitingToLoadBigAd_;
    // Without the directory data the flag stays set, and handleResult starts the load once the
    // directory answers, even with an error.
    if (isWaitingToLoadBigAd_ && hasPublicDirectoryData())
        loadAwaitedBigAd();
}

void QXProfile::bigAdSessionLost()
{
    isWaitingToLoadBigAd_ = false;
    bigAdBelongsToTheSession_ = false;
}

void QXProfile::loadAwaitedBigAd()
{
    if (!isWaitingToLoadBigAd_)
        return;
    // Cleared first, so a later directory answer does not start a second load.
    isWaitingToLoadBigAd_ = false;
    if (bigAd_)
        bigAd_->getDataForProfile(*this);
}

void QXProfile::resetBigAd()
{
    isWaitingToLoadBigAd_ = false;
    bigAdBelongsToTheSession_ = false;
    if (bigAd_)
        bigAd_->reset();
}

void QXProfile::bigAdDidDisplay(QXBigAdLoader&)
{
    // Dated on display, not on load: an ad that loaded but was not displayed does not use up the
    // day.
    setBigAdDisplayDate();
}

void QXProfile::bigAdFinishedLoading(QXBigAdLoader&)
{
    isWaitingToLoadBigAd_ = false;
    // Loaded after the session of its sign-in went away: the sign-in the user made is over.
    if (!std::exchange(bigAdBelongsToTheSession_, false))
        return;
    if (const auto delegate = QXProfileDelegate::applicationDelegate())
        delegate->showBigAd(bigAd_);
}

void QXProfile::bigAdFailedToLoad(QXBigAdLoader&)
{
    isWaitingToLoadBigAd_ = false;
    bigAdBelongsToTheSession_ = false;
}
