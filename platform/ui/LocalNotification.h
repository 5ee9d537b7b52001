#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace ui {

// A notification the application schedules for itself: shown at its fire date as a desktop
// notification (or handed straight to the application delegate when the application is
// active), carrying its user info back when the user opens it.
class LocalNotification {
public:
    QDateTime fireDate() const { return fireDate_; }
    void setFireDate(const QDateTime& date) { fireDate_ = date; }
    QString alertBody() const { return alertBody_; }
    void setAlertBody(const QString& body) { alertBody_ = body; }
    QString alertAction() const { return alertAction_; }
    void setAlertAction(const QString& action) { alertAction_ = action; }
    bool hasAction() const { return hasAction_; }
    void setHasAction(bool hasAction) { hasAction_ = hasAction; }
    QString alertLaunchImage() const { return alertLaunchImage_; }
    void setAlertLaunchImage(const QString& image) { alertLaunchImage_ = image; }
    QString soundName() const { return soundName_; }
    void setSoundName(const QString& name) { soundName_ = name; }
    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int badge) { badge_ = badge; }
    QVariantMap userInfo() const { return userInfo_; }
    void setUserInfo(const QVariantMap& info) { userInfo_ = info; }

private:
    QDateTime fireDate_;
    QString alertBody_;
    QString alertAction_;
    bool hasAction_ = true;
    QString alertLaunchImage_;
    QString soundName_;
    int badge_ = 0;
    QVariantMap userInfo_;
};

} // namespace ui
