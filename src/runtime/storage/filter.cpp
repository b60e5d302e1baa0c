/*
 * Turns a filter text into an Expression tree, then either evaluates that tree against one row's
 * values or compiles it into an SQL WHERE condition with bound parameters. Parser is a recursive
 * descent over tokens that advance() reads one at a time, with precedence OR, then AND, then NOT,
 * then one comparison, then operands. Evaluator and Compiler walk the same tree and share truth,
 * holds and compareValues, so a folded constant decides as evaluate() would. Compiled SQL can call
 * korv_filter_upper and korv_filter_number, so registerFilterFunctions must have run on the
 * connection that executes it.
 */
#include "runtime/storage/filter.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <variant>

#include "runtime/text/characters.h"

namespace runtime::storage::filter {

// Node kinds; CLIP leaves no node of its own, since parseOperand puts its argument in its place.
enum class Kind { Or, And, Not, Compare, Upper, Name, Literal };
enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

// One node of the parsed tree; run() hands the root out through a shared_ptr, and every node below
// it is owned by value in its parent's children.
struct Expression {
    Kind kind = Kind::Literal;
    Op op = Op::Equal;                 // Compare
    std::vector<Expression> children;  // Or, And: two or more; Not, Upper: one; Compare: two
    std::string name;                  // Name, as written
    runtime::Value literal;            // Literal; texts are kept clipped
};

namespace {

// Deep nesting would otherwise exhaust a fiber's small stack in the recursive
// parser, compiler and evaluator; no real filter comes near this.
constexpr int MaximumDepth = 64;

// Bytes from 0x80 up count as name characters, so every byte of a UTF-8 letter joins the name, as
// in "Größe".
bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || u >= 0x80;
}

// Digits and ':' may follow the first character only; a leading digit sends advance() to the
// number branch instead.
bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == ':';
}

// Only ASCII letters are folded to upper case, so "and", "And" and "AND" all match "AND"; the
// keyword itself must be given in upper case.
bool equalsKeyword(std::string_view word, std::string_view keyword)
{
    if (word.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != keyword[i])
            return false;
    }
    return true;
}

std::string clipped(std::string_view text)
{
    return std::string(runtime::text::clip(text));
}

// ---------------------------------------------------------------- parsing

struct Token {
    // Keywords get their own types, but UPPER and CLIP stay Name and are recognised by
    // parseOperand only when '(' follows.
    enum Type { End, Name, Text, Number, Open, Close, Compare, And, Or, Not, Minus } type = End;
    // Also the position just past the text for End, so "A =" reports position 4.
    std::size_t position = 0; // 1-based character position for messages
    std::string text;
    runtime::Value number;
    Op op = Op::Equal;
};

// Holds one token of lookahead in token_: each parse method starts on the first token of its
// construct and returns with token_ on the token after it, leaving error_ set when it fails.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // The first advance() can already fail, for example on a text whose closing quote is missing.
    ParseResult run()
    {
        ParseResult result;
        if (!advance())
            return fail();
        if (token_.type == Token::End)
            return result; // blank: no filter
        auto expression = std::make_shared<Expression>();
        if (!parseOr(*expression, 0))
            return fail();
        // Trailing tokens are refused rather than ignored: "A = 1 B" reports unexpected "B" at
        // position 7.
        if (token_.type != Token::End) {
            error_ = "unexpected " + describe(token_) + " at position " + std::to_string(token_.position);
            return fail();
        }
        result.expression = std::move(expression);
        return result;
    }

