#pragma once
// Windows of which only one may be open in the whole program (the title
// list, the contacts list).
//
// Each kind has one counter per process, not per thread: a second window is
// refused whichever thread starts it. Every start takes a count and every
// end gives it back, a refused start included, so the counter says how many
// starts are under way; a start is admitted only when it found the counter
// at 0.
//
//     const core::SingleInstance instance("BrowseMitarbeiter");
//     if (!instance.admitted())
//         return;                       // the open window stays the only one

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

class SingleInstance {
public:
    explicit SingleInstance(std::string_view kind);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // False when another window of the kind was open at this start.
    bool admitted() const { return admitted_; }

private:
    std::string kind_;
    bool admitted_ = false;
};

// The counter of one kind: starts under way that have not ended yet.
std::int32_t& InstanceCounter(std::string_view kind);

} // namespace core
