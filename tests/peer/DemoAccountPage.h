#pragma once

#include <QByteArray>
#include <QString>

namespace peer {

// The demo account's own page, "Mój profil" of the application menu, as the account pages serve
// it: a small Polish page laid out for the phone's 320-point width, in light or dark colours as
// the client asks, with the account's avatar (fetched from the demo's avatar server, so the
// picture the user set shows here as everywhere), name and number and what the demo knows of
// it (its entry in the public directory and its mail address). A demo account's data is only
// looked at here.
class DemoAccountPage {
public:
    struct Account {
        QString number;
        QString name;
        // 0: not given.
        int age = 0;
        // 1 a woman, 2 a man, as the directory tells it; 0: not given.
        int gender = 0;
        QString city;
        QString email;
        // The avatar's address on the avatar server, at the size the page draws it, doubled.
        QString avatar;
    };

    // `theme` as the client asks for it: "dark" for the night theme, anything else light.
    static QByteArray page(const Account& account, const QString& theme);
};

} // namespace peer
