// Sheets and their tabs.

#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <vector>

#include "runtime/ui/controls/kinds.h"
#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/fonts.h"

namespace runtime::ui::controls {

namespace {

// Pixels a tab leaves beside its text, both sides together: as narrow as
// the tabs of the system the windows were laid out on, so that their tabs
// stand side by side in the width of their sheet.
inline constexpr int TabPadding = 12;

// A tab bar that can fill a tab with a background colour of its own (the
// address list marks its sort tab that way); the text colour is Qt's own.
class ColouredTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

    // The room a tab's text has: its place less the padding.
    QRect textRoom(int index) const
    {
        return tabRect(index).adjusted(TabPadding / 2, 0, -(TabPadding - TabPadding / 2), 0);
    }

    void setTabBackground(int index, std::optional<QColor> colour)
    {
        setTabData(index, colour ? QVariant(*colour) : QVariant());
        update();
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        const int styled = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
        size.setWidth(size.width() - std::max(0, styled - TabPadding));
        return size;
    }

    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i))
                continue;
            QStyleOptionTab option;
            initStyleOption(&option, i);
            painter.drawControl(QStyle::CE_TabBarTabShape, option);
            const QVariant background = tabData(i);
            if (background.canConvert<QColor>())
                painter.fillRect(tabRect(i).adjusted(3, 3, -3, -1), background.value<QColor>());
            // The text centred in the padded tab: the style would keep its own,
            // wider padding free and cut the text.
            QRect text = textRoom(i);
            if (!(option.state & QStyle::State_Selected))
                text.translate(0, style()->pixelMetric(QStyle::PM_TabBarTabShiftVertical, &option, this));
            int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
            if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
                flags |= Qt::TextHideMnemonic;
            style()->drawItemText(&painter, text, flags, option.palette, option.state & QStyle::State_Enabled,
                                  option.text, QPalette::WindowText);
        }
    }
};

class TabWidget : public QTabWidget {
public:
    explicit TabWidget(QWidget* parent) : QTabWidget(parent)
    {
        bar_ = new ColouredTabBar(this);
        setTabBar(bar_);
    }
    ColouredTabBar* bar() const { return bar_; }

private:
    ColouredTabBar* bar_;
};

class TabControl;

class SheetControl : public StandardControl {
public:
    SheetControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        tabs_ = new TabWidget(parent);
        QObject::connect(tabs_, &QTabWidget::currentChanged, tabs_, [this](int) {
            if (quiet())
                return;
            queue(EVENT::TabChanging);
            queue(EVENT::NewSelection);
        });
        adopt(tabs_);
    }
    ~SheetControl() override;

    void addTab(TabControl* tab, QWidget* page, const ControlDecl& decl)
    {
        Quiet quiet(*this);
        tabControls_.push_back(tab);
        const int index = tabs_->addTab(page, captionText(decl.text));
        tabs_->setTabToolTip(index, tooltipText(decl));
        applyTabLook(tab, decl);
    }

    void setWindowRect(const QRect& rect) override
    {
        StandardControl::setWindowRect(rect);
        fitTabs();
    }

    // Every tab of a sheet shows in its width, in a smaller size of the
    // font where that is needed; a sheet declared to scroll its tabs (more
    // than could ever fit) keeps its font and scrolls them.
    void fitTabs()
    {
        QTabBar* bar = tabs_->tabBar();
        QFont font = tabs_->font();
        if (!decl_.has(HorizontalScroll)) {
            const int room = tabRowWidth();
            const bool inPoints = font.pointSizeF() > 0;
            const qreal full = inPoints ? font.pointSizeF() : qreal(font.pixelSize());
            for (qreal size = full; size >= full * SmallestTextScale - full / 80; size -= full / 40) {
                if (inPoints)
                    font.setPointSizeF(size);
                else
                    font.setPixelSize(std::max(1, int(size)));
                if (tabsWidth(font) <= room)
                    break;
            }
        }
        if (bar->font() != font)
            bar->setFont(font);
    }

    std::vector<ShownText> shownTexts() const override
    {
        const ColouredTabBar* bar = tabs_->bar();
        // Tabs standing past the sheet's edge, or under the scroll buttons, are cut.
        const bool scrolls = tabsWidth(bar->font()) > tabRowWidth();
        const int buttons = 2 * bar->style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, bar);
        const QRect visible(0, 0, std::min(bar->width(), tabRowWidth()) - (scrolls ? buttons : 0), bar->height());
        std::vector<ShownText> texts;
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            QRect room = bar->textRoom(i);
            if (!decl_.has(HorizontalScroll))
                room = room.intersected(visible);
            room.translate(bar->mapTo(tabs_, QPoint(0, 0)));
            texts.push_back({bar->tabText(i), bar->font(), room, Qt::TextShowMnemonic});
        }
        return texts;
    }
    void removeTab(TabControl* tab);
    void applyTabLook(TabControl* tab, const ControlDecl& decl);
    int indexOf(const TabControl* tab) const
    {
        for (std::size_t i = 0; i < tabControls_.size(); ++i)
            if (tabControls_[i] == tab)
                return int(i);
        return -1;
    }
    QTabWidget* tabWidget() const { return tabs_; }

    void display() override {}
    int accept() override { return 0; }
    int choice() const override { return tabs_->currentIndex() + 1; }
    void setChoice(int row) override
    {
        Quiet quiet(*this);
        if (row >= 1 && row <= tabs_->count())
            tabs_->setCurrentIndex(row - 1);
    }

    // The selected tab is named by its control number; a number that is no
    // tab of this sheet counts the tabs from 1.
    runtime::Value property(Property id, int index) const override;
    void setProperty(Property id, const runtime::Value& value, int index) override;

