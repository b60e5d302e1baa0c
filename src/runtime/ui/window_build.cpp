// Building a window from its declaration: the widget kind for each window
// kind (frame, MDI child, window of its own), its declared size and font,
// and its controls in their tabs, groups and toolbar.

#include "runtime/ui/window.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

#include "runtime/ui/fonts.h"
#include "runtime/ui/icons.h"
#include "runtime/ui/window_internal.h"

namespace runtime::ui {

void Window::build()
{
    filter_ = std::make_unique<EventFilter>(*this);
    QWidget* parentForControls = nullptr;
    if (decl_.kind == WindowKind::Frame) {
        auto* main = new QMainWindow;
        mdi_ = new QMdiArea(main);
        // A window larger than a small frame can still be scrolled into view.
        mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        main->setCentralWidget(mdi_);
        top_ = main;
        content_ = main;
        parentForControls = main;
    } else {
        auto* content = new WindowContent(*this);
        content_ = content;
        // Dialog units convert through the window's own font: the declared
        // size is measured in it, as the controls' places are.
        applyDeclaredFont();
        if (decl_.at.width > 0 && decl_.at.height > 0)
            content->declared = toPixels(decl_.at).size();
        Window* frameWindow = decl_.kind == WindowKind::MdiChild ? openFrame : nullptr;
        if (frameWindow && frameWindow->mdi_) {
            QMdiSubWindow* sub = frameWindow->mdi_->addSubWindow(content);
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
            top_ = sub;
            // The sub-window's font is its title's; the content keeps its own.
            titleFont_ = sub->font();
            if (!content->testAttribute(Qt::WA_SetFont)) {
                QFont own = content->font();
                own.setFamily(own.family());
                content->setFont(own);
            }
        } else {
            // A window of its own is a dialog of the frame, never disabled
            // with the window that waits for it (the frame only loses its
            // menu and toolbar); open() puts it above that window. It has
            // no minimise button: minimised, it would leave its caller
            // waiting with nothing to show for it.
            QWidget* owner = openFrame && openFrame->top_ ? openFrame->top_.data() : nullptr;
            if (hasToolbar() || !decl_.statusZones.empty()) {
                // With a toolbar or a status bar: the content is the main
                // window's centre, the declared size its size.
                auto* main = new QMainWindow(owner);
                main->setCentralWidget(content);
                content->setProperty("korvWindowContent", true);
                top_ = main;
            } else {
                content->setParent(owner);
                top_ = content;
            }
            Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                    | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (decl_.resizable)
                flags |= Qt::WindowMaximizeButtonHint;
            top_->setWindowFlags(flags);
        }
        parentForControls = content;
    }
    if (auto* main = qobject_cast<QMainWindow*>(top_.data()); main && hasToolbar()) {
        auto* toolbar = main->addToolBar(QString());
        toolbar->setMovable(false);
        toolbar_ = toolbar;
    }
    applyDeclaredFont();
    if (toolbar_ && decl_.kind != WindowKind::Frame)
        toolbar_->setFont(content_->font());
    top_->setWindowTitle(QString::fromStdString(decl_.title));
    if (!decl_.icon.empty())
        top_->setWindowIcon(iconFor(decl_.icon));
    top_->installEventFilter(filter_.get());
    if (content_ != top_)
        content_->installEventFilter(filter_.get());
    followFocus();

    for (const ControlDecl& controlDecl : decl_.controls)
        addControl(controlDecl, parentForControls);
    if (auto* main = qobject_cast<QMainWindow*>(top_.data()))
        buildFrame(main);

    const QRect size = toPixels(decl_.at);
    if (decl_.at.width > 0 && decl_.at.height > 0) {
        if (decl_.kind == WindowKind::Frame)
            top_->resize(size.size());
        else
            content_->resize(size.size());
        if (decl_.kind != WindowKind::Frame && qobject_cast<QMainWindow*>(top_.data()))
            top_->resize(top_->sizeHint()); // toolbar and status bar around the content, never cut to the screen
        else if (top_ != content_)
            top_->adjustSize(); // the sub-window around its content
    }
    if (decl_.at.x != Default && decl_.at.y != Default)
        top_->move(size.topLeft());
    applySizeLimits();
    fitTitle();
    if (decl_.waitCursor)
        top_->setCursor(Qt::WaitCursor);
}

void Window::applyDeclaredFont()
{
    if (!content_)
        return;
    FontDecl font = decl_.font;
    // Without a face of its own a window takes the system's dialog font;
    // the frame keeps the desktop's font for its menus and bars.
    if (font.face.empty() && decl_.kind != WindowKind::Frame) {
        font.face = DialogFontFace;
        if (font.size == 0)
            font.size = DialogFontSize;
    }
    if (!font.face.empty() || font.size > 0)
        content_->setFont(declaredFont(content_->font(), font));
}

bool Window::hasToolbar() const
{
    return std::any_of(decl_.controls.begin(), decl_.controls.end(), [](const ControlDecl& c) {
        return c.kind == ControlKind::ToolbarItem || c.has(InToolbar);
    });
}

void Window::addControl(const ControlDecl& controlDecl, QWidget* parentForControls)
{
    // Controls stand in their tab, option box or group when it has a
    // widget; each control places itself from its dialog-unit rectangle.
    QWidget* parent = parentForControls;
    if (controlDecl.has(InToolbar) && toolbar_)
        parent = toolbar_;
    else if (controlDecl.parent != 0 && !isMenuOrToolbar(controlDecl.kind))
        if (Control* owner = control(controlDecl.parent); owner && owner->widget())
            parent = owner->widget();
    auto control = createControl(controlDecl, *this, parent);
    if (!control)
        return;
    if (QWidget* w = control->widget(); w && !isMenuOrToolbar(controlDecl.kind)) {
        w->setToolTip(Control::tooltipText(controlDecl));
        w->installEventFilter(filter_.get());
        if (!controlDecl.cursor.empty())
            w->setCursor(cursorFor(controlDecl.cursor));
    } else if (control->action()) {
        control->action()->setToolTip(Control::tooltipText(controlDecl));
    }
    if (controlDecl.has(Disabled))
        control->setEnabled(false);
    if (controlDecl.has(Hidden))
        control->setHidden(true);
    controls_.push_back(std::move(control));
}

} // namespace runtime::ui
