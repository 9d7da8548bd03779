// What only the device shows of its kernel: which named mutexes exist, handle values of one
// process meaning nothing in another, the tick count across its wrap (the driver sets it) and
// the library "coredll.dll". How the kernel calls answer a program is in
// tests/conformance/kernel_objects_cases.cpp.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;
using quorvel_test::RunOnDevice;

using KernelTest = quorvel_test::DeviceTest;

// Put in the last error before a call, so that ERROR_SUCCESS read afterwards was stored by the
// call and is not left from earlier.
constexpr DWORD kUntouched = 0xDEADBEEF;

struct MutexResult {
    bool handle = false;
    DWORD error = kUntouched;
};

// Takes handle and error together, because a name already in use still gives a valid handle and
// only the error tells the difference. The handle stays open; it goes with its process unless the
// caller closes it.
MutexResult CreateNamedMutex(LPCWSTR name, HANDLE* handle = nullptr) {
    SetLastError(kUntouched);
    HANDLE created = CreateMutexW(nullptr, FALSE, name);
    MutexResult result{created != nullptr, GetLastError()};
    if (handle != nullptr) *handle = created;
    return result;
}

// Follows one name through three programs: a holder that stays, a second that opens the same name
// and ends, and a third that comes after the holder has gone.
TEST_F(KernelTest, NamedMutexLivesWhileAnyProcessHoldsIt) {
    std::atomic<bool> release = false;
    MutexResult holder;
    std::atomic<HANDLE> held = nullptr;
    std::uint32_t holderPid = device_.StartInProgram([&] {
        HANDLE handle = nullptr;
        holder = CreateNamedMutex(u"Shared", &handle);
        // Stored after holder is filled in, since the test's thread waits for this handle to be
        // non-null before it goes on.
        held = handle;
        while (!release) Sleep(5);
        // The handle is not closed first, so it is the end of the process that must give up the
        // last hold on the name.
        return 0;
    });
    ASSERT_TRUE(device_.WaitUntil([&] { return held.load() != nullptr; }, kPatience));
    EXPECT_TRUE(device_.NamedMutexExists(u"Shared"));

    MutexResult other;
    struct Foreign {
        BOOL closed = -1;
        DWORD error = kUntouched;
    } foreign;
    RunOnDevice(device_, [&] {
        other = CreateNamedMutex(u"Shared");
        // Handles belong to their process: another process's value means nothing here.
        SetLastError(kUntouched);
        // The bare number from the holder, used in a process that never received it. If it closed
        // anything, the name would be at risk while the holder still relies on it.
        foreign.closed = CloseHandle(held);
        foreign.error = GetLastError();
        return 0;
    });
    EXPECT_EQ(holder.error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(other.error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(foreign.closed, FALSE);
    EXPECT_EQ(foreign.error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The other process has ended; the holder still holds it.
    EXPECT_TRUE(device_.NamedMutexExists(u"Shared"));

    release = true;
    ASSERT_TRUE(device_.WaitForExit(holderPid, kPatience));
    // The wait for the holder's exit comes first: before that the name may still exist.
    EXPECT_FALSE(device_.NamedMutexExists(u"Shared"));
    MutexResult afresh;
    RunOnDevice(device_, [&] {
        // ERROR_SUCCESS here, instead of ERROR_ALREADY_EXISTS, shows that a new mutex was made and
        // the old one not found again.
        afresh = CreateNamedMutex(u"Shared");
        return 0;
    });
    EXPECT_TRUE(afresh.handle);
    EXPECT_EQ(afresh.error, static_cast<DWORD>(ERROR_SUCCESS));
}

// A fault can leave a stale last error on a call that succeeds: after the call's own, whatever
// the name. Two calls take it; the third is the device's own again.
TEST_F(KernelTest, FaultLeavesAStaleLastErrorOnASuccessfulCall) {
    device_.InjectFault(sim::FaultSpec{
        .function = "CreateMutexW", .times = 2, .leavesError = ERROR_INVALID_PARAMETER});
    MutexResult fresh;
    MutexResult existing;
    MutexResult after;
    RunOnDevice(device_, [&] {
        fresh = CreateNamedMutex(u"Stale");
        existing = CreateNamedMutex(u"Stale");
        after = CreateNamedMutex(u"Stale");
        return 0;
    });
    EXPECT_TRUE(fresh.handle);
    EXPECT_EQ(fresh.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(existing.handle);
    EXPECT_EQ(existing.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(after.handle);
    EXPECT_EQ(after.error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST_F(KernelTest, TickCountWrapsAfter32Bits) {
    // The tick count is 500 ms short of the wrap when the program starts.
    device_.SetTickOffset(0u - device_.Now() - 500u);
    DWORD before = 0, after = 0;
    RunOnDevice(device_, [&] {
        before = GetTickCount();
        Sleep(1000);
        after = GetTickCount();
        return 0;
    });
    // The count is set to 4294966796, and this bound is 4294966795, so even a start with no delay
    // passes. A program that started more than 500 ms late would read a small number, past the
    // wrap, and fail.
    EXPECT_GT(before, 0xFFFFFFFFu - 500u);
    EXPECT_LT(after, before) << "the count wrapped";
    // Unsigned differences still measure the time across the wrap.
    EXPECT_GE(after - before, 1000u);
    // With before at 4294966796 and after at 500, the difference modulo 2 to the 32nd is 1000. The
    // upper bound leaves room for a slow host.
    EXPECT_LT(after - before, 60000u);
}

// Library names match in either case, with or without the extension or the path, while function
// names must match exactly, suffix and case included.
TEST_F(KernelTest, CoredllExportsTheThreeHookFunctionsByName) {
    struct Lookup {
        LPCWSTR name;
        bool found;
    };
    const Lookup lookups[] = {
        {u"SetWindowsHookExW", true}, {u"CallNextHookEx", true},     {u"UnhookWindowsHookEx", true},
        {u"NoSuchFunction", false},   {u"setwindowshookexw", false}, {u"SetWindowsHookEx", false},
    };
    struct Result {
        FARPROC address = nullptr;
        DWORD error = kUntouched;
    };
    // Result i belongs to lookup i, so both loops must use the same index.
    std::vector<Result> results(std::size(lookups));
    HMODULE library = nullptr;
    std::vector<HMODULE> sameLibrary;
    // Starts as a non-null value, so the null checked later can only come from the failed load.
    HMODULE missing = reinterpret_cast<HMODULE>(1);
    DWORD missingError = kUntouched;
    RunOnDevice(device_, [&] {
        library = LoadLibraryW(u"coredll.dll");
        for (LPCWSTR name : {u"COREDLL.DLL", u"coredll", u"\\Windows\\coredll.dll"}) {
            sameLibrary.push_back(LoadLibraryW(name));
        }
        SetLastError(kUntouched);
        missing = LoadLibraryW(u"nosuch.dll");
        missingError = GetLastError();
        for (std::size_t i = 0; i < std::size(lookups); ++i) {
            SetLastError(kUntouched);
            results[i].address = GetProcAddressW(library, lookups[i].name);
            results[i].error = GetLastError();
        }
        return 0;
    });
    ASSERT_NE(library, nullptr);
    for (HMODULE same : sameLibrary) EXPECT_EQ(same, library);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(missingError, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    for (std::size_t i = 0; i < std::size(lookups); ++i) {
        SCOPED_TRACE(quorvel_test::Ascii(lookups[i].name));
        if (lookups[i].found) {
            EXPECT_NE(results[i].address, nullptr);
            // The names to be found come first in the table, so every earlier address is a real
            // one, and two names sharing one function would show here.
            for (std::size_t k = 0; k < i; ++k) EXPECT_NE(results[i].address, results[k].address);
        } else {
            EXPECT_EQ(results[i].address, nullptr);
            EXPECT_EQ(results[i].error, static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        }
    }
}

}  // namespace