private:
    // error_ is set by whichever step failed; the prefix marks it as a filter message.
    ParseResult fail()
    {
        ParseResult result;
        result.error = "Filter: " + error_;
        return result;
    }

    // A text appears in single quotes exactly as read, with doubled quotes already undone; every
    // other token appears in double quotes.
    static std::string describe(const Token& token)
    {
        switch (token.type) {
        case Token::End: return "end of filter";
        case Token::Text: return "text '" + token.text + "'";
        default: return "\"" + token.text + "\"";
        }
    }

    // Returns false only on a lexical error, with error_ set. At the end it returns true with an
    // End token, so a further call stays at End.
    bool advance()
    {
        std::size_t i = position_;
        while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\r' || text_[i] == '\n'))
            ++i;
        token_ = Token{};
        token_.position = i + 1;
        if (i >= text_.size()) {
            position_ = i;
            token_.type = Token::End;
            return true;
        }
        const char c = text_[i];
        const std::size_t start = i;
        if (isNameStart(c)) {
            while (i < text_.size() && isNameChar(text_[i]))
                ++i;
            token_.text = std::string(text_.substr(start, i - start));
            if (equalsKeyword(token_.text, "AND"))
                token_.type = Token::And;
            else if (equalsKeyword(token_.text, "OR"))
                token_.type = Token::Or;
            else if (equalsKeyword(token_.text, "NOT"))
                token_.type = Token::Not;
            else
                token_.type = Token::Name;
        } else if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < text_.size() && text_[i + 1] >= '0' && text_[i + 1] <= '9')) {
            // A number starts with a digit, or with '.' followed by a digit, so ".5" is 0.5 and a
            // '.' on its own is an unexpected character.
            bool fraction = false;
            // Only the first '.' is taken: "1.2.3" reads as 1.2, then .3 as a second number, which
            // the parser then rejects as unexpected.
            while (i < text_.size() && ((text_[i] >= '0' && text_[i] <= '9') || (text_[i] == '.' && !fraction))) {
                fraction = fraction || text_[i] == '.';
                ++i;
            }
            // "12abc" is an error, not a number followed by a name; the position given is where
            // the number starts.
            if (i < text_.size() && isNameStart(text_[i])) {
                error_ = "malformed number at position " + std::to_string(start + 1);
                return false;
            }
            token_.type = Token::Number;
            token_.text = std::string(text_.substr(start, i - start));
            // A whole number is kept as int64 so it compares exactly. "9223372036854775808"
            // exceeds int64 and goes on to the real branch.
            if (!fraction) {
                std::int64_t whole = 0;
                auto [end, ec] = std::from_chars(token_.text.data(), token_.text.data() + token_.text.size(), whole);
                if (ec == std::errc())
                    token_.number = whole;
                else
                    fraction = true; // too large for a whole number: keep it as a real
            }
            if (fraction) {
                // A decimal point on every desktop, so not the C library's strtod.
                double real = 0;
                const char* first = token_.text.data();
                // chars_format::fixed accepts no exponent; an exponent such as "1e5" never gets
                // here anyway, because the 'e' fails the malformed-number test.
                const auto [end, ec] = std::from_chars(first, first + token_.text.size(), real, std::chars_format::fixed);
                // from_chars leaves real unchanged when out of range. A whole number without a
                // point also passes this test, since find then gives npos and any non-zero digit
                // comes before it.
                if (ec == std::errc::result_out_of_range) {
                    // Beyond a double: huge when a digit other than 0 comes before the point, else tiny.
                    const std::size_t point = token_.text.find('.');
                    real = token_.text.find_first_of("123456789") < point ? HUGE_VAL : 0.0;
                }
                token_.number = real;
            }
        } else if (c == '\'') {
            // Bytes between the quotes are copied unchanged; a doubled quote stands for one, so
            // 'it''s' reads as it's.
            std::string value;
            ++i;
            for (;;) {
                if (i >= text_.size()) {
                    error_ = "text starting at position " + std::to_string(start + 1) + " has no closing quote";
                    return false;
                }
                if (text_[i] == '\'') {
                    if (i + 1 < text_.size() && text_[i + 1] == '\'') {
                        value += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text_[i++];
            }
            token_.type = Token::Text;
            token_.text = std::move(value);
        } else if (c == '(' || c == ')') {
            token_.type = c == '(' ? Token::Open : Token::Close;
            token_.text = std::string(1, c);
            ++i;
        } else if (c == '-') {
            token_.type = Token::Minus;
            token_.text = "-";
            ++i;
        } else if (c == '=' || c == '<' || c == '>') {
            // Only "=" means equal, so "==" gives two Compare tokens and fails in the parser; "!="
            // fails here as an unexpected character.
            token_.type = Token::Compare;
            const char next = i + 1 < text_.size() ? text_[i + 1] : '\0';
            std::size_t length = 1;
            if (c == '=')
                token_.op = Op::Equal;
            else if (c == '<' && next == '>')
                token_.op = Op::NotEqual, length = 2;
            else if (c == '<' && next == '=')
                token_.op = Op::LessEqual, length = 2;
            else if (c == '>' && next == '=')
                token_.op = Op::GreaterEqual, length = 2;
            else
                token_.op = c == '<' ? Op::Less : Op::Greater;
            token_.text = std::string(text_.substr(i, length));
            i += length;
        } else {
            error_ = "unexpected character '" + std::string(1, c) + "' at position " + std::to_string(start + 1);
            return false;
        }
        position_ = i;
        return true;
    }

    // Depth grows at each parenthesis, NOT, UPPER and CLIP, starting from 0 in run(); depth 65 is
    // refused.
    bool tooDeep(int depth)
    {
        if (depth <= MaximumDepth)
            return false;
        error_ = "nested too deeply at position " + std::to_string(token_.position);
        return true;
    }

    // Only parseOr checks the depth, because parseAnd and parseNot are entered at the same depth
    // as the parseOr that calls them.
    bool parseOr(Expression& out, int depth)
    {
        return !tooDeep(depth) && parseJunction(out, depth, Token::Or, Kind::Or, &Parser::parseAnd);
    }

    bool parseAnd(Expression& out, int depth)
    {
        return parseJunction(out, depth, Token::And, Kind::And, &Parser::parseNot);
    }

    // Or and And keep all their terms in one node, so long chains add no depth.
    bool parseJunction(Expression& out, int depth, Token::Type separator, Kind kind,
                       bool (Parser::*term)(Expression&, int))
    {
        // A single term is returned unwrapped, so "A = 1" yields a Compare node; an Or or And node
        // therefore always has two or more children. "A OR B OR C" gives one Or node with three
        // children.
        Expression first;
        if (!(this->*term)(first, depth))
            return false;
        if (token_.type != separator) {
            out = std::move(first);
            return true;
        }
        out.kind = kind;
        out.children.push_back(std::move(first));
        while (token_.type == separator) {
            // Skips the separator; a missing term after it, as in "A AND", fails in the term
            // parser at End.
            if (!advance())
                return false;
            out.children.emplace_back();
            if (!(this->*term)(out.children.back(), depth))
                return false;
        }
        return true;
    }

    // "NOT NOT A" nests two Not nodes, each one level deeper.
    bool parseNot(Expression& out, int depth)
    {
        if (token_.type != Token::Not)
            return parseComparison(out, depth);
        if (tooDeep(depth + 1) || !advance())
            return false;
        out.kind = Kind::Not;
        out.children.emplace_back();
        return parseNot(out.children.back(), depth + 1);
    }

    // At most one comparison: in "A = B = C" the second "=" is left over and run() reports it as
    // unexpected.
    bool parseComparison(Expression& out, int depth)
    {
        Expression left;
        if (!parseOperand(left, depth))
            return false;
        if (token_.type != Token::Compare) {
            out = std::move(left);
            return true;
        }
        out.kind = Kind::Compare;
        out.op = token_.op;
        if (!advance())
            return false;
        out.children.push_back(std::move(left));
        out.children.emplace_back();
        return parseOperand(out.children.back(), depth);
    }

    // Handles one operand: a parenthesised filter, a text, a number, a negative number,
    // UPPER(...), CLIP(...) or a plain name.
    bool parseOperand(Expression& out, int depth)
    {
        switch (token_.type) {
        case Token::Open: {
            if (!advance() || !parseOr(out, depth + 1))
                return false;
            if (token_.type != Token::Close) {
                error_ = "expected \")\" instead of " + describe(token_) + " at position " + std::to_string(token_.position);
                return false;
            }
            return advance();
        }
        case Token::Text:
            out.kind = Kind::Literal;
            // Trailing blanks are dropped here, at parse time, matching the clipping in
            // compareValues and asParameter.
            out.literal = clipped(token_.text);
            return advance();
        case Token::Number:
            out.kind = Kind::Literal;
            out.literal = token_.number;
            return advance();
        case Token::Minus: {
            const std::size_t at = token_.position;
            if (!advance())
                return false;
            // Only a literal can be negated: "-A" fails, while "- 5" works because blanks between
            // tokens are skipped.
            if (token_.type != Token::Number) {
                error_ = "a number must follow \"-\" at position " + std::to_string(at);
                return false;
            }
            out.kind = Kind::Literal;
            // The token's number is never negative, so negating a whole one cannot overflow;
            // "-9223372036854775808" becomes a double, since its positive part is already one.
            if (auto* whole = std::get_if<std::int64_t>(&token_.number))
                out.literal = -*whole;
            else
                out.literal = -std::get<double>(token_.number);
            return advance();
        }
        case Token::Name: {
            std::string name = token_.text;
            if (!advance())
                return false;
            // UPPER applies only when "(" follows, so a field called UPPER still works as a plain
            // name. Its argument is a full filter.
            if (equalsKeyword(name, "UPPER") && token_.type == Token::Open) {
                if (tooDeep(depth + 1) || !advance())
                    return false;
                out.kind = Kind::Upper;
                out.children.emplace_back();
                if (!parseOr(out.children.back(), depth + 1))
                    return false;
                if (token_.type != Token::Close) {
                    error_ = "expected \")\" after the argument of UPPER at position " + std::to_string(token_.position);
                    return false;
                }
                return advance();
            }
            if (equalsKeyword(name, "CLIP") && token_.type == Token::Open) {
                // Texts compare without their trailing blanks anyway: CLIP
                // stands for its argument.
                if (tooDeep(depth + 1) || !advance() || !parseOr(out, depth + 1))
                    return false;
                if (token_.type != Token::Close) {
                    error_ = "expected \")\" after the argument of CLIP at position " + std::to_string(token_.position);
                    return false;
                }
                return advance();
            }
            // Not looked up here; evaluation or compilation reports the name if it is unknown.
            out.kind = Kind::Name;
            out.name = std::move(name);
            return true;
        }
        default:
            error_ = "expected a name, text or number instead of " + describe(token_) + " at position " +
                     std::to_string(token_.position);
            return false;
        }
    }

    // A view only, so the text must outlive the parser; parse() runs it at once.
    std::string_view text_;
    std::size_t position_ = 0;
    Token token_;
    std::string error_;
};

