// The page image control: one report page, fitted into the control or shown
// at a given size with scroll bars. A left click is reported as the alert
// key MouseLeft when the control has it in its alert slots.

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <optional>

#include "runtime/report/pagefile.h"
#include "runtime/report/pagepainter.h"
#include "runtime/ui/controls/kinds.h"
#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/keycodes.h"

namespace runtime::ui::controls {

namespace {

// Paints the page, or a plain white area when there is no page or the page has a zero or negative
// width or height.
class PageCanvas : public QWidget {
public:
    using QWidget::QWidget;
    std::optional<runtime::report::Page> page;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!page || page->width <= 0 || page->height <= 0)
            return;
        // Fitted into the canvas with the page's proportions, centred.
        const double scale = std::min(double(width()) / page->width, double(height()) / page->height);
        // Example: an 8500 × 11000 page in a 425 × 1100 canvas has scale min(0.05, 0.1) = 0.05,
        // giving 425 × 550, placed 275 pixels from the top.
        const QSizeF size(page->width * scale, page->height * scale);
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        runtime::report::paintPage(painter, *page, target);
    }
};

class PageImageControl : public StandardControl {
public:
    // The area and canvas are created before the scroll, size and load steps, because each of
    // those uses them.
    PageImageControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        area_ = new QScrollArea(parent);
        area_->setFrameShape(QFrame::NoFrame);
        area_->setBackgroundRole(QPalette::Base);
        area_->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
        area_->setFocusPolicy(Qt::StrongFocus);
        // Created without a parent; QScrollArea::setWidget takes it over.
        canvas_ = new PageCanvas;
        area_->setWidget(canvas_);
        vertical_ = decl.has(VerticalScroll);
        horizontal_ = decl.has(HorizontalScroll);
        applyScrollBars();
        adopt(area_);
        // The event filter below checks for the canvas as well as the scroll area's viewport.
        watch(canvas_);
        applyDisplaySize();
        load();
    }

    void display() override
    {
        // The file may have changed since (page numbers filled in).
        load();
    }
    int accept() override { return 0; }

    runtime::Value property(Property id, int index) const override
    {
        switch (id) {
        case Property::NaturalWidth:
        case Property::NaturalHeight: {
            if (!canvas_->page)
                return std::int64_t(0);
            // At 100 % a page has its true size on the screen.
            const double inches = (id == Property::NaturalWidth ? canvas_->page->width : canvas_->page->height) / 1000.0;
            const int pixels = int(std::lround(inches * (id == Property::NaturalWidth ? canvas_->logicalDpiX()
                                                                                      : canvas_->logicalDpiY())));
            return std::int64_t(id == Property::NaturalWidth ? pixelsToDialogX(pixels, units())
                                                             : pixelsToDialogY(pixels, units()));
        }
        case Property::DisplayWidth:
            return std::int64_t(displayWidth_);
        case Property::DisplayHeight:
            return std::int64_t(displayHeight_);
        case Property::VScroll:
            return std::int64_t(vertical_);
        case Property::HScroll:
            return std::int64_t(horizontal_);
        case Property::VScrollPos:
            // Scroll positions are read in pixels and returned in dialog units, the same units
            // that setProperty takes.
            return std::int64_t(pixelsToDialogY(area_->verticalScrollBar()->value(), units()));
        case Property::HScrollPos:
            return std::int64_t(pixelsToDialogX(area_->horizontalScrollBar()->value(), units()));
        default:
            return StandardControl::property(id, index);
        }
    }

    void setProperty(Property id, const runtime::Value& value, int index) override
    {
        // Computed once for every case, including Text, which ignores it.
        const int number = int(runtime::valueToNumber(value));
        switch (id) {
        case Property::Text:
            // The text is the page file's name; changing it reloads at once.
            decl_.text = runtime::valueToText(value);
            load();
            break;
        case Property::DisplayWidth:
            // Negative sizes are clamped to 0, and a 0 in either dimension switches the control
            // back to fitting the page.
            displayWidth_ = std::max(0, number);
            applyDisplaySize();
            break;
        case Property::DisplayHeight:
            displayHeight_ = std::max(0, number);
            applyDisplaySize();
            break;
        case Property::VScroll:
            vertical_ = number != 0;
            applyScrollBars();
            break;
        case Property::HScroll:
            horizontal_ = number != 0;
            applyScrollBars();
            break;
        case Property::VScrollPos:
            area_->verticalScrollBar()->setValue(dialogYToPixels(number, units()));
            break;
        case Property::HScrollPos:
            area_->horizontalScrollBar()->setValue(dialogXToPixels(number, units()));
            break;
        default:
            StandardControl::setProperty(id, value, index);
            // A new control size is followed by the display size being applied again and the
            // canvas repainted.
            if (id == Property::Width || id == Property::Height)
                applyDisplaySize();
            break;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Any released button is reported by its code; when reportAlertKey takes it, the event
        // goes no further. Nothing is reported while the control is dying or disabled.
        if (!dying_ && event->type() == QEvent::MouseButtonRelease && isEnabled()
            && (watched == canvas_ || watched == area_->viewport())) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (reportAlertKey(mouseCode(mouse->button(), false), 0))
                return true;
        }
        return StandardControl::eventFilter(watched, event);
    }
    QSize naturalSize() const override { return QSize(32, 32); }

private:
    DialogBaseUnits units() const
    {
        // The dialog units come from the font of the window's content where there is one, else
        // from the area's own font.
        QWidget* content = windowContentOf(area_);
        return baseUnitsOf(content ? content->font() : area_->font());
    }

    void load()
    {
        std::optional<runtime::report::Page> page;
        // An empty file name leaves the canvas without a page, so it paints plain white.
        if (!decl_.text.empty())
            page = runtime::report::readPageFile(decl_.text);
        canvas_->page = std::move(page);
        canvas_->update();
    }

    void applyScrollBars()
    {
        // When a scroll bar is allowed, it appears only if the canvas is larger than the viewport.
        area_->setVerticalScrollBarPolicy(vertical_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        area_->setHorizontalScrollBarPolicy(horizontal_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }

    void applyDisplaySize()
    {
        // Only when both sizes are set does the canvas get a fixed size (which can need scroll
        // bars); otherwise it follows the viewport and paintEvent fits the page to it.
        if (displayWidth_ > 0 && displayHeight_ > 0) {
            area_->setWidgetResizable(false);
            canvas_->resize(dialogToPixels(displayWidth_, displayHeight_, units()));
        } else {
            area_->setWidgetResizable(true);
        }
        canvas_->update();
    }

    QScrollArea* area_;
    PageCanvas* canvas_;
    bool vertical_ = false;
    bool horizontal_ = false;
    // In dialog units; 0 means no display size is set.
    int displayWidth_ = 0;
    int displayHeight_ = 0;
};

} // namespace

// Both this factory and the menu ones return an owning pointer to the new control.
Built makePageImage(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<PageImageControl>(decl, host, parent);
}

} // namespace runtime::ui::controls
