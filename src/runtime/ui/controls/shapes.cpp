// Progress bars, images, regions, boxes, lines and group boxes.

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

#include "runtime/ui/controls/groupbox.h"
#include "runtime/ui/controls/kinds.h"
#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/icons.h"
#include "runtime/ui/keycodes.h"

namespace runtime::ui::controls {

namespace {

// Shows the used value as a filled bar; the constructor and each change of range both run display,
// which reads the range and value back from the declaration.
class ProgressControl : public StandardControl {
public:
    ProgressControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        bar_ = new QProgressBar(parent);
        adopt(bar_);
        display();
    }
    void display() override
    {
        // A range of 0 to 0 counts as undeclared and falls back to 0 to 100: low 0 and high 0 give
        // 0..100, while low 0 and high 50 give 0..50.
        const bool ranged = decl_.rangeLow != 0 || decl_.rangeHigh != 0;
        bar_->setRange(ranged ? decl_.rangeLow : 0, ranged ? decl_.rangeHigh : 100);
        // With no used value the bar shows 0, which the clamp below raises to the low end when the
        // range starts above it.
        const double value = decl_.use ? runtime::valueToNumber(decl_.use.get()) : 0;
        // Rounding before clamping keeps an out-of-range value on the bar's end: in 0..100, 142.6
        // rounds to 143 and shows as 100, and -3.4 shows as 0.
        bar_->setValue(int(std::clamp<double>(std::round(value), bar_->minimum(), bar_->maximum())));
    }
    int accept() override { return 0; }
    void setProperty(Property id, const runtime::Value& value, int index) override
    {
        StandardControl::setProperty(id, value, index);
        // Only a range change redraws; display then reads the range back from the declaration
        // after the base class has handled the property.
        if (id == Property::RangeLow || id == Property::RangeHigh)
            display();
    }

private:
    QProgressBar* bar_;
};

// Shows an icon of the table, or a picture file.
class ImageControl : public StandardControl {
public:
    ImageControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        label_ = new QLabel(parent);
        label_->setAlignment(Qt::AlignCenter);
        adopt(label_);
        display();
    }
    void display() override
    {
        // A declared icon name wins; without one, the text names the icon or picture file.
        const std::string& name = decl_.icon.empty() ? decl_.text : decl_.icon;
        // Until the control has a size, a 32 by 32 area is assumed.
        const QSize area = windowRect_.size().isEmpty() ? QSize(32, 32) : windowRect_.size();
        const QString path = QString::fromStdString(name);
        QPixmap picture;
        // A name that findIcon knows is never loaded from disk, even when a file of that name
        // exists.
        if (!findIcon(name) && QFileInfo(path).isFile())
            picture.load(path);
        if (!picture.isNull()) {
            label_->setPixmap(picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            return;
        }
        // The icon's side is the area's shorter edge, but at least 16: an area of 100 by 20 gives
        // 20, and 10 by 10 gives 16.
        const int side = std::max(16, std::min(area.width(), area.height()));
        // An empty name clears the picture rather than asking for an icon.
        label_->setPixmap(name.empty() ? QPixmap() : iconFor(name).pixmap(side, side));
    }
    int accept() override { return 0; }
    void setProperty(Property id, const runtime::Value& value, int index) override
    {
        // The icon is cleared because display prefers it; without this, new text would not change
        // what is shown while an icon is declared.
        if (id == Property::Text) {
            decl_.text = runtime::valueToText(value);
            decl_.icon.clear();
            display();
            return;
        }
        StandardControl::setProperty(id, value, index);
        // A new width or height rescales the picture to the new area.
        if (id == Property::Icon || id == Property::Width || id == Property::Height)
            display();
    }

protected:
    QSize naturalSize() const override { return QSize(32, 32); }

private:
    QLabel* label_;
};

// An invisible area that reports where the mouse was let go.
class RegionWidget : public QWidget {
public:
    using QWidget::QWidget;
};

// Turns a mouse release inside its area into a MouseUp event that carries the button code and the
// position.
class RegionControl : public StandardControl {
public:
    RegionControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        region_ = new RegionWidget(parent);
        region_->setAttribute(Qt::WA_NoSystemBackground);
        adopt(region_);
    }
    void display() override {}
    int accept() override { return 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Once the control has begun to go, no event is handled here.
        if (dying_)
            return false;
        // Only releases on the region itself, and only while it is enabled, are reported; every
        // other event goes to the base filter, which handles drags.
        if (watched == region_ && event->type() == QEvent::MouseButtonRelease && isEnabled()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            EventDetails details;
            details.keyCode = mouseCode(mouse->button(), false);
            QWidget* content = windowContentOf(region_);
            // The position is given relative to the window's content area; without one, it is
            // relative to the region.
            details.mouse = content ? region_->mapTo(content, mouse->position().toPoint()) : mouse->position().toPoint();
            queue(EVENT::MouseUp, details);
            return true;
        }
        return StandardControl::eventFilter(watched, event);
    }
    QSize naturalSize() const override { return QSize(16, 16); }

private:
    RegionWidget* region_;
};

