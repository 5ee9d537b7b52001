#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

namespace peer {

// The demo account's web mail as a person sees it in the mail screen: a small Polish inbox laid
// out for the phone's 320-point width, a few letters of which each opens in place (the newest
// open from the start), in light or dark colours as the client asks. The page names the script
// object the client tells that the page is shown, so its call finds it.
class DemoMail {
public:
    // `theme` as the client asks for it: "dark" for the night theme, anything else light.
    // A letter opened from its row is read: the page says so to the server, which shows it read
    // in every later page (`read`, the letters' numbers from 1).
    static QByteArray inboxPage(const QString& theme, const QSet<int>& read);
};

} // namespace peer