// ------------------------------------------------------------ comparison

bool truth(const runtime::Value& value)
{
    // A text is true when anything but trailing blanks remains, so "  " is false; any other value
    // is true when its number is not zero.
    if (auto* text = std::get_if<std::string>(&value))
        return !runtime::text::clip(*text).empty();
    return runtime::valueToNumber(value) != 0;
}

// Turns a three-way result from compareValues (-1, 0, 1) into the outcome of op.
bool holds(Op op, int c)
{
    switch (op) {
    case Op::Equal: return c == 0;
    case Op::NotEqual: return c != 0;
    case Op::Less: return c < 0;
    case Op::Greater: return c > 0;
    case Op::LessEqual: return c <= 0;
    case Op::GreaterEqual: return c >= 0;
    }
    return false;
}

// The operator to use after the operands change sides: "5 < A" becomes "A > 5"; equal and
// not-equal stay as they are.
Op mirrored(Op op)
{
    switch (op) {
    case Op::Less: return Op::Greater;
    case Op::Greater: return Op::Less;
    case Op::LessEqual: return Op::GreaterEqual;
    case Op::GreaterEqual: return Op::LessEqual;
    default: return op;
    }
}

const char* sqlOperator(Op op)
{
    switch (op) {
    case Op::Equal: return "=";
    case Op::NotEqual: return "<>";
    case Op::Less: return "<";
    case Op::Greater: return ">";
    case Op::LessEqual: return "<=";
    case Op::GreaterEqual: return ">=";
    }
    return "=";
}