// A box and a line draw themselves; clicks go through them to what lies below.
class ShapeWidget : public QWidget {
public:
    enum class Shape { Box, Line };
    ShapeWidget(Shape shape, QWidget* parent) : QWidget(parent), shape_(shape)
    {
        // Clicks pass through to the widgets underneath, so the control under the mouse can differ
        // from the widget that was painted there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    std::optional<QColor> border;
    std::optional<QColor> fill;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Without a declared border colour, the style's Dark colour is used.
        const QColor pen = border.value_or(palette().color(QPalette::Dark));
        if (shape_ == Shape::Line) {
            // A line no more than 2 pixels thick is filled as a solid bar; a wider shape gets a
            // diagonal from its top-left to its bottom-right corner, drawn through pixel centres.
            if (width() <= 2 || height() <= 2) {
                painter.fillRect(rect(), pen);
            } else {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(pen);
                painter.drawLine(QPointF(0.5, 0.5), QPointF(width() - 0.5, height() - 0.5));
            }
            return;
        }
        if (fill)
            painter.fillRect(rect(), *fill);
        painter.setPen(pen);
        // Shrinking by one pixel keeps the right and bottom edges inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    Shape shape_;
};

class ShapeControl : public StandardControl {
public:
    ShapeControl(const ControlDecl& decl, ControlHost& host, QWidget* parent, ShapeWidget::Shape shape)
        : StandardControl(decl, host, parent), shape_(shape)
    {
        // shapeWidget_ is set before adopt, so colourChanged finds it when adopt applies the
        // colours.
        widget_ = shapeWidget_ = new ShapeWidget(shape, parent);
        adopt(shapeWidget_);
        colourChanged();
    }
    void display() override { shapeWidget_->update(); }
    int accept() override { return 0; }

protected:
    void colourChanged() override
    {
        if (!shapeWidget_)
            return;
        // The widget paints itself; the palette fill would cover the border.
        shapeWidget_->setAutoFillBackground(false);
        // A font colour of 0 or more takes precedence over the foreground; when both are negative,
        // border is empty and the paint falls back to Dark.
        shapeWidget_->border = colourFromWindows(decl_.font.colour >= 0 ? decl_.font.colour : decl_.foreground);
        // A negative background leaves fill empty, so the box shows what lies beneath it.
        shapeWidget_->fill = colourFromWindows(decl_.background);
        shapeWidget_->update();
    }
    // These sizes apply when the declared width or height is 0.
    QSize naturalSize() const override { return shape_ == ShapeWidget::Shape::Line ? QSize(1, 1) : QSize(12, 12); }

private:
    ShapeWidget::Shape shape_;
    ShapeWidget* shapeWidget_ = nullptr;
};

class GroupControl : public StandardControl {
public:
    GroupControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        // The caption goes through captionText both here and in display, so the title is set the
        // same way at both times.
        box_ = new FittingGroupBox(captionText(decl.text), parent);
        adopt(box_);
    }
    // The caption as declared: a doubled "&" is shown as one.
    void display() override { box_->setTitle(captionText(decl_.text)); }
    int accept() override { return 0; }
    // The texts come from the group box, which knows where its title is drawn.
    std::vector<ShownText> shownTexts() const override { return box_->shownTexts(); }

private:
    FittingGroupBox* box_;
};

} // namespace

Built makeProgress(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<ProgressControl>(decl, host, parent);
}

Built makeImage(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<ImageControl>(decl, host, parent);
}

Built makeRegion(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<RegionControl>(decl, host, parent);
}

// Boxes and lines share ShapeControl and differ only in the shape passed in, which decides their
// painting and natural size.
Built makeBox(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<ShapeControl>(decl, host, parent, ShapeWidget::Shape::Box);
}

Built makeLine(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<ShapeControl>(decl, host, parent, ShapeWidget::Shape::Line);
}

Built makeGroup(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<GroupControl>(decl, host, parent);
}

} // namespace runtime::ui::controls
