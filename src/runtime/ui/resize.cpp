/*
 * Keeps a window's controls laid out as the window changes size, always computing from the
 * rectangles they had at the original size. defaultResizeStrategy picks per control kind whether
 * the whole rectangle scales, the height is kept, only the centre moves or nothing changes;
 * scaleRect applies that with plain proportions. AxisStretch instead hands an axis's gained or
 * lost room to zones (lists, texts and page images, failing those sheets) and keeps the gaps
 * between them at their length. ResizeService records each control's original rectangle and tab
 * page, builds one stretch per page, nesting a page inside the sheet holding its tab, and places
 * every control through it on each resize.
 */
#include "runtime/ui/resize.h"

#include <algorithm>
#include <cmath>

#include "runtime/ui/dialogunits.h"
#include "runtime/ui/window.h"

namespace runtime::ui {

// The listed input and label kinds keep their height and only widen; menus, menu items, toolbar
// items and tabs stay put; lines and every unlisted kind scale fully.
ResizeStrategy defaultResizeStrategy(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Prompt:
    case ControlKind::String:
    case ControlKind::Entry:
    case ControlKind::Button:
    case ControlKind::Check:
    case ControlKind::Radio:
    case ControlKind::Combo:
    case ControlKind::DropList:
    case ControlKind::Spin:
    case ControlKind::Progress:
        return ResizeStrategy::KeepHeight;
    case ControlKind::Line:
        return ResizeStrategy::Proportional;
    case ControlKind::Menu:
    case ControlKind::MenuItem:
    case ControlKind::ToolbarItem:
    case ControlKind::Tab:
        return ResizeStrategy::Fixed;
    default:
        return ResizeStrategy::Proportional;
    }
}

QRect scaleRect(const QRect& original, QSize from, QSize to, ResizeStrategy strategy)
{
    // A zero or negative original size gives nothing to scale by, so the rectangle comes back as
    // it was.
    if (strategy == ResizeStrategy::Fixed || from.width() <= 0 || from.height() <= 0)
        return original;
    const int left = mulDiv(original.x(), to.width(), from.width());
    const int top = mulDiv(original.y(), to.height(), from.height());
    // Scaling both edges keeps neighbours that touched touching.
    const int right = mulDiv(original.x() + original.width(), to.width(), from.width());
    const int bottom = mulDiv(original.y() + original.height(), to.height(), from.height());
    switch (strategy) {
    case ResizeStrategy::Proportional:
        return QRect(left, top, right - left, bottom - top);
    case ResizeStrategy::KeepHeight: {
        // Scaling the doubled centre 2y+h over twice the height finds the new centre without
        // halving first; e.g. y 10, h 20, height 100 to 200: centre 20 becomes 40, so top 30,
        // height still 20.
        const int centre = mulDiv(2 * original.y() + original.height(), to.height(), 2 * from.height());
        return QRect(left, centre - original.height() / 2, right - left, original.height());
    }
    case ResizeStrategy::MoveOnly: {
        // Both centres are scaled and the size is kept, so the control only moves.
        const int centreX = mulDiv(2 * original.x() + original.width(), to.width(), 2 * from.width());
        const int centreY = mulDiv(2 * original.y() + original.height(), to.height(), 2 * from.height());
        return QRect(centreX - original.width() / 2, centreY - original.height() / 2, original.width(),
                     original.height());
    }
    case ResizeStrategy::Fixed:
        break;
    }
    return original;
}

