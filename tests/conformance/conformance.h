// Conformance cases: Win32 behaviour written once, run on the simulated device and on a real
// Win32 implementation (Wine), with the same expectations except where a case is marked as a
// deliberate Windows CE difference.
//
// A case body runs on the main thread of a fresh process. CHECK records a failure and goes
// on; REQUIRE records it and returns from the case body.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "sim/platform/device_platform.h"

namespace conformance {

using CaseBody = void (*)();
using RoleBody = int (*)();

struct CaseInfo {
    const char* suite;
    const char* name;
    CaseBody body;
    const char* ceDifference;  // the Windows CE documentation behind a marked difference, or null
    const char* file;
    int line;
};

struct RoleInfo {
    const char* name;
    RoleBody body;
};

// Every case and role linked into this executable, in registration order.
const CaseInfo* Cases(std::size_t* count);
const RoleInfo* FindRole(const char* name);

struct CaseRegistrar {
    CaseRegistrar(const CaseInfo& info);
};
struct RoleRegistrar {
    RoleRegistrar(const RoleInfo& info);
};

// True on the simulated device, false on Windows (Wine).
bool OnDevice();

// Failures of the running case; safe from any thread of its process.
void Fail(const char* file, int line, const std::string& message);
std::size_t FailureCount();

// Values as a failure message shows them.
std::string Show(std::int64_t value);
std::string Show(std::uint64_t value);
std::string Show(const void* value);
std::string Show(const char* value);
std::string Show(const std::string& value);
std::string Show(const WCHAR* value);
std::string Show(std::nullptr_t);
template <typename T>
std::string Show(const T& value) {
    if constexpr (std::is_enum_v<T>) {
        return Show(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return Show(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return Show(static_cast<std::uint64_t>(value));
    } else if constexpr (std::is_pointer_v<T>) {
        return Show(static_cast<const void*>(value));
    } else {
        return "(value)";
    }
}

// Compares as the platform's types do: integers of different widths and signs by value.
template <typename A, typename B>
bool Same(const A& a, const B& b) {
    if constexpr (std::is_integral_v<A> && std::is_integral_v<B>) {
        return std::cmp_equal(a, b);
    } else if constexpr (std::is_enum_v<A> || std::is_enum_v<B>) {
        return static_cast<std::int64_t>(a) == static_cast<std::int64_t>(b);
    } else {
        return a == b;
    }
}

bool SameText(const char* a, const char* b);
bool SameText(const WCHAR* a, const WCHAR* b);

}  // namespace conformance

#define CONFORMANCE_JOIN_(a, b) a##b
#define CONFORMANCE_JOIN(a, b) CONFORMANCE_JOIN_(a, b)

// The names come in already spelled and pasted: a suite named after a function that Windows
// makes a macro (FindWindow, DrawText) would otherwise be expanded on the way in, and be
// named differently on Wine than on the device.
#define CONFORMANCE_DEFINE_CASE_(suiteName, caseName, function, Difference)                       \
    static void function();                                                                       \
    static const ::conformance::CaseRegistrar CONFORMANCE_JOIN(caseRegistrar_, __LINE__)(         \
        ::conformance::CaseInfo{suiteName, caseName, &function, Difference, __FILE__, __LINE__}); \
    static void function()

// A case whose expectations are the same on both platforms.
#define CONFORMANCE_CASE(Suite, Name) \
    CONFORMANCE_DEFINE_CASE_(#Suite, #Name, Suite##_##Name, nullptr)

// A case where the phone differs from desktop Win32 on purpose; `reference` names the
// Windows CE documentation and what it states. The body asserts the CE behaviour when
// conformance::OnDevice() and the desktop behaviour otherwise.
#define CE_DIFFERENCE_CASE(Suite, Name, reference) \
    CONFORMANCE_DEFINE_CASE_(#Suite, #Name, Suite##_##Name, reference)

// The body of a second process, started with host::StartProcess("Name").
#define CONFORMANCE_ROLE(Name)                                                   \
    static int Role_##Name();                                                    \
    static const ::conformance::RoleRegistrar CONFORMANCE_JOIN(                  \
        roleRegistrar_, __LINE__)(::conformance::RoleInfo{#Name, &Role_##Name}); \
    static int Role_##Name()

#define CHECK(condition) \
    ((condition) ? true : (::conformance::Fail(__FILE__, __LINE__, "CHECK(" #condition ")"), false))

#define CHECK_EQ(expected, actual)                                               \
    [&]() -> bool {                                                              \
        const auto& expectedValue_ = (expected);                                 \
        const auto& actualValue_ = (actual);                                     \
        if (::conformance::Same(expectedValue_, actualValue_)) return true;      \
        ::conformance::Fail(__FILE__, __LINE__,                                  \
                            #actual " is " + ::conformance::Show(actualValue_) + \
                                ", expected " #expected " = " +                  \
                                ::conformance::Show(expectedValue_));            \
        return false;                                                            \
    }()

// Text compared by content: narrow or wide (WCHAR) strings.
#define CHECK_STREQ(expected, actual)                                                      \
    [&]() -> bool {                                                                        \
        if (::conformance::SameText((expected), (actual))) return true;                    \
        ::conformance::Fail(__FILE__, __LINE__,                                            \
                            #actual " is " + ::conformance::Show(actual) + ", expected " + \
                                ::conformance::Show(expected));                            \
        return false;                                                                      \
    }()

#define REQUIRE(condition) \
    if (!CHECK(condition)) return
#define REQUIRE_EQ(expected, actual) \
    if (!CHECK_EQ(expected, actual)) return
