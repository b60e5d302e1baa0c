#pragma once
// A value of any runtime variable, and a reference to such a variable.
//
// Controls show and update variables, BIND names them for filters and
// expressions, queues and exports read them. A VariableRef reaches a record
// field or a plain program variable through one interface, so none of those
// services needs to know where a value lives.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>

namespace runtime {

// Integers as int64, REAL and DECIMAL as double, texts as UTF-8 strings.
using Value = std::variant<std::int64_t, double, std::string>;

// Conversions as the runtime's assignments make them: a text becomes the
// number it starts with (0 when none), a number becomes its shortest text.
double valueToNumber(const Value& value);
std::string valueToText(const Value& value);
bool valueIsText(const Value& value);

// Anything that offers value() and setValue(Value): record fields, memos.
template <class T>
concept ValueHolder = requires(T& t, const Value& v) {
    { t.value() } -> std::convertible_to<Value>;
    t.setValue(v);
};

class VariableRef {
public:
    VariableRef() = default;

    template <ValueHolder T>
    VariableRef(T& holder) // NOLINT(google-explicit-constructor): a field is a variable
        : get_([&holder] { return Value(holder.value()); }),
          set_([&holder](const Value& v) { holder.setValue(v); }),
          isText_([&holder] { return valueIsText(holder.value()); }),
          address_(&holder)
    {
    }

    VariableRef(std::string& text)
        : get_([&text] { return Value(text); }),
          set_([&text](const Value& v) { text = valueToText(v); }),
          isText_([] { return true; }),
          address_(&text)
    {
    }

    template <class T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    VariableRef(T& number)
        : get_([&number] {
              if constexpr (std::is_floating_point_v<T>)
                  return Value(double(number));
              else
                  return Value(std::int64_t(number));
          }),
          set_([&number](const Value& v) {
              const double d = valueToNumber(v);
              if constexpr (std::is_floating_point_v<T>)
                  number = T(d);
              else
                  number = T(std::isfinite(d) ? std::trunc(d) : 0);
          }),
          isText_([] { return false; }),
          address_(&number)
    {
    }

    // A computed variable (a derived list column, a value kept elsewhere).
    VariableRef(std::function<Value()> get, std::function<void(const Value&)> set, const void* address = nullptr)
        : get_(std::move(get)), set_(std::move(set)),
          isText_([g = get_] { return valueIsText(g()); }), address_(address)
    {
    }

    explicit operator bool() const { return bool(get_); }
    Value get() const { return get_ ? get_() : Value(std::int64_t{0}); }
    void set(const Value& value) const
    {
        if (set_)
            set_(value);
    }
    bool isText() const { return isText_ && isText_(); }
    // The variable's address, to tell whether two references name one variable.
    const void* address() const { return address_; }

private:
    std::function<Value()> get_;
    std::function<void(const Value&)> set_;
    std::function<bool()> isText_;
    const void* address_ = nullptr;
};

} // namespace runtime