// Example: span 0..100 growing to 0..150 with one zone 20..60: covered 40, extra 50, factor 90/40
// = 2.25, breakpoints (0,0) (20,20) (60,110) (100,150); the gaps keep their 20 and 40, the zone
// takes all 50 gained.
AxisStretch::AxisStretch(int fromStart, int fromEnd, int toStart, int toEnd, std::vector<std::pair<int, int>> zones)
{
    // Negative when the span shrinks; the zones then give the room back.
    const double extra = double(toEnd - toStart) - double(fromEnd - fromStart);
    // The zones inside the span, in order and merged where they overlap.
    std::vector<std::pair<int, int>> merged;
    for (auto [start, end] : zones) {
        start = std::max(start, fromStart);
        end = std::min(end, fromEnd);
        if (start < end)
            merged.emplace_back(start, end);
    }
    std::sort(merged.begin(), merged.end());
    std::vector<std::pair<int, int>> united;
    for (const auto& zone : merged) {
        // The <= merges zones that only touch as well as those that overlap, e.g. 10..30 and
        // 30..50 become 10..50.
        if (!united.empty() && zone.first <= united.back().second)
            united.back().second = std::max(united.back().second, zone.second);
        else
            united.push_back(zone);
    }
    double covered = 0;
    for (const auto& [start, end] : united)
        covered += end - start;
    points_.emplace_back(fromStart, toStart);
    // No zones, or zones that would shrink below a quarter of their length, and the whole span
    // scales evenly instead; with zone 40 of 100 shrinking to 70 the zone keeps exactly 10, but to
    // 69 the span falls back.
    if (covered <= 0 || covered + extra < covered / 4) {
        points_.emplace_back(fromEnd, toEnd);
        return;
    }
    const double factor = (covered + extra) / covered;
    double at = toStart;
    double from = fromStart;
    for (const auto& [start, end] : united) {
        // Gaps before a zone keep their length; only the zone itself is multiplied by the factor.
        at += start - from;
        points_.emplace_back(start, at);
        at += (end - start) * factor;
        points_.emplace_back(end, at);
        from = end;
    }
    // The running position already lands on toEnd here: the gaps keep span minus covered and the
    // zones become covered plus extra.
    points_.emplace_back(fromEnd, toEnd);
}

namespace {
// Through the breakpoints from `first` to `second` coordinates: between two
// of them in proportion, beyond the ends with the nearer end.
double alongPoints(const std::vector<std::pair<double, double>>& points, double position, bool inverse)
{
    auto in = [&](const std::pair<double, double>& p) { return inverse ? p.second : p.first; };
    auto out = [&](const std::pair<double, double>& p) { return inverse ? p.first : p.second; };
    // Outside the breakpoints the mapping shifts with slope 1, keeping the distance to the nearer
    // end.
    if (position <= in(points.front()))
        return position - in(points.front()) + out(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (position > in(points[i]))
            continue;
        const double span = in(points[i]) - in(points[i - 1]);
        // Two breakpoints at the same input, as when a zone begins exactly at the span's start,
        // would divide by zero; the later output is taken.
        if (span <= 0)
            return out(points[i]);
        return out(points[i - 1]) + (position - in(points[i - 1])) * (out(points[i]) - out(points[i - 1])) / span;
    }
    return position - in(points.back()) + out(points.back());
}
} // namespace

double AxisStretch::mapExact(double position) const
{
    return alongPoints(points_, position, false);
}

// Because the factor stays above zero and the gaps have slope 1, the mapping only rises, so
// swapping the two coordinates gives its inverse.
double AxisStretch::unmapExact(double position) const
{
    return alongPoints(points_, position, true);
}

int AxisStretch::map(int position) const
{
    return int(std::lround(mapExact(position)));
}

int AxisStretch::unmap(int position) const
{
    return int(std::lround(unmapExact(position)));
}

void ResizeService::add(int number, Entry entry)
{
    // Registering a number again replaces its earlier entry.
    entries_[number] = std::move(entry);
}

void ResizeService::registerControl(int number, QWidget* widget, ResizeStrategy strategy)
{
    if (!widget)
        return;
    add(number, Entry{widget, nullptr, widget->geometry(), strategy});
}

void ResizeService::registerControl(int number, QWidget* widget, ControlKind kind)
{
    if (!widget)
        return;
    add(number, Entry{widget, nullptr, widget->geometry(), defaultResizeStrategy(kind), kind});
}