// Numbers are turned into text first, so UPPER(12) is the text "12"; the result is always text,
// which sqlUpper relies on.
runtime::Value upperValue(const runtime::Value& value)
{
    return runtime::text::upper(runtime::valueToText(value));
}

// Conditions yield int64 1 or 0, the same values SQLite gives for a comparison.
runtime::Value boolean(bool b)
{
    return std::int64_t(b ? 1 : 0);
}

// ------------------------------------------------------------ evaluation

using Lookup = std::function<std::optional<runtime::Value>(std::string_view)>;

// The first unknown name sets failed for good; every later value is then false and is not looked
// up, so only that first name is reported.
struct Evaluator {
    const Lookup& lookup;
    std::string* error;
    bool failed = false;

    runtime::Value value(const Expression& e)
    {
        if (failed)
            return boolean(false);
        switch (e.kind) {
        case Kind::Literal: return e.literal;
        case Kind::Name: {
            // With no lookup function set, every name is unknown.
            std::optional<runtime::Value> v = lookup ? lookup(e.name) : std::nullopt;
            if (!v) {
                failed = true;
                if (error)
                    *error = "Filter: unknown name \"" + e.name + "\"";
                return boolean(false);
            }
            return *std::move(v);
        }
        case Kind::Upper: return upperValue(value(e.children[0]));
        case Kind::Compare: {
            const runtime::Value left = value(e.children[0]);
            const runtime::Value right = value(e.children[1]);
            return boolean(holds(e.op, compareValues(left, right)));
        }
        case Kind::Not: return boolean(!truth(value(e.children[0])));
        case Kind::And:
        case Kind::Or: {
            // Every term is looked at, so an unknown name is reported whatever
            // the row's values are.
            const bool isAnd = e.kind == Kind::And;
            // There is no short-circuit: for AND over true, false, true, result starts true and
            // the false term turns it false, while the third term is still evaluated.
            bool result = isAnd;
            for (const Expression& c : e.children)
                if (truth(value(c)) != isAnd)
                    result = !isAnd;
            return boolean(result);
        }
        }
        return boolean(false);
    }
};

