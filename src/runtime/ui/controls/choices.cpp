// Combo boxes, drop lists and spin boxes.

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTableView>

#include <climits>
#include <functional>
#include <cmath>

#include "runtime/text/pictures.h"
#include "runtime/ui/controls/kinds.h"
#include "runtime/ui/controls/listbox.h"
#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/listformat.h"

namespace runtime::ui::controls {

namespace {

QString trimmedRight(const std::string& text)
{
    const auto end = text.find_last_not_of(' ');
    return QString::fromStdString(end == std::string::npos ? std::string() : text.substr(0, end + 1));
}

// The entries of a combo or drop list: the rows of its source through its
// format, or the "|"-separated texts of its declaration.
class ChoiceEntries {
public:
    explicit ChoiceEntries(const ControlDecl& decl) { setFormat(decl.format); }

    void setFormat(const std::string& text)
    {
        format_ = ListFormat{};
        if (text.empty())
            return;
        try {
            format_ = parseListFormat(text);
        } catch (const ListFormatError&) {
            // A damaged format shows the first field as it stands.
            format_ = ListFormat{};
        }
    }

    const ListFormat& format() const { return format_; }
    // A drop list declared with headings or with more than one column shows
    // them in its open list.
    bool showsColumns() const { return format_.columns.size() > 1 || format_.hasHeaders(); }

    // The texts to show, the value each entry gives the variable and, per
    // entry, the texts of the format's columns.
    void read(const ControlDecl& decl, QStringList& shown, std::vector<runtime::Value>& values,
              std::vector<QStringList>& cells) const
    {
        shown.clear();
        values.clear();
        cells.clear();
        if (decl.from) {
            const int rows = decl.from->rowCount();
            for (int row = 0; row < rows; ++row) {
                QStringList parts;
                if (format_.columns.empty()) {
                    parts << trimmedRight(runtime::valueToText(decl.from->field(row, 0)));
                } else {
                    for (const auto& column : format_.columns) {
                        const runtime::Value value = decl.from->field(row, column.field);
                        parts << trimmedRight(column.picture.empty() ? runtime::valueToText(value)
                                                                     : runtime::text::format(value, column.picture))
                                     .trimmed();
                    }
                }
                shown << parts.join(QStringLiteral("  "));
                cells.push_back(parts);
                values.push_back(decl.from->field(row, format_.columns.empty() ? 0 : format_.columns[0].field));
            }
            return;
        }
        if (decl.value.empty())
            return;
        for (const QString& part : QString::fromStdString(decl.value).split(u'|')) {
            shown << part;
            cells.push_back({part});
            values.push_back(part.toStdString());
        }
    }

private:
    ListFormat format_;
};

bool sameValue(const runtime::Value& a, const runtime::Value& b)
{
    if (runtime::valueIsText(a) || runtime::valueIsText(b))
        return trimmedRight(runtime::valueToText(a)) == trimmedRight(runtime::valueToText(b));
    return runtime::valueToNumber(a) == runtime::valueToNumber(b);
}

bool sameValueIgnoringCase(const runtime::Value& a, const runtime::Value& b)
{
    if (!runtime::valueIsText(a) || !runtime::valueIsText(b))
        return false;
    return trimmedRight(runtime::valueToText(a)).compare(trimmedRight(runtime::valueToText(b)), Qt::CaseInsensitive) == 0;
}

// The application's style, except that a drop list opens below its box
// with as many rows as it declares (ten unless it says otherwise). Styles
// that open it over the box show every entry instead, as far as the screen
// reaches: two hundred countries fill its whole height.
QStyle* listBelowStyle()
{
    class ListBelow : public QProxyStyle {
    public:
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* returned) const override
        {
            if (hint == SH_ComboBox_Popup)
                return 0;
            return QProxyStyle::styleHint(hint, option, widget, returned);
        }
    };
    static QPointer<QStyle> style;
    if (!style) {
        style = new ListBelow;
        style->setParent(QApplication::instance()); // goes with the application
    }
    return style;
}

// A drop list whose closed text is drawn in a smaller size of its font
// where it would not fit otherwise.
class ChoiceBox : public QComboBox {
public:
    explicit ChoiceBox(QWidget* parent) : QComboBox(parent) { setStyle(listBelowStyle()); }

