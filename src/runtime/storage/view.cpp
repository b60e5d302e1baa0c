#include "runtime/storage/view.h"

#include <sqlite3.h>

#include <algorithm>

#include "runtime/storage/bind.h"
#include "runtime/storage/collation.h"
#include "runtime/storage/fieldio.h"
#include "runtime/storage/filter.h"
#include "runtime/storage/schema.h"

namespace runtime::storage {
namespace {

int notOpen()
{
    return setError(FileSystemError, "0", "file is not open");
}

std::string powerOfTen(int places)
{
    return "1" + std::string(std::size_t(places), '0');
}

// A field as the filter's SQL reads it: DECIMAL columns hold whole units.
filter::Column filterColumn(const FieldBase& field, const std::string& alias)
{
    std::string sql = alias + "." + quoteName(field.name());
    if (field.type() == FieldType::Decimal)
        return filter::Column{"(" + sql + " / " + powerOfTen(field.places()) + ".0)", false};
    filter::Column column{sql, field.isText()};
    // The index of a key that leads with the field can serve an equality:
    // tell the filter its collation and, for an optional key, its condition.
    if (const Key* leading = keyLedBy(field)) {
        if (field.isText() && leading->ignoresCase())
            column.keyCollation = kKeyCollation;
        column.indexCondition = optionalCondition(*leading, alias);
    }
    return column;
}

std::vector<FieldBase*> allFields(const Record& record)
{
    std::vector<FieldBase*> fields = record.fields();
    fields.insert(fields.end(), record.memos().begin(), record.memos().end());
    return fields;
}

int nextAlias = 0;

// Whether key values are blank the way an optional key leaves them out
// (an empty text, a zero, or NULL, which no condition takes in).
bool allBlank(const std::vector<StoredValue>& values)
{
    for (const StoredValue& value : values) {
        switch (value.index()) {
        case 0: break;
        case 1:
            if (std::get<std::int64_t>(value) != 0)
                return false;
            break;
        case 2:
            if (std::get<double>(value) != 0)
                return false;
            break;
        case 3:
            if (!std::get<std::string>(value).empty())
                return false;
            break;
        default: return false;
        }
    }
    return true;
}

} // namespace

View::View(TableFile& primary) : primary_(primary) {}

View::~View()
{
    if (open_ && !attached_.empty() && db_ == primary_.db_)
        db_->exec("DETACH DATABASE " + quoteName(attached_));
    forget();
}

void View::forget()
{
    for (TableFile* table : {&primary_, second_}) {
        if (!table)
            continue;
        auto& views = table->views_;
        views.erase(std::remove(views.begin(), views.end(), this), views.end());
    }
}

void View::join(TableFile& second, const Key& secondKey, std::vector<FieldBase*> linkFields)
{
    second_ = &second;
    secondKey_ = &secondKey;
    linkFields_ = std::move(linkFields);
}

void View::project(std::vector<FieldBase*> fields)
{
    projection_ = std::move(fields);
}

bool View::projected(const FieldBase* field) const
{
    return projection_.empty() || std::find(projection_.begin(), projection_.end(), field) != projection_.end();
}

int View::fail(const DriverFailure& failure)
{
    close();
    return setDriverError(failure);
}

int View::open()
{
    ErrorFileScope errorFile(primary_.record().fileName());
    if (open_)
        return setError(FileAlreadyOpen);
    if (!primary_.isOpen() || (second_ && !second_->isOpen()))
        return notOpen();
    if (second_ && (secondKey_->fields().size() != linkFields_.size() || &secondKey_->record() != &second_->record()))
        return setError(InvalidRecordDeclaration);
    db_ = primary_.db_;
    open_ = true;
    primary_.views_.push_back(this);
    if (second_ && second_ != &primary_)
        second_->views_.push_back(this);

    std::string secondSchema;
    if (second_) {
        if (second_->db_ == db_) {
            secondSchema = second_->schema_;
        } else if (primary_.inTransaction()) {
            close();
            return setError(FileSystemError, "0", "the joined file is not in the transaction");
        } else {
            const std::string alias = "view" + std::to_string(++nextAlias);
            Query attach(*db_, "ATTACH DATABASE ? AS ?");
            attach.bind(1, std::string_view(second_->path()));
            attach.bind(2, std::string_view(alias));
            if (attach.step() != SQLITE_DONE)
                return fail(db_->lastFailure());
            attached_ = alias;
            secondSchema = alias;
        }
    }

    // The filter: parsed now, its names resolved now.
    std::string filterSql;
    parameters_.clear();
    const filter::ParseResult parsed = filter::parse(filter_);
    if (!parsed.expression && !parsed.error.empty()) {
        close();
        return setError(FileSystemError, "0", "invalid filter: " + parsed.error);
    }
    if (parsed.expression) {
        filter::Names names;
        names.column = [this](std::string_view name) -> std::optional<filter::Column> {
            if (FieldBase* field = primary_.record().findField(name))
                return filterColumn(*field, "t0");
            if (second_)
                if (FieldBase* field = second_->record().findField(name))
                    return filterColumn(*field, "t1");
            return std::nullopt;
        };
        names.value = [](std::string_view name) { return boundValue(name); };
        std::string error;
        const auto sql = filter::toSql(*parsed.expression, names, &error);
        if (!sql) {
            close();
            return setError(FileSystemError, "0", "invalid filter: " + error);
        }
        filterSql = sql->where;
        parameters_ = sql->parameters;
    }

    order_ = primary_.order_;
    primaryFields_.clear();
    secondFields_.clear();
    for (FieldBase* field : allFields(primary_.record()))
        if (projected(field))
            primaryFields_.push_back(field);
    if (second_)
        for (FieldBase* field : allFields(second_->record()))
            if (projected(field))
                secondFields_.push_back(field);

    std::string select = std::string("SELECT t0.") + kRecordNumber + ", t0." + kVersion;
    std::vector<std::string> keyColumns;
    if (order_) {
        for (const FieldBase* field : order_->fields()) {
            select += ", t0." + quoteName(field->name());
            keyColumns.push_back(keyColumn(*order_, *field, "t0"));
        }
    }
    for (const FieldBase* field : primaryFields_)
        select += ", t0." + quoteName(field->name());
    if (second_) {
        select += std::string(", t1.") + kRecordNumber;
        for (const FieldBase* field : secondFields_)
            select += ", t1." + quoteName(field->name());
    }
    from_ = " FROM " + quoteName(primary_.schema_) + "." + quoteName(kRecordsTable) + " AS t0";
    if (second_) {
        const std::string secondTable = quoteName(secondSchema) + "." + quoteName(kRecordsTable);
        std::string match;
        for (std::size_t i = 0; i < linkFields_.size(); ++i) {
            if (i)
                match += " AND ";
            match += keyColumn(*secondKey_, *secondKey_->fields()[i], "u") + " = t0." + quoteName(linkFields_[i]->name());
        }
        from_ += " LEFT JOIN " + secondTable + " AS t1 ON t1." + kRecordNumber + " = (SELECT u." + kRecordNumber
            + " FROM " + secondTable + " AS u WHERE " + match + " ORDER BY u." + kRecordNumber + " LIMIT 1)";
    }
    select += from_;
    selectFrom_ = select;
    secondSchema_ = secondSchema;
    columns_ = 2 + int((order_ ? order_->fields().size() : 0) + primaryFields_.size())
        + (second_ ? 1 + int(secondFields_.size()) : 0);

    std::vector<std::string> conditions;
    if (order_ && order_->optional())
        conditions.push_back(optionalCondition(*order_, "t0"));
    if (!filterSql.empty())
        conditions.push_back("(" + filterSql + ")");
    condition_.clear();
    for (const auto& c : conditions)
        condition_ += (condition_.empty() ? "" : " AND ") + c;
    // Only the filter has placeholders in the condition, and the condition
    // comes first in WHERE: the filter's parameters are bound first.
    layout_ = RowLayout{};
    if (order_) {
        for (std::size_t i = 0; i < order_->fields().size(); ++i) {
            layout_.keyColumns.push_back(2 + int(i));
            layout_.collated.push_back(order_->fields()[i]->isText() && order_->ignoresCase());
            layout_.textColumns.push_back(order_->fields()[i]->isText());
        }
    }
    forward_ = navigationSql(selectFrom_, keyColumns, std::string("t0.") + kRecordNumber, condition_, true);
    backward_ = navigationSql(selectFrom_, keyColumns, std::string("t0.") + kRecordNumber, condition_, false);
    blankSegment_ = includeBlankKeys_ && order_ && order_->optional();
    if (blankSegment_) {
        blankCondition_ = "NOT " + optionalCondition(*order_, "t0");
        if (!filterSql.empty())
            blankCondition_ += " AND (" + filterSql + ")";
        blankForward_ = navigationSql(selectFrom_, {}, std::string("t0.") + kRecordNumber, blankCondition_, true);
        blankBackward_ = navigationSql(selectFrom_, {}, std::string("t0.") + kRecordNumber, blankCondition_, false);
    }
    byRecord_ = selectFrom_ + " WHERE t0." + kRecordNumber + " = ?";
    // A view starts where its table was placed in that order: SET key, key
    // at the first record at or after the buffer's key values, RESET key at
    // a record; after a plain SET key, at the start.
    cursor_ = order_ ? primary_.cursor_ : Cursor::start();
    cursorInBlanks_ = blankSegment_ && !cursor_.atStart && allBlank(cursor_.values);
    place_ = Place{};
    moved();
    sequential_ = true; // an OPEN is followed by a run of NEXTs
    // Check now that the statements prepare, so a bad view fails at OPEN.
    {
        Query probe(*db_, forward_.first);
        if (!probe.prepared())
            return fail(db_->lastFailure());
    }
    return setError(NoError);
}

int View::close()
{
    ErrorFileScope errorFile(primary_.record().fileName());
    // The connection is the table's: gone when the table was closed first.
    if (open_ && !attached_.empty() && db_ && db_ == primary_.db_)
        db_->exec("DETACH DATABASE " + quoteName(attached_));
    attached_.clear();
    open_ = false;
    db_ = nullptr;
    forget();
    cursor_ = Cursor::start();
    moved();
    return setError(NoError);
}

View::Row View::rowOf(const Query& query) const
{
    Row row;
    row.place = storedPlace(query, layout_); // before any column is converted
    row.blank = readingBlanks_;
    row.version = query.integer(1);
    int column = 2 + int(layout_.keyColumns.size());
    row.primary.reserve(primaryFields_.size());
    for (const FieldBase* field : primaryFields_)
        row.primary.push_back(columnAsField(*field, query, column++));
    if (second_) {
        // A joined record's number is never 0: NULL stands for "no match".
        row.matched = !query.isNull(column++);
        row.second.reserve(secondFields_.size());
        for (const FieldBase* field : secondFields_)
            row.second.push_back(columnAsField(*field, query, column++));
    }
    return row;
}

int View::readRow(const Row& row)
{
    for (std::size_t i = 0; i < primaryFields_.size(); ++i)
        loadField(*primaryFields_[i], row.primary[i]);
    for (std::size_t i = 0; i < secondFields_.size(); ++i) {
        if (row.matched)
            loadField(*secondFields_[i], row.second[i]);
        else
            secondFields_[i]->clear();
    }
    const std::int64_t record = row.place.record;
    primary_.moved();
    primary_.current_ = record;
    if (primary_.watchArmed_) {
        primary_.watchArmed_ = false;
        primary_.watchedRecord_ = record;
        primary_.watchedVersion_ = row.version;
    }
    place_ = Place{{}, record};
    for (const StoredValue& value : row.place.values)
        place_.values.push_back(toValue(value));
    cursor_ = Cursor::after(row.place);
    cursorInBlanks_ = row.blank;
    return setError(NoError);
}

std::uint32_t View::changeCounters() const
{
    std::uint32_t counters = fileChangeCounter(db_->handle(), primary_.schema_);
    if (second_)
        counters = counters * 2654435761u + fileChangeCounter(db_->handle(), secondSchema_);
    return counters;
}

bool View::serveReadAhead(bool forward)
{
    if (aheadNext_ >= ahead_.size() || aheadForward_ != forward)
        return false;
    if (changeCounters() != aheadCounters_ || !cursor_.admits(ahead_[aheadNext_].place, forward, layout_.collated)) {
        ahead_.clear();
        aheadNext_ = 0;
        return false;
    }
    readRow(ahead_[aheadNext_++]);
    return true;
}

int View::seek(bool forward)
{
    if (!open_)
        return notOpen();
    if (serveReadAhead(forward)) {
        expected_ = std::max(0, expected_ - 1);
        return NoError;
    }
    // Own writes inside a transaction or stream do not show in the change
    // counter yet: read one row at a time then.
    const bool readAhead = sequential_ && !primary_.inTransaction() && !primary_.streaming_
        && !(second_ && (second_->inTransaction() || second_->streaming_));
    constexpr int batch = 32;
    const int limit = !readAhead ? 1 : expected_ > 0 ? std::min(expected_, batch) : batch;
    ahead_.clear();
    aheadNext_ = 0;
    sequential_ = true;
    Row first;
    auto found = [&](Query& query) -> int {
        first = rowOf(query);
        if (readAhead) {
            aheadForward_ = forward;
            // Taken while the first statement reads: a commit before a later
            // one changes them, and then none of the rows is served.
            aheadCounters_ = changeCounters();
        }
        return NoError;
    };
    auto ahead = [&](Query& query) { ahead_.push_back(rowOf(query)); };
    const int code = blankSegment_
        ? seekWithBlanks(forward, limit, found, ahead)
        : seekRows(*db_, forward ? forward_ : backward_, cursor_, forward, parameters_, limit, layout_, found, ahead);
    if (code != NoError)
        return code;
    expected_ = std::max(0, expected_ - 1);
    return readRow(first);
}

int View::seekWithBlanks(bool forward, int limit, const std::function<int(Query&)>& found,
                         const std::function<void(Query&)>& ahead)
{
    // Blank keys sort below every other value: their segment comes first.
    const bool inBlanks = !cursor_.atStart && cursorInBlanks_;
    const NavigationSql& keyed = forward ? forward_ : backward_;
    const NavigationSql& blanks = forward ? blankForward_ : blankBackward_;
    Cursor blankCursor = Cursor::start();
    if (inBlanks) {
        blankCursor = cursor_;
        blankCursor.values.clear();
    }
    const RowLayout byRecord;
    auto fromKeyed = [&](const Cursor& cursor) {
        readingBlanks_ = false;
        return seekRows(*db_, keyed, cursor, forward, parameters_, limit, layout_, found, ahead);
    };
    auto fromBlanks = [&](const Cursor& cursor) {
        readingBlanks_ = true;
        return seekRows(*db_, blanks, cursor, forward, parameters_, limit, byRecord, found, ahead);
    };
    if (forward) {
        if (!cursor_.atStart && !inBlanks)
            return fromKeyed(cursor_);
        const int rc = fromBlanks(blankCursor);
        return rc != RecordNotAvailable ? rc : fromKeyed(Cursor::start());
    }
    if (inBlanks)
        return fromBlanks(blankCursor);
    const int rc = fromKeyed(cursor_);
    return rc != RecordNotAvailable ? rc : fromBlanks(Cursor::start());
}

int View::next()
{
    ErrorFileScope errorFile(primary_.record().fileName());
    return primary_.readAnswer(seek(true));
}

int View::previous()
{
    ErrorFileScope errorFile(primary_.record().fileName());
    return primary_.readAnswer(seek(false));
}

int View::readNumbers(const FieldBase& field, const std::function<void(std::int64_t)>& each)
{
    ErrorFileScope errorFile(primary_.record().fileName());
    if (!open_)
        return notOpen();
    const FieldType type = field.type();
    if (!projected(&field) || &field.record() != &primary_.record()
        || (type != FieldType::Long && type != FieldType::Short && type != FieldType::Byte))
        return setError(FileSystemError, "0", "the view reads no number field " + field.name());
    moved();

    // Only the record number, the order's key values and the field: an index
    // that holds them all is read without visiting the records, as a bare
    // query over the key would read it.
    const std::string record = std::string("t0.") + kRecordNumber;
    std::string select = "SELECT " + record;
    RowLayout layout = layout_;
    layout.recordColumn = 0;
    std::vector<std::string> keyColumns;
    if (order_)
        for (std::size_t k = 0; k < order_->fields().size(); ++k) {
            select += ", t0." + quoteName(order_->fields()[k]->name());
            keyColumns.push_back(keyColumn(*order_, *order_->fields()[k], "t0"));
            layout.keyColumns[k] = 1 + int(k);
        }
    // Read in its own order (the number key), the field is the key value.
    const bool fieldIsKey = order_ && order_->fields().size() == 1 && order_->fields().front() == &field;
    const int column = fieldIsKey ? 1 : 1 + int(keyColumns.size());
    if (!fieldIsKey)
        select += ", t0." + quoteName(field.name());
    select += from_;
    const NavigationSql keyed = navigationSql(select, keyColumns, record, condition_, true);
    const NavigationSql blanks = blankSegment_ ? navigationSql(select, {}, record, blankCondition_, true) : NavigationSql{};

    // Where reading stands, filled in place: a new place per row would be
    // the bulk of the work.
    StoredPlace last;
    last.values.resize(layout.keyColumns.size());
    bool handed = false;
    auto take = [&](Query& query) {
        last.record = query.integer(0);
        for (std::size_t k = 0; k < last.values.size(); ++k)
            last.values[k] = query.stored(layout.keyColumns[k]);
        const std::int64_t* number = fieldIsKey ? std::get_if<std::int64_t>(&last.values.front()) : nullptr;
        each(number ? *number : query.integer(column));
        handed = true;
    };
    auto first = [&](Query& query) {
        take(query);
        return int(NoError);
    };
    // A slice of rows per call, each read on from where the last one ended
    // (a failure in the middle of one ends it there and shows at the next).
    // Large enough that a slice's statements cost little per row, small
    // enough that none keeps the file from other stations for long.
    constexpr int slice = 8192;
    const RowLayout byRecord;
    for (;;) {
        int code = RecordNotAvailable;
        handed = false;
        // Records with a blank optional key come first, by record number.
        bool fromBlanks = false;
        if (blankSegment_ && (cursor_.atStart || cursorInBlanks_)) {
            Cursor from = cursor_.atStart ? Cursor::start() : cursor_;
            from.values.clear();
            code = seekRows(*db_, blanks, from, true, parameters_, slice, byRecord, first, take);
            fromBlanks = code == NoError;
            if (code == RecordNotAvailable) {
                cursor_ = Cursor::start();
                cursorInBlanks_ = false;
            }
        }
        if (code == RecordNotAvailable)
            code = seekRows(*db_, keyed, cursor_, true, parameters_, slice, layout, first, take);
        // Even after a failure the view stands after the last value handed
        // on: reading on hands on none twice.
        if (handed) {
            place_ = Place{{}, last.record};
            for (const StoredValue& value : last.values)
                place_.values.push_back(toValue(value));
            cursor_ = Cursor::after(last);
            cursorInBlanks_ = fromBlanks;
        }
        if (code != NoError)
            return code;
    }
}

int View::reconnect()
{
    ErrorFileScope errorFile(primary_.record().fileName());
    if (!open_)
        return setError(NoError);
    if (!primary_.isOpen() || (second_ && !second_->isOpen())) {
        close();
        return notOpen();
    }
    // A joined file attached to the primary's connection: the alias still
    // names the file that was replaced.
    if (!attached_.empty() && db_ == primary_.db_)
        db_->exec("DETACH DATABASE " + quoteName(attached_));
    db_ = primary_.db_;
    if (!attached_.empty()) {
        Query attach(*db_, "ATTACH DATABASE ? AS ?");
        attach.bind(1, std::string_view(second_->path()));
        attach.bind(2, std::string_view(attached_));
        if (attach.step() != SQLITE_DONE) {
            attached_.clear();
            return fail(db_->lastFailure());
        }
    }
    moved();
    return setError(NoError);
}

int View::reset(std::string_view position)
{
    ErrorFileScope errorFile(primary_.record().fileName());
    if (!open_)
        return notOpen();
    auto place = parsePosition(position);
    if (place && place->values.empty() && order_ && !primary_.storedKeyValues(*order_, place->record, place->values))
        return setError(RecordNotAvailable);
    if (!place || place->values.size() != (order_ ? order_->fields().size() : 0))
        return setError(RecordNotAvailable);
    cursor_ = Cursor::on(*place);
    cursorInBlanks_ = blankSegment_ && allBlank(cursor_.values);
    moved();
    sequential_ = true; // a page is read from a reset position
    return setError(NoError);
}

int View::reget(std::string_view position)
{
    ErrorFileScope errorFile(primary_.record().fileName());
    return primary_.readAnswer(regetAt(position));
}

int View::regetAt(std::string_view position)
{
    if (!open_)
        return notOpen();
    const auto place = parsePosition(position);
    if (!place)
        return setError(RecordNotAvailable);
    Query query(*db_, byRecord_);
    if (!query.prepared())
        return setDriverError(db_->lastFailure());
    moved();
    query.bind(1, place->record);
    const int rc = query.step();
    if (rc == SQLITE_ROW) {
        Row row = rowOf(query);
        row.blank = blankSegment_ && allBlank(row.place.values);
        query.reset();
        return readRow(row);
    }
    return rc == SQLITE_DONE ? setError(RecordNotAvailable) : setDriverError(db_->lastFailure());
}

int View::watch()
{
    ErrorFileScope errorFile(primary_.record().fileName());
    return primary_.watch();
}

std::string View::position() const
{
    return positionText(place_);
}

} // namespace runtime::storage