// ---------------------------------------------------------------- to SQL

// A part of the condition: either a value known now (folded into the SQL as a
// parameter or a constant) or SQL over the view's columns.
struct Part {
    // What a compiled subtree gives: either a value known now, or SQL with its own '?' parameters
    // listed in the order they appear.
    enum Type { Text, Number };
    bool constant = false;
    runtime::Value value;               // when constant
    std::string sql;                    // otherwise
    Type type = Number;                 // of the SQL's result
    bool column = false;                // the SQL is a bare column (carries its collation and index)
    std::string keyCollation;           // of a bare column: see Column
    std::string indexCondition;         // of a bare column: see Column
    std::vector<runtime::Value> parameters;
};

// Compared as text, a blank value; as a number, zero (a text by its number).
bool isBlankOrZero(const runtime::Value& value, bool asText)
{
    // With asText the value must already hold a text, which is so here, because compare uses
    // asText only when both sides are texts. Only ' ' counts as a blank.
    if (asText)
        return std::get<std::string>(value).find_first_not_of(' ') == std::string::npos;
    return runtime::valueToNumber(value) == 0;
}

// Each compile step returns a Part, or nullopt with error set; subtrees whose values are known now
// are folded to constants.
struct Compiler {
    const Names& names;
    std::string error;

    static Part constant(runtime::Value v)
    {
        Part p;
        p.constant = true;
        p.value = std::move(v);
        return p;
    }

    // A value known now as a parameter of the given type.
    static void asParameter(const Part& p, Part::Type type, std::string& sql, std::vector<runtime::Value>& parameters)
    {
        // A text is clipped before it is bound. A whole double below 9e15 is bound as an integer,
        // so 3.0 becomes 3, while 2.5 and 1e16 stay doubles.
        sql += '?';
        if (type == Part::Text) {
            parameters.emplace_back(clipped(runtime::valueToText(p.value)));
        } else if (auto* whole = std::get_if<std::int64_t>(&p.value)) {
            parameters.emplace_back(*whole);
        } else {
            const double d = runtime::valueToNumber(p.value);
            if (std::trunc(d) == d && std::fabs(d) < 9.0e15)
                parameters.emplace_back(std::int64_t(d));
            else
                parameters.emplace_back(d);
        }
    }