private:
    // The width the row of tabs may take: the sheet's, less a little for its frame.
    int tabRowWidth() const { return std::max(0, tabs_->width() - 4); }
    // The row of tabs in `font`, each tab as wide as its text asks.
    int tabsWidth(const QFont& font) const
    {
        const QTabBar* bar = tabs_->tabBar();
        int width = 0;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->isTabVisible(i))
                width += textWidth(font, bar->tabText(i), Qt::TextShowMnemonic) + TabPadding;
        return width;
    }

    TabWidget* tabs_;
    std::vector<TabControl*> tabControls_;
};

class TabControl : public StandardControl {
public:
    TabControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        page_ = new QWidget(parent);
        placedByParent_ = true;
        adopt(page_);
        sheet_ = dynamic_cast<SheetControl*>(host.control(decl.parent));
        if (sheet_)
            sheet_->addTab(this, page_, decl_);
    }
    ~TabControl() override
    {
        if (sheet_)
            sheet_->removeTab(this);
    }
    void detach() { sheet_ = nullptr; }

    void display() override
    {
        if (sheet_)
            sheet_->applyTabLook(this, decl_);
    }
    int accept() override { return 0; }

    void setProperty(Property id, const runtime::Value& value, int index) override
    {
        StandardControl::setProperty(id, value, index);
        if (sheet_)
            sheet_->applyTabLook(this, decl_);
    }
    void setEnabled(bool enabled) override
    {
        StandardControl::setEnabled(enabled);
        if (sheet_)
            sheet_->applyTabLook(this, decl_);
    }
    void setHidden(bool hidden) override
    {
        hidden_ = hidden;
        if (sheet_)
            sheet_->applyTabLook(this, decl_);
    }
    void setFocus() override
    {
        if (sheet_) {
            const int index = sheet_->indexOf(this);
            if (index >= 0)
                sheet_->setChoice(index + 1);
        }
    }

private:
    QWidget* page_;
    SheetControl* sheet_ = nullptr;
};

SheetControl::~SheetControl()
{
    for (TabControl* tab : tabControls_)
        tab->detach();
}

void SheetControl::removeTab(TabControl* tab)
{
    const int index = indexOf(tab);
    if (index < 0)
        return;
    Quiet quiet(*this);
    tabs_->removeTab(index);
    tabControls_.erase(tabControls_.begin() + index);
    fitTabs();
}

void SheetControl::applyTabLook(TabControl* tab, const ControlDecl& decl)
{
    const int index = indexOf(tab);
    if (index < 0)
        return;
    Quiet quiet(*this);
    tabs_->setTabText(index, captionText(decl.text));
    tabs_->setTabToolTip(index, tooltipText(decl));
    // Disabling a tab keeps the sheet where it stands: a form shown read-only
    // still opens on its first page. Only hiding the shown tab moves on.
    const int current = tabs_->currentIndex();
    tabs_->setTabEnabled(index, tab->isEnabled());
    tabs_->setTabVisible(index, !tab->isHidden());
    if (current >= 0 && tabs_->currentIndex() != current && tabs_->isTabVisible(current))
        tabs_->setCurrentIndex(current);
    const auto text = colourFromWindows(decl.font.colour >= 0 ? decl.font.colour : decl.foreground);
    tabs_->tabBar()->setTabTextColor(index, text.value_or(QColor()));
    tabs_->bar()->setTabBackground(index, colourFromWindows(decl.background));
    fitTabs();
}

runtime::Value SheetControl::property(Property id, int index) const
{
    if (id == Property::Selected) {
        const int current = tabs_->currentIndex();
        return std::int64_t(current >= 0 && current < int(tabControls_.size()) ? tabControls_[current]->number() : 0);
    }
    return StandardControl::property(id, index);
}

void SheetControl::setProperty(Property id, const runtime::Value& value, int index)
{
    if (id == Property::Selected) {
        const int wanted = int(runtime::valueToNumber(value));
        for (std::size_t i = 0; i < tabControls_.size(); ++i)
            if (tabControls_[i]->number() == wanted) {
                setChoice(int(i) + 1);
                return;
            }
        setChoice(wanted);
        return;
    }
    StandardControl::setProperty(id, value, index);
}

} // namespace

Built makeSheet(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<SheetControl>(decl, host, parent);
}

Built makeTab(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<TabControl>(decl, host, parent);
}

} // namespace runtime::ui::controls
