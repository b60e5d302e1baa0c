#pragma once
// The frame of a group or option box, drawn as the windows were laid out
// for: its line runs through the middle of its caption, so the controls
// declared near its top stand inside it. A caption that would not fit the
// box is drawn in a smaller size of the box's font. "&" marks a hot key in
// the caption, "&&" stands for "&".

#include <QGroupBox>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/fonts.h"

namespace runtime::ui::controls {

class FittingGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

    // The caption stands a little in from the left edge, with as much room
    // to its right.
    QRect textRoom() const
    {
        return QRect(CaptionIndent, 0, std::max(0, width() - 2 * CaptionIndent), QFontMetrics(font()).height());
    }
    QFont shownFont() const { return fittingFont(font(), title(), textRoom().width(), Qt::TextShowMnemonic); }
    std::vector<ShownText> shownTexts() const
    {
        if (title().isEmpty())
            return {};
        return {{title(), shownFont(), textRoom(), Qt::TextShowMnemonic}};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QFont shown = shownFont();
        const QFontMetrics metrics(shown);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine;
        // The top line leaves a gap for the caption.
        QRect caption;
        if (!title().isEmpty())
            caption = metrics.boundingRect(textRoom(), flags, title()).adjusted(-2, 0, 2, 0);
        const QRect frame = rect().adjusted(0, caption.isNull() ? 0 : metrics.height() / 2, -2, -2);
        // An etched line: light below and right of the dark one.
        for (const auto& [role, offset] : {std::pair{QPalette::Light, 1}, std::pair{QPalette::Mid, 0}}) {
            const QRect line = frame.translated(offset, offset);
            painter.setPen(palette().color(role));
            painter.drawLine(line.bottomLeft(), line.topLeft());
            painter.drawLine(line.bottomLeft(), line.bottomRight());
            painter.drawLine(line.bottomRight(), line.topRight());
            if (caption.isNull()) {
                painter.drawLine(line.topLeft(), line.topRight());
            } else {
                painter.drawLine(line.topLeft(), QPoint(std::max(line.left(), caption.left()), line.top()));
                painter.drawLine(QPoint(std::min(line.right(), caption.right()), line.top()), line.topRight());
            }
        }
        if (caption.isNull())
            return;
        painter.setFont(shown);
        style()->drawItemText(&painter, textRoom(), flags, palette(), isEnabled(), title(), QPalette::WindowText);
    }

private:
    static constexpr int CaptionIndent = 8;
};

} // namespace runtime::ui::controls