    // Parameters are added in the same order as their '?' marks go into sql; that order must stay,
    // or values bind to the wrong places. A text column used as a number goes through
    // korv_filter_number.
    static void append(const Part& p, Part::Type as, std::string& sql, std::vector<runtime::Value>& parameters)
    {
        if (p.constant) {
            asParameter(p, as, sql, parameters);
            return;
        }
        if (as == Part::Number && p.type == Part::Text)
            sql += "korv_filter_number(" + p.sql + ")";
        else
            sql += p.sql;
        parameters.insert(parameters.end(), p.parameters.begin(), p.parameters.end());
    }

    std::optional<Part> compile(const Expression& e)
    {
        switch (e.kind) {
        case Kind::Literal: return constant(e.literal);
        case Kind::Name: {
            // A column wins over a value of the same name; names.value is asked only when no
            // column answers.
            if (names.column)
                if (std::optional<Column> c = names.column(e.name)) {
                    Part p;
                    p.sql = c->sql;
                    p.type = c->text ? Part::Text : Part::Number;
                    p.column = true;
                    p.keyCollation = c->keyCollation;
                    p.indexCondition = c->indexCondition;
                    return p;
                }
            if (names.value)
                if (std::optional<runtime::Value> v = names.value(e.name))
                    return constant(*std::move(v));
            error = "Filter: unknown name \"" + e.name + "\"";
            return std::nullopt;
        }
        case Kind::Upper: {
            std::optional<Part> argument = compile(e.children[0]);
            if (!argument)
                return std::nullopt;
            // UPPER of a value known now is folded at compile time, the same way as in evaluation.
            if (argument->constant)
                return constant(upperValue(argument->value));
            Part p;
            p.type = Part::Text;
            p.sql = "korv_filter_upper(" + argument->sql + ")";
            p.parameters = std::move(argument->parameters);
            return p;
        }
        case Kind::Compare: return compare(e);
        case Kind::Not: {
            // Through condition(), so that "NOT A" tests A against blank or zero; the operand's
            // parameters stay with it.
            std::optional<Part> operand = condition(e.children[0]);
            if (!operand)
                return std::nullopt;
            if (operand->constant)
                return constant(boolean(!truth(operand->value)));
            operand->sql = "(NOT " + operand->sql + ")";
            return operand;
        }
        case Kind::And:
        case Kind::Or: return junction(e);
        }
        return std::nullopt;
    }

    // The operand as a condition: a bare value stands for "not zero, not blank".
    std::optional<Part> condition(const Expression& e)
    {
        // A bare text column NAME becomes "(NAME <> '')", a number column N becomes "(N <> 0)".
        // The result is no longer a bare column, so compare() will not treat it as one.
        std::optional<Part> p = compile(e);
        const bool alreadyCondition =
            e.kind == Kind::Compare || e.kind == Kind::Not || e.kind == Kind::And || e.kind == Kind::Or;
        if (!p || p->constant || alreadyCondition)
            return p;
        p->sql = p->type == Part::Text ? "(" + p->sql + " <> '')" : "(" + p->sql + " <> 0)";
        p->type = Part::Number;
        p->column = false;
        return p;
    }

    std::optional<Part> junction(const Expression& e)
    {
        const bool isAnd = e.kind == Kind::And;
        Part result;
        result.type = Part::Number;
        std::vector<std::string> terms;
        bool decided = false;
        for (const Expression& child : e.children) {
            // Every term is compiled, so an unknown name is always reported.
            std::optional<Part> p = condition(child);
            if (!p)
                return std::nullopt;
            if (p->constant) {
                // A known false decides an AND, a known true an OR; the other
                // constant adds nothing.
                decided = decided || truth(p->value) != isAnd;
                continue;
            }
            terms.push_back(std::move(p->sql));
            result.parameters.insert(result.parameters.end(), p->parameters.begin(), p->parameters.end());
        }
        // "A = 1 AND 0" folds to the constant 0. "A = 1 OR 0" skips the 0 and leaves the single
        // term "(A = ?)" from the branch below.
        if (decided)
            return constant(boolean(!isAnd));
        // Every term was a constant that did not decide the result, such as an AND whose terms are
        // all true: the result is the junction's neutral value.
        if (terms.empty())
            return constant(boolean(isAnd));
        if (terms.size() == 1) {
            result.sql = std::move(terms.front());
            return result;
        }
        result.sql = "(";
        for (std::size_t i = 0; i < terms.size(); ++i) {
            if (i)
                result.sql += isAnd ? " AND " : " OR ";
            result.sql += terms[i];
        }
        result.sql += ")";
        return result;
    }

