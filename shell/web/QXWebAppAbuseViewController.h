/*
 * Fills in the feedback screen's hooks for abuse reports: where the text goes and what the user is
 * told. Layout, hint and keyboard handling stay in the base class.
 */
#pragma once

#include "shell/web/QXWebAppFeedbackViewController.h"

// Reporting a web application for abuse with a description.
class QXWebAppAbuseViewController : public QXWebAppFeedbackViewController {
public:
    // initWithContext:andDelegate:andShortName:
    static std::shared_ptr<QXWebAppAbuseViewController> initWithContextAndDelegateAndShortName(
        const std::shared_ptr<QXContextMutable>& context, const std::shared_ptr<QXWebAppController>& delegate,
        const QString& shortName);
    // Public because std::make_shared in the factory has to reach it.
    QXWebAppAbuseViewController(std::weak_ptr<QXContextMutable> context, std::weak_ptr<QXWebAppController> delegate,
                                QString shortName);

protected:
    void send(const std::shared_ptr<QXContextMutable>& context, const QString& text, const QString& name,
              std::function<void(bool accepted)> finished) override;
    QString nothingToSendMessage() const override;
    QString sentMessage() const override;
    // With true, keyboardWillHide stretches the field back to the bottom of the view.
    bool restoresTextHeightWhenKeyboardHides() const override { return true; }
};
