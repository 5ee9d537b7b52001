/*
 * Builds an account's profile page as one HTML string. The page function picks the colours for the
 * theme, gathers a row for each detail that is known, fills a numbered template and encodes it as
 * UTF-8. Text from the account is HTML-escaped before it enters the markup, while the colours and
 * the labels go in as they are. Nothing is kept here between calls.
 */
#include "tests/peer/DemoAccountPage.h"

#include "tests/peer/DemoPageColours.h"
#include "tests/peer/DemoPolishCount.h"

namespace peer {

namespace {

// Polish counts years in three forms, as in 1 rok, 3 lata, 5 lat, and the forms are passed in that
// order.
QString years(int age)
{
    return countedInPolish(age, QStringLiteral("rok"), QStringLiteral("lata"), QStringLiteral("lat"));
}

} // namespace

QByteArray DemoAccountPage::page(const Account& account, const QString& theme)
{
    const DemoPageColours colours = DemoPageColours::forTheme(theme);

    QString rows;
    // An empty value adds no row, so a detail not given is passed as an empty string. The label is
    // not escaped and must stay a literal of this code.
    const auto row = [&rows](const QString& label, const QString& value) {
        if (!value.isEmpty())
            rows += QStringLiteral("<div class=\"row\"><dt>%1</dt><dd>%2</dd></div>").arg(label, value.toHtmlEscaped());
    };
    // The name and number head the page.
    row(QStringLiteral("Płeć"), account.gender == 1   ? QStringLiteral("kobieta")
                                : account.gender == 2 ? QStringLiteral("mężczyzna")
                                                      : QString());
    // Age 0 means not given and becomes an empty string, so no row tells of zero years.
    row(QStringLiteral("Wiek"), account.age > 0 ? years(account.age) : QString());
    row(QStringLiteral("Miasto"), account.city);
    row(QStringLiteral("Adres e-mail"), account.email);

    // A single arg() call fills all ten places in one pass, so a "%1" typed in a name or city
    // stays text; chained calls would replace it. The values must keep the order of the numbers:
    // the rows are %9 and the scheme rule, first in the style, is %10.
    const QString html = QStringLiteral(
        "<!DOCTYPE html><html lang=\"pl\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=320, initial-scale=1\"><title>Mój profil</title><style>"
        "%10*{box-sizing:border-box}"
        "body{margin:0;padding:10px 8px;background:%1;color:%2;font:14px/1.35 Inter,'Helvetica Neue',Arial,sans-serif}"
        ".card{background:%4;border:1px solid %5;border-radius:8px;margin:0 0 10px}"
        ".who{display:flex;align-items:center;gap:12px;padding:12px}"
        ".avatar{flex:none;width:52px;height:52px;border-radius:50%}"
        ".who div{min-width:0}.who h1{margin:0;font-size:18px;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}"
        ".who p{margin:2px 0 0;color:%3;font-size:13px}"
        "h2{margin:0;padding:10px 12px 6px;font-size:13px;font-weight:600;color:%3;text-transform:uppercase;letter-spacing:.04em}"
        "dl{margin:0}.row{display:flex;justify-content:space-between;gap:10px;padding:9px 12px;border-top:1px solid %5}"
        "dt{color:%3;flex:none}dd{margin:0;text-align:right;overflow-wrap:anywhere}"
        ".note{margin:0 4px;color:%3;font-size:12px}"
        "</style></head><body>"
        "<section class=\"card who\"><img class=\"avatar\" alt=\"\" src=\"%6\">"
        "<div><h1>%7</h1><p>Numer QX %8</p></div></section>"
        "<section class=\"card\"><h2>Dane konta</h2><dl>%9</dl></section>"
        "<p class=\"note\">To konto demonstracyjne: jego dane można tu obejrzeć, ale nie zmienić.</p>"
        "</body></html>")
                             .arg(colours.page, colours.text, colours.muted, colours.card, colours.line, account.avatar.toHtmlEscaped(), account.name.toHtmlEscaped(),
                                  account.number.toHtmlEscaped(), rows, colours.schemeRule());
    return html.toUtf8();
}

} // namespace peer
