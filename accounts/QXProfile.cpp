/*
 * Reads and writes the account's record through its model. Without a model the getters give 0,
 * false or an empty string, and the setters leave everything as it is. A real change of number or
 * password also passes through setAuthorizedFalseIfSet(), while setting the same value again keeps
 * the authorisation.
 */
#include "accounts/QXProfile.h"

#include "accounts/QXProfileManager.h"
#include "accounts/QXProfileModel.h"

#include "platform/store/Context.h"

std::shared_ptr<QXProfile> QXProfile::initWithModelProfileManager(std::shared_ptr<QXProfileModel> model,
                                                                  const std::shared_ptr<QXProfileManager>& profileManager)
{
    // The private constructor rules out std::make_shared. Shared ownership is required, as
    // weak_from_this() yields an empty pointer without it.
    return std::shared_ptr<QXProfile>(new QXProfile(std::move(model), profileManager));
}

QXProfile::QXProfile(std::shared_ptr<QXProfileModel> model, const std::shared_ptr<QXProfileManager>& profileManager)
    : model_(std::move(model)), profileManager_(profileManager)
{
    // The counter is copied once; a later change in the manager has to be passed on with
    // setSwitchCntr().
    if (profileManager)
        switchCntr_ = profileManager->switchCntr();
}

QXProfile::~QXProfile() = default;

qint64 QXProfile::identifier() const
{
    return model_ ? model_->identifierValue() : 0;
}

bool QXProfile::isEditable() const
{
    return model_ && model_->editable();
}

bool QXProfile::isAuthorized() const
{
    return model_ && model_->authorized();
}

QString QXProfile::qxId() const
{
    return model_ ? model_->qxIdentifier() : QString();
}

void QXProfile::setQxId(const QString& qxId)
{
    // isEditable() is false without a model, so model_ can be used below without another check.
    if (!isEditable() || qxId == this->qxId())
        return;
    model_->setValueForKey(qxId, QStringLiteral("qxIdentifier"));
    setAuthorizedFalseIfSet();
}

QString QXProfile::qxPassword() const
{
    return model_ ? model_->qxPassword() : QString();
}

void QXProfile::setQxPassword(const QString& password)
{
    if (!model_ || password == qxPassword())
        return;
    // An empty password is stored as a null value. Clearing one that is already unset ends above,
    // because a null and an empty QString compare equal.
    model_->setValueForKey(password.isEmpty() ? QVariant() : QVariant(password), QStringLiteral("qxPassword"));
    setAuthorizedFalseIfSet();
}

void QXProfile::setAuthorizedFalseIfSet()
{
    if (isAuthorized())
        model_->setValueForKey(false, QStringLiteral("authorized"));
}

QString QXProfile::name() const
{
    return model_ ? model_->name() : QString();
}

void QXProfile::setName(const QString& name)
{
    if (model_)
        model_->setValueForKey(name, QStringLiteral("name"));
}

void QXProfile::setEditable(bool editable)
{
    if (model_)
        model_->setValueForKey(editable, QStringLiteral("editable"));
}

void QXProfile::setEmail(const QString& email)
{
    if (model_)
        model_->setValueForKey(email, QStringLiteral("email"));
}
