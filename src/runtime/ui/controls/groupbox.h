#pragma once
// The frame of a group or option box, whose caption is drawn in a smaller
// size of the box's font where it would not fit the box otherwise. "&" marks
// a hot key in the caption, "&&" stands for "&".

#include <QGroupBox>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <vector>

#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/fonts.h"

namespace runtime::ui::controls {

class FittingGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

    // The caption stands where the style puts it, with as much room to its
    // right as it has to its left.
    QRect textRoom() const
    {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        return QRect(label.left(), label.top(), std::max(0, width() - 2 * label.left()), label.height());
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
        QStylePainter painter(this);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QFont shown = shownFont();
        if (shown != font()) {
            painter.setFont(shown);
            option.fontMetrics = QFontMetrics(shown);
        }
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
    }
};

} // namespace runtime::ui::controls
