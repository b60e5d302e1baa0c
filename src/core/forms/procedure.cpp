#include "core/forms/procedure.h"

#include <exception>

#include "core/datenames.h"
#include "core/openchecked.h"
#include "core/placement.h"
#include "runtime/storage/bind.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/keycodes.h"

namespace core {

namespace ui = runtime::ui;
namespace st = runtime::storage;

WindowProcedure::WindowProcedure(ui::WindowDecl window, ProcedureDecl decl)
    : window_(std::move(window)), decl_(std::move(decl))
{
    st::PushBindScope();
    Requests& values = requests();
    OpeningRequest = LocalRequest = values.GlobalRequest;
    LocalResponse = RequestCancelled;
    ForceRefresh = false;
    values.GlobalRequest = 0;
    values.GlobalResponse = 0;
    LoadDateNames("German");
    // A right click that started this window must not reach its first list.
    if (ui::KeyCode() == ui::KeyCodes::MouseRight)
        ui::SetKeyCode(0);
}

WindowProcedure::~WindowProcedure()
{
    if (closed_)
        return;
    // Leaving early (an exception, the thread unwound at exit): the closing
    // steps still run, but nothing may escape a destructor.
    try {
        CloseProcedureWindow();
    } catch (const std::exception&) {
    } catch (const ui::ProgramHalted&) {
    }
}

void WindowProcedure::OpenProcedureWindow()
{
    if (windowOpened_ || closed_)
        return;
    for (TableId id : decl_.tables) {
        AcquireTable(id);
        acquired_.push_back(id);
        st::BIND(tables().record(id));
    }
    if (bindNames)
        bindNames();
    tablesOpened_ = true;
    window_.open();
    windowOpened_ = true;
    attachResizeService();
    if (!decl_.section.empty())
        RestoreWindowPlacement(PlacementFile, decl_.section);
    if (setUp)
        setUp();
}

void WindowProcedure::attachResizeService()
{
    if (!decl_.resizes)
        return;
    const ui::DialogRect declared = window_.decl().at;
    window_.setProperty(0, ui::Property::Resize, std::int64_t(1));
    window_.setProperty(0, ui::Property::MinWidth, std::int64_t(declared.width));
    window_.setProperty(0, ui::Property::MinHeight, std::int64_t(declared.height));
    // Registered where the controls were declared, before a restored
    // placement gives the window another size.
    resize_ = std::make_unique<ui::ResizeService>();
    resize_->attach(window_);
    resize_->setOriginalSize(window_.toPixels({0, 0, declared.width, declared.height}).size());
    resize_->resized(window_);
}

void WindowProcedure::savePlacement()
{
    placementSaved_ = true;
    // Placement acts on the thread's active window, which is this one as long
    // as no window it called is still open.
    if (decl_.section.empty() || !window_.isOpen() || ui::Window::active() != &window_)
        return;
    SaveWindowPlacement(PlacementFile, decl_.section);
}

void WindowProcedure::CloseProcedureWindow()
{
    if (closed_)
        return;
    closed_ = true;
    // Released in the order of acquiring: the last user on the thread closes the file.
    for (TableId id : acquired_)
        ReleaseTable(id);
    acquired_.clear();
    if (windowOpened_ && window_.isOpen()) {
        if (!placementSaved_)
            savePlacement();
        resize_.reset();
        window_.close();
    }
    requests().GlobalResponse = LocalResponse != 0 ? LocalResponse : RequestCancelled;
    st::PopBindScope();
}

void WindowProcedure::RedisplayWindow()
{
    if (!window_.isOpen() || window_.inAcceptAll())
        return;
    if (checkLists)
        checkLists();
    window_.display();
    ForceRefresh = false;
}

void WindowProcedure::InitialRedisplay()
{
    firstRedisplayDone_ = true;
    RedisplayWindow();
}

void WindowProcedure::SyncAllLists()
{
    if (syncLists)
        syncLists();
}

bool WindowProcedure::accept()
{
    if (closed_)
        return false;
    if (!windowOpened_) {
        CloseProcedureWindow();
        return false;
    }
    // The loop goes on after a close request only when the procedure cycled;
    // otherwise ACCEPT closes the window now, so its placement is taken first.
    const bool closing = closeRequested_;
    bool wasMaximized = false;
    if (closing && !placementSaved_) {
        wasMaximized = runtime::valueToNumber(window_.property(0, ui::Property::Maximize)) != 0;
        savePlacement();
    }
    if (!window_.accept()) {
        CloseProcedureWindow();
        return false;
    }
    if (closing) {
        // The frame stays when one of the other windows refused to close:
        // it gets its maximised state back and saves again when it closes.
        placementSaved_ = false;
        if (wasMaximized)
            window_.setProperty(0, ui::Property::Maximize, std::int64_t(1));
    }
    const int event = window_.event();
    closeRequested_ = event == ui::EVENT::CloseWindow || event == ui::EVENT::CloseDown;
    handleCommonEvent();
    return true;
}

void WindowProcedure::cycle()
{
    closeRequested_ = false;
    window_.cycle();
}

void WindowProcedure::handleCommonEvent()
{
    const int field = window_.field();
    switch (window_.event()) {
    case ui::EVENT::OpenWindow:
        if (!firstRedisplayDone_)
            InitialRedisplay();
        if (decl_.firstControl != 0)
            window_.select(decl_.firstControl);
        break;
    case ui::EVENT::GainFocus:
        ForceRefresh = true;
        if (!firstRedisplayDone_)
            InitialRedisplay();
        else
            RedisplayWindow();
        break;
    case ui::EVENT::Sized:
        if (resize_)
            resize_->resized(window_);
        ForceRefresh = true;
        RedisplayWindow();
        break;
    case ui::EVENT::Rejected:
        ui::BEEP();
        // SELECT of control 0 would start the accept-all pass: only a control is shown again.
        if (field != 0) {
            window_.display(field);
            window_.select(field);
        }
        break;
    case ui::EVENT::Accepted:
        // A button acts on the records behind the lists' selected rows.
        if (field != 0)
            if (ui::Control* control = window_.control(field); control && control->kind() == ui::ControlKind::Button)
                SyncAllLists();
        break;
    default:
        break;
    }
}

} // namespace core