    std::optional<Part> compare(const Expression& e)
    {
        // Both sides are compiled before anything is folded, so an unknown name on either side is
        // reported.
        std::optional<Part> left = compile(e.children[0]);
        if (!left)
            return std::nullopt;
        std::optional<Part> right = compile(e.children[1]);
        if (!right)
            return std::nullopt;
        Op op = e.op;
        // Two values known now are folded with compareValues, so the SQL path and evaluate()
        // agree.
        if (left->constant && right->constant)
            return constant(boolean(holds(op, compareValues(left->value, right->value))));
        // A bare column goes to the left, so its collation and index apply.
        if (right->column && !left->column) {
            std::swap(left, right);
            op = mirrored(op);
        }
        const auto typeOf = [](const Part& p) {
            if (p.constant)
                return runtime::valueIsText(p.value) ? Part::Text : Part::Number;
            return p.type;
        };
        // Texts compare as texts only when both sides are texts. "NAME = 5" compares numerically,
        // as "(korv_filter_number(NAME) = ?)" with 5 bound.
        const Part::Type as = typeOf(*left) == Part::Text && typeOf(*right) == Part::Text ? Part::Text : Part::Number;

        Part result;
        result.type = Part::Number;
        std::string& sql = result.sql;
        auto& parameters = result.parameters;
        sql = "(";
        // The numeric path needs no collation, since both sides are numbers by then.
        if (as == Part::Number) {
            append(*left, as, sql, parameters);
            sql += std::string(" ") + sqlOperator(op) + " ";
            append(*right, as, sql, parameters);
        } else if (op == Op::Equal && left->column) {
            // The key's collation ignores letter case; the first test lets
            // its index find the candidates, the second keeps them exact.
            append(*left, as, sql, parameters);
            // For a column with a key collation this gives "(NAME COLLATE c = ? AND NAME = ?
            // COLLATE BINARY)", where c is the key's collation, with the value bound twice.
            // Without one, the first test is a plain equality.
            if (!left->keyCollation.empty())
                sql += " COLLATE " + left->keyCollation;
            sql += " = ";
            append(*right, as, sql, parameters);
            sql += " AND ";
            append(*left, as, sql, parameters);
            sql += " = ";
            append(*right, as, sql, parameters);
            sql += " COLLATE BINARY";
        } else {
            // COLLATE BINARY makes the comparison byte by byte, the same way compareValues
            // compares clipped texts.
            append(*left, as, sql, parameters);
            sql += std::string(" ") + sqlOperator(op) + " ";
            append(*right, as, sql, parameters);
            sql += " COLLATE BINARY";
        }
        // Equal to a value that is not blank or zero: the row is in the
        // optional key's index, which may then serve the search.
        if (op == Op::Equal && left->column && right->constant && !left->indexCondition.empty()
            && !isBlankOrZero(right->value, as == Part::Text))
            sql += " AND " + left->indexCondition;
        // The closing parenthesis lets the result be combined with AND, OR and NOT without changes
        // of precedence.
        sql += ")";
        return result;
    }
};

// -------------------------------------------------------- SQL functions

void sqlUpper(sqlite3_context* context, int, sqlite3_value** argv)
{
    // SQL NULL counts as an empty text. A number is turned into its text by upperValue, as in
    // evaluation. The result is a local string, so SQLite is told to copy it (SQLITE_TRANSIENT).
    runtime::Value v;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER: v = std::int64_t(sqlite3_value_int64(argv[0])); break;
    case SQLITE_FLOAT: v = sqlite3_value_double(argv[0]); break;
    case SQLITE_NULL: v = std::string(); break;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        v = std::string(text ? text : "", std::size_t(sqlite3_value_bytes(argv[0])));
    }
    }
    const std::string result = std::get<std::string>(upperValue(v));
    sqlite3_result_text(context, result.data(), int(result.size()), SQLITE_TRANSIENT);
}