// A placeable control is measured and placed through its window rectangle, not its widget's
// geometry.
void ResizeService::registerControl(int number, QWidget* widget, Placeable* placeable, ResizeStrategy strategy)
{
    if (!widget || !placeable)
        return;
    add(number, Entry{widget, placeable, placeable->windowRect(), strategy});
}

void ResizeService::registerControls(ControlHost& host, const std::vector<int>& numbers)
{
    for (int number : numbers) {
        Control* control = host.control(number);
        if (!control || !control->widget())
            continue;
        auto* placeable = dynamic_cast<Placeable*>(control);
        Entry entry{control->widget(), placeable,
                    placeable ? placeable->windowRect() : control->widget()->geometry(),
                    defaultResizeStrategy(control->kind()), control->kind()};
        // The tab page it stands on, through the option boxes and groups around it.
        int parent = control->decl().parent;
        // The depth cap of 32 and the self-check end a parent chain that loops; a control without
        // a Tab among its owners keeps the entry's default page.
        for (int depth = 0; parent != 0 && depth < 32; ++depth) {
            Control* owner = host.control(parent);
            if (!owner || owner->number() == number)
                break;
            if (owner->kind() == ControlKind::Tab) {
                entry.page = parent;
                // The control holding the tab is remembered so stretchOf can lay the page out
                // inside it.
                sheetOfPage_[parent] = owner->decl().parent;
                break;
            }
            parent = owner->decl().parent;
        }
        add(number, entry);
    }
}

namespace {
QRect currentPlace(QWidget* widget, Placeable* placeable)
{
    return placeable ? placeable->windowRect() : widget->geometry();
}
void setPlace(QWidget* widget, Placeable* placeable, const QRect& rect)
{
    if (placeable)
        placeable->setWindowRect(rect);
    else
        widget->setGeometry(rect);
}
bool showsMoreWhenLarger(ControlKind kind)
{
    return kind == ControlKind::List || kind == ControlKind::Text || kind == ControlKind::PageImage;
}
} // namespace

// Builds the stretch of both axes for one page at client size `client`; depth bounds the nesting
// of sheets on pages of other sheets.
ResizeService::Stretch ResizeService::stretchOf(int page, QSize client, int depth) const
{
    // The span laid out: the whole client area, or the sheet a page stands in.
    QRect from(QPoint(0, 0), original_);
    QRect to(QPoint(0, 0), client);
    const auto sheet = sheetOfPage_.find(page);
    const auto sheetEntry = sheet == sheetOfPage_.end() ? entries_.end() : entries_.find(sheet->second);
    // An unregistered sheet, page 0 or a nesting deeper than 8 falls back to the whole client
    // area.
    if (page != 0 && sheetEntry != entries_.end() && depth < 8) {
        from = sheetEntry->second.original;
        const Stretch outer = stretchOf(sheetEntry->second.page, client, depth + 1);
        // QRect's bottom-right corner is inclusive, so subtracting 1 makes its width exactly the
        // distance between the mapped edges.
        to = QRect(QPoint(outer.x.map(from.left()), outer.y.map(from.top())),
                   QPoint(outer.x.map(from.left() + from.width()) - 1, outer.y.map(from.top() + from.height()) - 1));
    } else {
        // The page is treated as the window itself, so zones come from the controls standing on it
        // directly.
        page = 0;
    }
    std::vector<std::pair<int, int>> across, down;
    // Lists, texts and page images take the room first; only a page without any of them lets its
    // sheets take it.
    for (const bool sheets : {false, true}) {
        for (const auto& [number, entry] : entries_) {
            const bool zone = sheets ? entry.kind == ControlKind::Sheet : showsMoreWhenLarger(entry.kind);
            if (entry.page != page || !zone || !entry.widget)
                continue;
            across.emplace_back(entry.original.left(), entry.original.left() + entry.original.width());
            down.emplace_back(entry.original.top(), entry.original.top() + entry.original.height());
        }
        if (!across.empty())
            break;
    }
    return Stretch{
        AxisStretch(from.left(), from.left() + from.width(), to.left(), to.left() + to.width(), across),
        AxisStretch(from.top(), from.top() + from.height(), to.top(), to.top() + to.height(), down)};
}

