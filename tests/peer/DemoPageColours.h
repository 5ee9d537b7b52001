#pragma once

#include <QString>

namespace peer {

// The colours of the demo's own pages (mail, the account page), in the client's light or dark
// theme, so that every page the demo draws looks like one product. `scheme` names the page's
// colour scheme to the engine, which draws what the page leaves to it (its scroll bar) to match.
struct DemoPageColours {
    QString page, card, text, muted, line, accent, scheme;

    // The style rule that declares the scheme.
    QString schemeRule() const { return QStringLiteral(":root{color-scheme:%1}").arg(scheme); }

    static DemoPageColours forTheme(const QString& theme)
    {
        if (theme == QLatin1String("dark"))
            return {QStringLiteral("#161618"), QStringLiteral("#222225"), QStringLiteral("#e8e8eb"),
                    QStringLiteral("#96969b"), QStringLiteral("#3a3a3e"), QStringLiteral("#5aa0f0"), QStringLiteral("dark")};
        return {QStringLiteral("#eef0f3"), QStringLiteral("#ffffff"), QStringLiteral("#1c1d21"),
                QStringLiteral("#6b6f78"), QStringLiteral("#dfe2e7"), QStringLiteral("#1f6fc5"), QStringLiteral("light")};
    }
};

} // namespace peer