void sqlNumber(sqlite3_context* context, int, sqlite3_value** argv)
{
    // Integers and floats pass through unchanged and NULL gives 0; a text is turned into a number
    // by valueToNumber and is always returned as a double.
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER: sqlite3_result_int64(context, sqlite3_value_int64(argv[0])); return;
    case SQLITE_FLOAT: sqlite3_result_double(context, sqlite3_value_double(argv[0])); return;
    case SQLITE_NULL: sqlite3_result_int64(context, 0); return;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const runtime::Value v = std::string(text ? text : "", std::size_t(sqlite3_value_bytes(argv[0])));
        sqlite3_result_double(context, runtime::valueToNumber(v));
    }
    }
}

void collectNames(const Expression& e, std::vector<std::string>& out)
{
    // Each name appears once, in the order of its first use in the tree.
    if (e.kind == Kind::Name) {
        for (const std::string& n : out)
            if (n == e.name)
                return;
        out.push_back(e.name);
        return;
    }
    for (const Expression& c : e.children)
        collectNames(c, out);
}

} // namespace

int compareValues(const runtime::Value& a, const runtime::Value& b)
{
    // Texts compare byte by byte after clipping, so "AB " equals "AB". A text and a number compare
    // as numbers.
    if (runtime::valueIsText(a) && runtime::valueIsText(b)) {
        const int c = runtime::text::clip(std::get<std::string>(a)).compare(runtime::text::clip(std::get<std::string>(b)));
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const auto* x = std::get_if<std::int64_t>(&a);
    const auto* y = std::get_if<std::int64_t>(&b);
    if (x && y) // exact beyond the 53 bits a double holds
        return *x < *y ? -1 : *x > *y ? 1 : 0;
    // At least one side is not an int64 here, so both go through valueToNumber as doubles.
    const double u = runtime::valueToNumber(a), v = runtime::valueToNumber(b);
    return u < v ? -1 : u > v ? 1 : 0;
}

ParseResult parse(std::string_view text)
{
    // On success the expression is set with no error, and it stays empty for a blank text; on
    // failure only the "Filter: " error is set.
    return Parser(text).run();
}

std::optional<Sql> toSql(const Expression& expression, const Names& names, std::string* error)
{
    Compiler compiler{names, {}};
    // Through condition(), so that a bare name such as "A" means "A is not blank or zero".
    std::optional<Part> part = compiler.condition(expression);
    if (!part) {
        if (error)
            *error = compiler.error;
        return std::nullopt;
    }
    if (error)
        error->clear();
    Sql sql;
    if (part->constant) {
        // A fully folded filter becomes "1" or "0", with no parameters.
        sql.where = truth(part->value) ? "1" : "0";
        return sql;
    }
    sql.where = std::move(part->sql);
    sql.parameters = std::move(part->parameters);
    return sql;
}

bool evaluate(const Expression& expression, const Lookup& lookup)
{
    return evaluate(expression, lookup, nullptr);
}

bool evaluate(const Expression& expression, const Lookup& lookup, std::string* error)
{
    // Cleared first, so the error is empty unless this evaluation meets an unknown name.
    if (error)
        error->clear();
    Evaluator evaluator{lookup, error};
    const bool result = truth(evaluator.value(expression));
    // An unknown name makes the row fail, even when the rest of the expression came out true.
    return result && !evaluator.failed;
}

std::vector<std::string> names(const Expression& expression)
{
    // Every name the expression uses, whether or not it will turn out to be a column.
    std::vector<std::string> out;
    collectNames(expression, out);
    return out;
}

void registerFilterFunctions(sqlite3* db)
{
    // Deterministic and innocuous, so SQLite may use the functions wherever it allows such
    // functions.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "korv_filter_upper", 1, flags, nullptr, sqlUpper, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "korv_filter_number", 1, flags, nullptr, sqlNumber, nullptr, nullptr, nullptr);
}

} // namespace runtime::storage::filter