    QRect textRoom() const
    {
        if (isEditable() && lineEdit())
            return lineEdit()->geometry().adjusted(2, 0, -2, 0);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The style keeps a pixel free on either side of the text.
        return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
            .adjusted(1, 0, -1, 0);
    }
    QString shownText() const { return currentIndex() < 0 && !isEditable() ? placeholderText() : currentText(); }
    QFont shownFont() const
    {
        return isEditable() ? font() : fittingFont(font(), shownText(), textRoom().width());
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (isEditable()) {
            QComboBox::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        if (currentIndex() < 0 && !placeholderText().isEmpty()) {
            option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
            option.currentText = placeholderText();
        }
        const QFont shown = shownFont();
        painter.setFont(shown);
        option.fontMetrics = QFontMetrics(shown);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

class ChoiceControl : public StandardControl {
public:
    ChoiceControl(const ControlDecl& decl, ControlHost& host, QWidget* parent, bool editable)
        : StandardControl(decl, host, parent), entries_(decl)
    {
        box_ = new ChoiceBox(parent);
        box_->setEditable(editable);
        box_->setInsertPolicy(QComboBox::NoInsert);
        if (decl.visibleRows > 0)
            box_->setMaxVisibleItems(decl.visibleRows);
        if (editable) {
            if (auto picture = runtime::text::Picture::read(decl.picture); picture && picture->width() > 0)
                box_->lineEdit()->setMaxLength(picture->width());
            QObject::connect(box_->lineEdit(), &QLineEdit::editingFinished, box_, [this] {
                if (!quiet() && box_->lineEdit()->isModified()) {
                    box_->lineEdit()->setModified(false);
                    queue(EVENT::Accepted);
                }
            });
        }
        // The variable takes the choice when the window takes EVENT:Accepted,
        // so that comes first and the new selection sees the chosen value.
        QObject::connect(box_, &QComboBox::activated, box_, [this](int) {
            if (quiet())
                return;
            if (box_->isEditable())
                box_->lineEdit()->setModified(false);
            queue(EVENT::Accepted);
            queue(EVENT::NewSelection);
        });
        adopt(box_);
        showColumns();
        display();
    }

    void display() override
    {
        Quiet quiet(*this);
        QStringList shown;
        std::vector<runtime::Value> values;
        std::vector<QStringList> cells;
        entries_.read(decl_, shown, values, cells);
        QStringList current;
        for (int i = 0; i < box_->count(); ++i)
            current << box_->itemText(i);
        if (current != shown) {
            box_->clear();
            box_->addItems(shown);
            if (columns_)
                fillColumns(cells);
        }
        values_ = std::move(values);
        if (!decl_.use)
            return;
        const runtime::Value value = decl_.use.get();
        int found = -1;
        for (std::size_t i = 0; i < values_.size(); ++i)
            if (sameValue(values_[i], value)) {
                found = int(i);
                break;
            }
        // The lookup tables behind drop lists ignore letter case in their
        // keys: a value stored in another case still names its entry.
        for (std::size_t i = 0; found < 0 && i < values_.size(); ++i)
            if (sameValueIgnoringCase(values_[i], value))
                found = int(i);
        const QString text = trimmedRight(decl_.picture.empty() ? runtime::valueToText(value)
                                                                : runtime::text::format(value, decl_.picture));
        shownIndex_ = found;
        if (box_->isEditable()) {
            const QString shown = found >= 0 ? box_->itemText(found) : text.trimmed();
            QLineEdit* edit = box_->lineEdit();
            {
                LineRedisplay redisplay(*edit);
                box_->setCurrentIndex(found); // sets the entry's text where it is another
                redisplay.show(shown);
                // Setting the text puts the cursor at its end, which scrolls a
                // value wider than the box to its tail: show its beginning.
                if (!edit->hasFocus())
                    edit->setCursorPosition(0);
            }
            edit->setModified(false);
            shownText_ = box_->currentText();
        } else {
            box_->setCurrentIndex(found);
            // A value that is no entry still shows.
            box_->setPlaceholderText(found >= 0 ? QString() : text.trimmed());
        }
    }

    int accept() override
    {
        if (!decl_.use)
            return 0;
        // A choice the user left as it was shown keeps the variable as it is
        // (an entry found in another letter case is not respelled).
        if (box_->currentIndex() == shownIndex_ && (!box_->isEditable() || box_->currentText() == shownText_))
            return 0;
        if (box_->isEditable()) {
            const int index = box_->findText(box_->currentText());
            if (index >= 0 && index < int(values_.size())) {
                decl_.use.set(values_[index]);
                return 0;
            }
            const std::string typed = box_->currentText().toStdString();
            if (decl_.picture.empty()) {
                decl_.use.set(typed);
                return 0;
            }
            auto value = runtime::text::parse(typed, decl_.picture);
            if (!value)
                return RejectInvalidInput;
            decl_.use.set(*value);
            return 0;
        }
        const int index = box_->currentIndex();
        if (index >= 0 && index < int(values_.size()))
            decl_.use.set(values_[index]);
        return 0;
    }

    bool inputPending() const override
    {
        return decl_.use && box_->isEditable() && box_->currentText() != shownText_;
    }

    int choice() const override { return box_->currentIndex() + 1; }
    void setChoice(int row) override
    {
        Quiet quiet(*this);
        if (row >= 0 && row <= box_->count())
            box_->setCurrentIndex(row - 1);
    }

    void setProperty(Property id, const runtime::Value& value, int index) override
    {
        StandardControl::setProperty(id, value, index);
        if (id == Property::Format) {
            entries_.setFormat(decl_.format);
            box_->clear();
            showColumns();
            display();
        }
    }

    // The closed text and, once the list has been opened, its headings and cells.
    std::vector<ShownText> shownTexts() const override
    {
        std::vector<ShownText> texts;
        if (const QString text = box_->shownText(); !text.isEmpty())
            texts.push_back({text, box_->shownFont(), box_->textRoom()});
        if (!columns_ || !columns_->isVisible())
            return texts;
        for (ShownText heading : static_cast<ListHeaderView*>(columns_->horizontalHeader())->shownTexts())
            texts.push_back(heading);
        const auto* delegate = static_cast<const ListDelegate*>(columns_->itemDelegate());
        for (int row = 0; row < columnModel_->rowCount(); ++row)
            for (int column = 1; column < columnModel_->columnCount(); ++column)
                if (ShownText cell = delegate->shownText(*columns_, columnModel_->index(row, column));
                    !cell.text.isEmpty())
                    texts.push_back(cell);
        return texts;
    }

private:
    QLineEdit* typingLine() const override { return box_->lineEdit(); }

    // The open list of a drop list declared with columns: a table under its
    // headings, one column of the model per column of the format after the
    // entry's whole text, which the closed box shows.
    void showColumns()
    {
        if (!entries_.showsColumns() || columns_)
            return;
        const ListFormat& format = entries_.format();
        columnModel_ = new QStandardItemModel(0, int(format.columns.size()) + 1, box_);
        box_->setModel(columnModel_);
        columns_ = new QTableView;
        auto* header = new ListHeaderView(columns_);
        columns_->setHorizontalHeader(header);
        header->setVisible(format.hasHeaders());
        header->setHighlightSections(false);
        header->setStretchLastSection(false);
        columns_->verticalHeader()->hide();
        columns_->setShowGrid(false);
        columns_->setWordWrap(false);
        columns_->setSelectionBehavior(QAbstractItemView::SelectRows);
        columns_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        columns_->setItemDelegate(new ListDelegate(
            [this](int units) { return host_.toPixels(DialogRect{0, 0, units, 0}).width(); }, columns_));
        box_->setView(columns_); // the box owns it from here
        int width = 0;
        for (int i = 0; i < int(format.columns.size()); ++i) {
            const ListColumn& column = format.columns[std::size_t(i)];
            columnModel_->setHeaderData(i + 1, Qt::Horizontal, QString::fromStdString(column.header));
            columnModel_->setHeaderData(i + 1, Qt::Horizontal, QVariant::fromValue(qtAlignment(column.headerAlignment)),
                                        Qt::TextAlignmentRole);
            const int pixels = host_.toPixels(DialogRect{0, 0, column.width, 0}).width();
            columns_->setColumnWidth(i + 1, pixels);
            header->setSectionResizeMode(i + 1, column.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
            width += pixels;
        }
        // The entry's whole text stays in the model for the closed box, in a
        // column of no width: a hidden column would leave the combo box no
        // rows to measure its open list by.
        columns_->setColumnWidth(0, 0);
        columnModel_->setHeaderData(0, Qt::Horizontal, QString());
        header->setSectionResizeMode(0, QHeaderView::Fixed);
        columns_->verticalHeader()->setDefaultSectionSize(QFontMetrics(box_->font()).height() + 4);
        // As wide as its columns, and never narrower than the box.
        const int frame = 2 * columns_->frameWidth();
        const int bar = columns_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, columns_);
        columns_->setMinimumWidth(std::max(width + frame + bar, box_->width()));
    }

    void fillColumns(const std::vector<QStringList>& cells)
    {
        const ListFormat& format = entries_.format();
        for (int row = 0; row < int(cells.size()) && row < columnModel_->rowCount(); ++row)
            for (int i = 0; i < int(format.columns.size()); ++i) {
                const ListColumn& column = format.columns[std::size_t(i)];
                auto* item = new QStandardItem(i < cells[std::size_t(row)].size() ? cells[std::size_t(row)][i] : QString());
                item->setEditable(false);
                item->setData(QVariant::fromValue(qtAlignment(column.alignment)), Qt::TextAlignmentRole);
                item->setData(column.indent, ListModel::IndentRole);
                item->setData(column.rightBorder, ListModel::RightBorderRole);
                columnModel_->setItem(row, i + 1, item);
            }
    }

    ChoiceEntries entries_;
    ChoiceBox* box_;
    QStandardItemModel* columnModel_ = nullptr; // owned by the box
    QTableView* columns_ = nullptr;             // owned by the box
    std::vector<runtime::Value> values_;
    int shownIndex_ = -1; // the entry shown by the last display
    QString shownText_;   // editable: the text shown by the last display
};

// A spin box whose arrows stay inside the declared range, while typed input
// outside it is kept so that accepting it can reject it with the right code.
class RangeSpinBox : public QSpinBox {
public:
    explicit RangeSpinBox(const ControlDecl& decl, QWidget* parent) : QSpinBox(parent), decl_(decl)
    {
        setRange(INT_MIN / 2, INT_MAX / 2);
    }
    void stepBy(int steps) override
    {
        long long next = static_cast<long long>(value()) + steps * static_cast<long long>(singleStep());
        if (decl_.rangeLow != 0 || decl_.rangeHigh != 0)
            next = std::clamp<long long>(next, decl_.rangeLow, decl_.rangeHigh);
        const int before = value();
        setValue(int(next));
        selectAll();
        if (value() != before && stepped)
            stepped();
    }
    // Called after an arrow (or arrow key) changed the value.
    std::function<void()> stepped;
    using QAbstractSpinBox::lineEdit;

protected:
    StepEnabled stepEnabled() const override
    {
        if (decl_.rangeLow == 0 && decl_.rangeHigh == 0)
            return StepUpEnabled | StepDownEnabled;
        StepEnabled enabled = StepNone;
        if (value() < decl_.rangeHigh)
            enabled |= StepUpEnabled;
        if (value() > decl_.rangeLow)
            enabled |= StepDownEnabled;
        return enabled;
    }

private:
    const ControlDecl& decl_;
};

class SpinControl : public StandardControl {
public:
    SpinControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        spin_ = new RangeSpinBox(decl_, parent);
        // An immediate spin box reports every step at once; its value is
        // taken when the window takes the new selection.
        if (decl_.has(Immediate))
            spin_->stepped = [this] {
                if (!quiet()) {
                    changed_ = false;
                    stepQueued_ = true;
                    queue(EVENT::NewSelection);
                }
            };
        QObject::connect(spin_, &QSpinBox::valueChanged, spin_, [this](int) {
            if (!quiet())
                changed_ = true;
        });
        QObject::connect(spin_, &QSpinBox::editingFinished, spin_, [this] {
            if (!quiet() && changed_) {
                changed_ = false;
                queue(EVENT::Accepted);
            }
        });
        adopt(spin_);
        display();
    }

    void display() override
    {
        // A step the window has not taken yet stays shown: a redisplay
        // before its new selection (the window activated meanwhile) would
        // put the old value back, and the step would be taken as no change.
        if (stepQueued_)
            return;
        Quiet quiet(*this);
        if (decl_.use) {
            LineRedisplay redisplay(*spin_->lineEdit());
            spin_->setValue(int(std::lround(runtime::valueToNumber(decl_.use.get()))));
        }
        changed_ = false;
    }

    int accept() override
    {
        stepQueued_ = false;
        const int value = spin_->value();
        if (decl_.rangeLow != 0 || decl_.rangeHigh != 0) {
            if (value > decl_.rangeHigh)
                return RejectAboveRange;
            if (value < decl_.rangeLow)
                return RejectBelowRange;
        }
        if (decl_.use)
            decl_.use.set(std::int64_t(value));
        return 0;
    }

    bool inputPending() const override { return decl_.use && changed_; }

    void setEnabled(bool enabled) override
    {
        // A disabled control's step is never taken: the variable shows again.
        if (!enabled)
            stepQueued_ = false;
        StandardControl::setEnabled(enabled);
    }

private:
    QLineEdit* typingLine() const override { return spin_->lineEdit(); }

    RangeSpinBox* spin_;
    bool changed_ = false;
    bool stepQueued_ = false; // an immediate step whose new selection the window has not taken
};

} // namespace

Built makeCombo(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<ChoiceControl>(decl, host, parent, true);
}

Built makeDropList(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<ChoiceControl>(decl, host, parent, false);
}

Built makeSpin(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<SpinControl>(decl, host, parent);
}

} // namespace runtime::ui::controls
