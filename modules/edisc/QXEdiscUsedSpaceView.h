#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <QString>

// The line under the e-disc list: how much of the quota is used (mode 0) or that the folder is
// empty (mode 1); any other mode draws nothing.
class QXEdiscUsedSpaceView : public ui::View {
public:
    enum Mode : int { QuotaMode = 0, EmptyFolderMode = 1 };

    explicit QXEdiscUsedSpaceView(const QRectF& frame = QRectF());

    QString usedSpaceString() const { return usedSpaceString_; }
    void setUsedSpaceString(const QString& text);
    QString totalSpaceString() const { return totalSpaceString_; }
    void setTotalSpaceString(const QString& text);
    int mode() const { return mode_; }
    void setMode(int mode);
    ui::Font normalFont() const { return normalFont_; }
    ui::Font boldFont() const { return boldFont_; }

    void drawRect(const QRectF& rect) override;
    void drawQuotaRect(const QRectF& rect);
    void drawEmptyFolderRect(const QRectF& rect);

private:
    QString usedSpaceString_;
    QString totalSpaceString_;
    ui::Font normalFont_;
    ui::Font boldFont_;
    int mode_ = QuotaMode;
};
