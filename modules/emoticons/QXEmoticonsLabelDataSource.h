#pragma once

#include "modules/emoticons/QXEmoticon.h"
#include "modules/emoticons/QXNewEmoticonLabelDataSource.h"
#include "modules/emoticons/QXTextMeasure.h"
#include "platform/ui/Range.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

// The emoticon table as bundled with the application.
inline const QString kQXEmoticonsTablePath = QStringLiteral(":/emoticons/emots.json");

// The emoticon table of the client and the refactoring of message texts: loads the table once,
// finds its codes in a text (case-insensitively, longest code first, none inside a web or e-mail
// address),
// splits the text into pieces, emoticons and line breaks fitted to a width, measures the lines,
// and caches both results. Shared by every label, the message cells and the emoticon keyboard.
// Whether codes are recognised follows the emoticons preference (0: not at all).
class QXEmoticonsLabelDataSource : public QXNewEmoticonLabelDataSource {
public:
    // Cached results kept at most per cache; a full cache starts afresh.
    static constexpr qsizetype kCacheLimit = 20000;

    // The one instance over the bundled table, made on first call.
    static std::shared_ptr<QXEmoticonsLabelDataSource> sharedEmoticonsLabelDataSource();

    // Over the table file at `tablePath` (the shared instance uses the bundled one).
    explicit QXEmoticonsLabelDataSource(const QString& tablePath = kQXEmoticonsTablePath);

    // Lower-cased code -> emoticon. Loads the table when needed.
    QHash<QString, std::shared_ptr<QXEmoticon>> textImagePairsDictionary();
    // The codes the keyboard offers, lower-cased, in table order. Loads the table when needed.
    QStringList sortedEmoticons();
    // The largest emoticon size the table names; (0, 0) until the table is loaded.
    QSizeF emoticonMaxSize() const;
    // The matching pattern: the web-address starts, every code (longest first, escaped
    // completely), then any single whitespace; only "\s" when emoticons are disabled.
    QString regexString();

    std::shared_ptr<const QXRefactoredText> refactoredTextForWidth(const QString& text, qreal width) override;
    QList<qreal> lineHeightsForRefactoredTextFontWidth(const QXRefactoredText& text, const ui::Font& font,
                                                       qreal width) override;

    // The uncached line heights.
    static QList<qreal> calculateLineHeightsForRefactoredTextFontWidth(const QXRefactoredText& text,
                                                                       const ui::Font& font, qreal width);
    static QString refactoredTextCacheKeyForPlainTextWidthFont(const QString& text, qreal width, const ui::Font& font);
    static QString lineHeightsCacheKeyForRefactoredTextFontWidth(const QXRefactoredText& text, const ui::Font& font,
                                                                 qreal width);
    static QVariantMap imageWithNameWidthHeight(const QString& name, qreal width, qreal height);

    // Message rows of the full screen width give their text 10 points less.
    static qreal adjustedWidth(qreal width);
    // The font refactoring measures with: the 12-point system font.
    static const ui::Font& refactoringFont();

    // Empties both refactored-text caches and the line heights.
    void clearCaches();

private:
    void loadTableIfNeeded(); // under mutex_
    bool emoticonsEnabled() const;
    const QRegularExpression& pattern();
    // The pieces of line[from, from + length), each knowing the web address it lies in.
    void appendRun(QXRefactoredText& out, QStringView line, qsizetype from, qsizetype length,
                   const QList<ui::Range>& webAddresses, qreal width) const;
    static QList<qreal> calculateLineHeights(const QXRefactoredText& text, const QXTextMeasure& measure, qreal width);

    QString tablePath_;
    mutable std::mutex mutex_;
    std::optional<QJsonObject> json_;
    QHash<QString, std::shared_ptr<QXEmoticon>> textImagePairs_;
    QStringList sortedEmoticons_;
    QSizeF maxSize_;

    std::optional<QString> regexString_;
    std::optional<QRegularExpression> fullPattern_;
    QRegularExpression whitespacePattern_;
    QXTextMeasure measure_;
    // The caches hold a result per message of a long chat: they are keyed by what the key texts
    // above are made of, without their constant parts. A refactored text's key shares the
    // caller's text (the font is always the refactoring font); a line heights' key holds the
    // refactored text's description.
    struct CacheKey {
        CacheKey(const QString& text, qreal width) : text(text), microWidth(qRound64(width * 1e6)) {}
        QString text;
        qint64 microWidth; // the width as precise as the key text writes it
        bool operator==(const CacheKey& other) const { return microWidth == other.microWidth && text == other.text; }
    };
    friend std::size_t qHash(const CacheKey& key, std::size_t seed) noexcept
    {
        return qHashMulti(seed, key.text, key.microWidth);
    }
    QHash<CacheKey, std::shared_ptr<const QXRefactoredText>> refactoredCache_[2]; // disabled, enabled
    QHash<CacheKey, QList<qreal>> lineHeightsCache_;
};
