// Boost.Context's ucontext back end (used under AddressSanitizer, which must
// be told about every stack switch) keeps the running activation record in two
// functions that only a library built for that back end contains. The
// distribution's library is built for the default back end, so the sanitizer
// build supplies them here.
#if defined(BOOST_USE_UCONTEXT)

#include <boost/context/fiber.hpp>

namespace boost::context::detail {
namespace {
// Per OS thread by nature: the record describes the OS thread's own context.
thread_local fiber_activation_record* currentRecord = nullptr;
thread_local std::size_t initializerCount = 0;
} // namespace

fiber_activation_record_initializer::fiber_activation_record_initializer() noexcept
{
    if (initializerCount++ == 0)
        currentRecord = new fiber_activation_record();
}

fiber_activation_record_initializer::~fiber_activation_record_initializer()
{
    if (--initializerCount == 0) {
        delete currentRecord;
        currentRecord = nullptr;
    }
}

fiber_activation_record*& fiber_activation_record::current() noexcept
{
    thread_local static fiber_activation_record_initializer initializer;
    return currentRecord;
}

} // namespace boost::context::detail

#endif
