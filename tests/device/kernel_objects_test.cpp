// The device's kernel: named mutexes, handles, last error, threads, the tick count and the
// library "coredll.dll". Small device programs run in processes of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/device_test.h"

namespace {

using quorvel_test::kPatience;
using quorvel_test::RunOnDevice;

using KernelTest = quorvel_test::DeviceTest;

constexpr DWORD kUntouched = 0xDEADBEEF;

struct MutexResult {
    bool handle = false;
    DWORD error = kUntouched;
};

MutexResult CreateNamedMutex(LPCWSTR name, HANDLE* handle = nullptr) {
    SetLastError(kUntouched);
    HANDLE created = CreateMutexW(nullptr, FALSE, name);
    MutexResult result{created != nullptr, GetLastError()};
    if (handle != nullptr) *handle = created;
    return result;
}

TEST_F(KernelTest, NamedMutexExistingNameGivesAHandleToItAndAlreadyExists) {
    struct Step {
        LPCWSTR name;
        DWORD error;
    };
    // Names are case-sensitive here; unnamed mutexes never exist before.
    const Step steps[] = {{u"HelloApp", ERROR_SUCCESS},
                          {u"HelloApp", ERROR_ALREADY_EXISTS},
                          {u"helloapp", ERROR_SUCCESS},
                          {u"HELLOAPP", ERROR_SUCCESS},
                          {u"HelloApp", ERROR_ALREADY_EXISTS},
                          {u"helloapp", ERROR_ALREADY_EXISTS},
                          {nullptr, ERROR_SUCCESS},
                          {nullptr, ERROR_SUCCESS},
                          {u"", ERROR_SUCCESS},
                          {u"", ERROR_SUCCESS}};
    std::vector<MutexResult> results(std::size(steps));
    std::vector<HANDLE> handles(std::size(steps));
    RunOnDevice(device_, [&] {
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            results[i] = CreateNamedMutex(steps[i].name, &handles[i]);
        }
        return 0;
    });
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_TRUE(results[i].handle);
        EXPECT_EQ(results[i].error, steps[i].error);
        for (std::size_t k = 0; k < i; ++k) EXPECT_NE(handles[i], handles[k]) << "handle " << k;
    }
}

TEST_F(KernelTest, ClosingHandlesFreesTheNameOnlyWhenTheLastOneGoes) {
    struct Closes {
        BOOL first = -1, second = -1, again = -1;
        DWORD againError = kUntouched;
        MutexResult whileOneIsOpen, afterBoth;
    } result;
    RunOnDevice(device_, [&] {
        HANDLE first = nullptr;
        HANDLE second = nullptr;
        CreateNamedMutex(u"Shared", &first);
        CreateNamedMutex(u"Shared", &second);
        result.first = CloseHandle(first);
        HANDLE third = nullptr;
        result.whileOneIsOpen = CreateNamedMutex(u"Shared", &third);
        result.second = CloseHandle(second);
        CloseHandle(third);
        SetLastError(kUntouched);
        result.again = CloseHandle(first);
        result.againError = GetLastError();
        result.afterBoth = CreateNamedMutex(u"Shared");
        return 0;
    });
    EXPECT_EQ(result.first, TRUE);
    EXPECT_EQ(result.second, TRUE);
    EXPECT_EQ(result.whileOneIsOpen.error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(result.again, FALSE);
    EXPECT_EQ(result.againError, static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(result.afterBoth.error, static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(KernelTest, NamedMutexIsSharedAcrossProcessesAndReleasedWhenItsProcessEnds) {
    std::atomic<bool> release = false;
    MutexResult holder;
    std::atomic<HANDLE> held = nullptr;
    std::uint32_t holderPid = device_.StartInProgram([&] {
        HANDLE handle = nullptr;
        holder = CreateNamedMutex(u"Shared", &handle);
        held = handle;
        while (!release) Sleep(5);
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
    EXPECT_FALSE(device_.NamedMutexExists(u"Shared"));
    MutexResult afresh;
    RunOnDevice(device_, [&] {
        afresh = CreateNamedMutex(u"Shared");
        return 0;
    });
    EXPECT_TRUE(afresh.handle);
    EXPECT_EQ(afresh.error, static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(KernelTest, LastErrorBelongsToEachThread) {
    struct Shared {
        DWORD threadSaw = kUntouched;
        std::atomic<bool> done = false;
    } shared;
    DWORD mainBefore = 0, mainAfter = 0;
    RunOnDevice(device_, [&] {
        SetLastError(11);
        mainBefore = GetLastError();
        CreateThread(
            nullptr, 0,
            [](LPVOID parameter) -> DWORD {
                auto* shared = static_cast<Shared*>(parameter);
                shared->threadSaw = GetLastError();
                SetLastError(22);
                shared->done = true;
                return 0;
            },
            &shared, 0, nullptr);
        while (!shared.done) Sleep(5);
        mainAfter = GetLastError();
        return 0;
    });
    EXPECT_EQ(mainBefore, 11u);
    EXPECT_EQ(shared.threadSaw, 0u) << "a new thread starts with no error";
    EXPECT_EQ(mainAfter, 11u);
}

TEST_F(KernelTest, ThreadsStartAtNormalPriorityAndTakeTheValidOnes) {
    struct Results {
        int initial = -1;
        BOOL setLowest = -1, setTooHigh = -1, setNegative = -1;
        DWORD tooHighError = kUntouched;
        int after = -1;
    } results;
    RunOnDevice(device_, [&] {
        HANDLE thread = CreateThread(
            nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
        results.initial = GetThreadPriority(thread);
        results.setLowest = SetThreadPriority(thread, THREAD_PRIORITY_LOWEST);
        SetLastError(kUntouched);
        results.setTooHigh = SetThreadPriority(thread, 8);
        results.tooHighError = GetLastError();
        results.setNegative = SetThreadPriority(thread, -1);
        results.after = GetThreadPriority(thread);
        return 0;
    });
    EXPECT_EQ(results.initial, THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(results.setLowest, TRUE);
    EXPECT_EQ(results.setTooHigh, FALSE);
    EXPECT_EQ(results.tooHighError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(results.setNegative, FALSE);
    EXPECT_EQ(results.after, THREAD_PRIORITY_LOWEST);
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
    EXPECT_GT(before, 0xFFFFFFFFu - 500u);
    EXPECT_LT(after, before) << "the count wrapped";
    // Unsigned differences still measure the time across the wrap.
    EXPECT_GE(after - before, 1000u);
    EXPECT_LT(after - before, 60000u);
}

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
    std::vector<Result> results(std::size(lookups));
    HMODULE library = nullptr;
    std::vector<HMODULE> sameLibrary;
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
            for (std::size_t k = 0; k < i; ++k) EXPECT_NE(results[i].address, results[k].address);
        } else {
            EXPECT_EQ(results[i].address, nullptr);
            EXPECT_EQ(results[i].error, static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        }
    }
}

}  // namespace
