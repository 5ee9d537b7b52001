/*
 * Builds a small mailbox as one self-contained HTML page: a list of rows, the letters they open,
 * and the style and script that work them. The letters come from a fixed table, and the caller
 * supplies the theme and the numbers of those already read, so nothing is kept here between calls.
 * One pass over the table makes the rows, the articles and the unread count, which are then put
 * into the page template. Opening a letter needs no new page, as the style shows whichever article
 * the link's fragment names; the script reports the reading back in a request.
 */
#include "tests/peer/DemoMail.h"

#include "tests/peer/DemoPageColours.h"
#include "tests/peer/DemoPolishCount.h"

#include <QStringList>

namespace peer {

namespace {

// The texts go into the page as HTML without escaping, which lets a body carry <br>; a literal <
// or & has to be written as an entity.
struct Letter {
    const char* sender;
    const char* subject;
    // Shown as written and never parsed, so it has no say in the order of the rows.
    const char* time;
    const char* body;
    // The state before any reading: the set of read numbers can clear it but not set it.
    bool unread;
};

// Newest first. A letter's place, counted from 1, is its number in links, article ids and the read
// set, so inserting or reordering letters changes which ones a set of read numbers means.
const Letter kLetters[] = {
    {"Kasia Nowak", "Sobotni wypad w góry", "10:42",
     "Cześć! W sobotę jedziemy w Beskidy, wyjazd o 7:00 spod dworca. Weź buty na zmianę i coś ciepłego, "
     "wieczorem ognisko. Dasz znać do czwartku, czy jedziesz?<br><br>Kasia",
     true},
    {"Biblioteka Miejska", "Przypomnienie o zwrocie książki", "wczoraj",
     "Uprzejmie przypominamy, że termin zwrotu książki „Lalka” mija w piątek. Możesz przedłużyć wypożyczenie "
     "w swoim koncie czytelnika.",
     true},
    {"Marek Wiśniewski", "Zdjęcia z urodzin", "pon.",
     "Wrzuciłem zdjęcia z imprezy na dysk, folder „Urodziny”. Zobacz zwłaszcza to z tortem :)", false},
    {"Zespół QX", "Witaj w poczcie QX", "12 gru",
     "Twoja skrzynka jest gotowa. Pocztę czytasz tutaj, w aplikacji, a listy przychodzą na Twój adres "
     "w domenie qx.pl.",
     false},
};

// "2 nieprzeczytane", in the form Polish gives the number (the page's script says the same).
QString unreadLine(int count)
{
    if (count == 0)
        return QStringLiteral("wszystkie przeczytane");
    // The script's copy gives 22 "nieprzeczytane" but 12 "nieprzeczytanych", since 12 to 14 are
    // excepted from the endings 2 to 4; a change of wording has to be made in both places.
    return countedInPolish(count, QStringLiteral("nieprzeczytana"), QStringLiteral("nieprzeczytane"),
                           QStringLiteral("nieprzeczytanych"));
}

} // namespace

// Numbers in `read` that match no letter, or one not marked unread, change nothing.
QByteArray DemoMail::inboxPage(const QString& theme, const QSet<int>& read)
{
    const DemoPageColours colours = DemoPageColours::forTheme(theme);

    QString rows;
    QString letters;
    QString newest;
    int index = 0;
    int unread = 0;
    for (const Letter& letter : kLetters) {
        ++index;
        // With an empty set letters 1 and 2 count, giving 2; with {1} only letter 2 does. Letter 1
        // counts until its row is clicked, though it is displayed from the start.
        const bool isUnread = letter.unread && !read.contains(index);
        unread += isUnread ? 1 : 0;
        rows += QStringLiteral("<a class=\"row%1\" href=\"#l%2\"><span class=\"who\">%3</span><span class=\"when\">%4</span>"
                               "<span class=\"what\">%5</span></a>")
                    .arg(isUnread ? QStringLiteral(" unread") : QString())
                    .arg(index)
                    .arg(QString::fromUtf8(letter.sender), QString::fromUtf8(letter.time), QString::fromUtf8(letter.subject));
        // The back link targets the page header, so no letter is the target any more and letter 1
        // shows again.
        const QString article = QStringLiteral("<article class=\"letter\" id=\"l%1\"><a class=\"back\" href=\"#skrzynka\">‹ Odebrane</a>"
                                  "<h2>%2</h2><p class=\"from\">%3 · %4</p><p>%5</p></article>")
                       .arg(index)
                       .arg(QString::fromUtf8(letter.subject), QString::fromUtf8(letter.sender), QString::fromUtf8(letter.time),
                            QString::fromUtf8(letter.body));
        // The newest letter stands last: it shows until another is opened (a later sibling of
        // the opened one hides it).
        if (index == 1)
            newest = article;
        else
            letters += article;
    }
    letters += newest;

    // All ten values go in with one arg() call, so a percent sign inside the rows or letters is
    // not taken for a place marker. The script's "n % 10" needs its space for the same reason:
    // "%10" would be replaced by the colour scheme rule. The click handler drops "unread" before
    // it counts, so the new total leaves out the opened letter and a second click sends nothing.
    // It cuts "#l" off the link, so "#l2" is reported as "?read=2".
    const QString html = QStringLiteral(
        "<!DOCTYPE html><html lang=\"pl\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=320, initial-scale=1\"><title>Odebrane</title><style>"
        "%10*{box-sizing:border-box}"
        "body{margin:0;background:%1;color:%2;font:14px/1.35 Inter,'Helvetica Neue',Arial,sans-serif}"
        "header{display:flex;justify-content:space-between;align-items:baseline;padding:10px 12px 6px}"
        "header h1{margin:0;font-size:18px}header span{color:%3;font-size:12px}"
        ".list{margin:0 8px;background:%4;border:1px solid %5;border-radius:8px;overflow:hidden}"
        ".row{display:grid;grid-template-columns:1fr auto;gap:2px 8px;padding:8px 10px;border-top:1px solid %5;"
        "color:%2;text-decoration:none}"
        ".row:first-child{border-top:0}.row .who{font-weight:600;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}"
        ".row .when{color:%3;font-size:12px}.row .what{grid-column:1/3;color:%3;white-space:nowrap;overflow:hidden;"
        "text-overflow:ellipsis}"
        ".row.unread .who::before{content:'';display:inline-block;width:7px;height:7px;margin-right:6px;border-radius:50%;"
        "background:%6;vertical-align:1px}.row.unread .what{color:%2}"
        ".letter{display:none;margin:10px 8px;padding:10px 12px;background:%4;border:1px solid %5;border-radius:8px}"
        ".letter h2{margin:6px 0 2px;font-size:16px}.letter .from{margin:0 0 8px;color:%3;font-size:12px}"
        ".letter p{margin:0 0 6px}.back{color:%6;text-decoration:none;font-size:13px}"
        ".letter:target{display:block}"
        "#l1{display:block}.letter:target~#l1{display:none}"
        "</style><script>"
        // The client tells the page it is shown in the application.
        "var qx={shown:false,loaded:function(){qx.shown=true;}};"
        // A letter opened from its row is read: its dot goes, the count follows, the server is told.
        "function unreadLine(n){return n==0?'wszystkie przeczytane':n==1?'1 nieprzeczytana':"
        "(n % 10>=2&&n % 10<=4&&(n % 100<12||n % 100>14))?n+' nieprzeczytane':n+' nieprzeczytanych';}"
        "document.addEventListener('click',function(e){var r=e.target.closest('.row.unread');if(!r)return;"
        "r.classList.remove('unread');document.getElementById('nowe').textContent="
        "unreadLine(document.querySelectorAll('.row.unread').length);"
        "fetch('?read='+r.getAttribute('href').substring(2),{credentials:'same-origin'});});"
        "</script></head><body>"
        "<header id=\"skrzynka\"><h1>Odebrane</h1><span id=\"nowe\">%9</span></header>"
        "<nav class=\"list\">%7</nav>%8</body></html>")
                             .arg(colours.page, colours.text, colours.muted, colours.card, colours.line, colours.accent, rows, letters,
                                  unreadLine(unread), colours.schemeRule());
    return html.toUtf8();
}

} // namespace peer