// Where a control of `entry`'s kind standing at `r` stands through the
// stretch, or back from it to the original size (`back`).
QRect ResizeService::through(const Entry& entry, const QRect& r, const Stretch& stretch, bool back) const
{
    auto x = [&](double at) { return back ? stretch.x.unmapExact(at) : stretch.x.mapExact(at); };
    auto y = [&](double at) { return back ? stretch.y.unmapExact(at) : stretch.y.mapExact(at); };
    auto whole = [](double at) { return int(std::lround(at)); };
    // Edges are mapped separately and only then rounded, so two controls sharing an edge still
    // share it after the stretch.
    const int left = whole(x(r.left())), right = whole(x(r.left() + r.width()));
    const int top = whole(y(r.top())), bottom = whole(y(r.top() + r.height()));
    const int centreX = whole(x(r.left() + r.width() / 2.0));
    const int centreY = whole(y(r.top() + r.height() / 2.0));
    switch (entry.strategy) {
    case ResizeStrategy::Proportional:
        return QRect(left, top, right - left, bottom - top);
    case ResizeStrategy::KeepHeight:
        // KeepHeight follows the edges across but only the centre down, keeping the original
        // height.
        return QRect(left, centreY - r.height() / 2, right - left, r.height());
    case ResizeStrategy::MoveOnly:
        return QRect(centreX - r.width() / 2, centreY - r.height() / 2, r.width(), r.height());
    case ResizeStrategy::Fixed:
        break;
    }
    return r;
}

// The content's present size and every control's present rectangle become the originals, so this
// runs before any resize; kinds whose default is Fixed are never registered.
void ResizeService::attach(Window& window)
{
    if (QWidget* content = window.widget())
        setOriginalSize(content->size());
    std::vector<int> numbers;
    for (const auto& control : window.controls())
        if (defaultResizeStrategy(control->kind()) != ResizeStrategy::Fixed)
            numbers.push_back(control->number());
    registerControls(window, numbers);
}

void ResizeService::resized(Window& window)
{
    if (QWidget* content = window.widget())
        resized(content->size());
}

void ResizeService::controlMoved(int number, QSize current)
{
    auto it = entries_.find(number);
    if (it == entries_.end() || !it->second.widget)
        return;
    Entry& entry = it->second;
    // A control moved at client size `current` is mapped back through that size's stretch, so
    // later resizes start from where it now stands.
    entry.original = through(entry, currentPlace(entry.widget, entry.placeable), stretchOf(entry.page, current), true);
}

QRect ResizeService::placement(int number, QSize client) const
{
    auto it = entries_.find(number);
    if (it == entries_.end())
        return {};
    // Before an original size is known there is nothing to stretch from, and the recorded
    // rectangle is given as it is.
    if (original_.width() <= 0 || original_.height() <= 0)
        return it->second.original;
    return through(it->second, it->second.original, stretchOf(it->second.page, client), false);
}

void ResizeService::resized(QSize client)
{
    if (original_.width() <= 0 || original_.height() <= 0)
        return;
    // One stretch per page for this pass, since each one walks all entries and any nested sheets.
    std::map<int, Stretch> stretches;
    for (auto& [number, entry] : entries_) {
        if (!entry.widget)
            continue;
        auto found = stretches.find(entry.page);
        if (found == stretches.end())
            found = stretches.emplace(entry.page, stretchOf(entry.page, client)).first;
        setPlace(entry.widget, entry.placeable, through(entry, entry.original, found->second, false));
    }
}

} // namespace runtime::ui
