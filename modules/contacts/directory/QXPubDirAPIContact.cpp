/*
 * Fills in and words one directory person: the number passes a range check on its way in, and the
 * display texts are put together from whatever fields are present.
 */
#include "modules/contacts/directory/QXPubDirAPIContact.h"

#include "Framework/QXFramework/QXCategories/NSString+DateStyle.h"
#include "protocol/QXNumber.h"

#include <limits>

QXPubDirAPIContact QXPubDirAPIContact::initWithUin(std::optional<qint64> uin)
{
    QXPubDirAPIContact person;
    person.setUin(uin);
    return person;
}

void QXPubDirAPIContact::setUin(std::optional<qint64> uin)
{
    // A number out of range also clears an earlier one: after setUin(0) the person has no number.
    uin_ = uin && qxIsValidNumber(*uin) ? uin : std::nullopt;
}

QString QXPubDirAPIContact::showName() const
{
    if (!label_.isEmpty())
        return label_;
    return uin_ ? QString::number(*uin_) : QString();
}

QString QXPubDirAPIContact::ageAndCity() const
{
    QString text;
    // The upper bound keeps the narrowing to int exact; an age beyond it is left out like an
    // unknown one.
    if (age_ && *age_ >= 0 && *age_ <= std::numeric_limits<int>::max())
        text = stringWithAge(int(*age_));
    if (!city_.isEmpty())
        text += text.isEmpty() ? city_ : QStringLiteral(", ") + city_;
    return text;
}

bool QXPubDirAPIContact::isBot() const
{
    const QVariant bot = properties_.value(QStringLiteral("bot"));
    // Only a real boolean (or a number standing for one) counts; a text such as "yes" does not.
    if (bot.typeId() == QMetaType::Bool)
        return bot.toBool();
    if (bot.typeId() == QMetaType::Double || bot.typeId() == QMetaType::Int || bot.typeId() == QMetaType::LongLong)
        return bot.toDouble() != 0;
    return false;
}
