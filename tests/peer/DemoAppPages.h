#pragma once

#include <QByteArray>

namespace peer {

// The pages of the demo's web applications: small games a user can play through, in Polish,
// drawn for the phone's 320-point width. Both carry the title "Demo", by which tests know a
// demo page has loaded.
struct DemoAppPages {
    static QByteArray guessingGame(); // "Gra": a number from 1 to 100 to guess
    static QByteArray boardGame();    // "Plansza": noughts and crosses against the page
};

} // namespace peer
