// Kernel objects and the thread's own state: named mutexes within and across processes,
// handles and their closing, threads, the last error, Sleep and the tick count.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "conformance/conformance.h"
#include "conformance/test_host.h"

namespace {

// Checks kernel calls by their return value and by the last error they leave. Cases plant
// kUntouched before a call, so that an error set by the call can be told from one it left alone.
// Helper threads work on structs of atomics on the case's stack, and the case waits for a flag
// that the thread stores last. One role runs in a second process and answers through its exit
// code.
constexpr DWORD kUntouched = 0xDEADBEEF;
constexpr int kPriorityErrorReturn = 0x7FFFFFFF;  // THREAD_PRIORITY_ERROR_RETURN
const HANDLE kNoHandle = reinterpret_cast<HANDLE>(std::uintptr_t{0xBAD0});

struct Created {
    HANDLE handle = nullptr;
    DWORD error = kUntouched;
};

// Reads the last error directly after the call, before anything else can change it. A new mutex is
// expected to give ERROR_SUCCESS, not kUntouched, so the cases also check that CreateMutexW resets
// the error when it succeeds.
Created CreateNamedMutex(LPCWSTR name) {
    SetLastError(kUntouched);
    Created created;
    created.handle = CreateMutexW(nullptr, FALSE, name);
    created.error = GetLastError();
    return created;
}

// A thread that waits until it is let go, so that its priority can be looked at.
struct Parked {
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};  // the thread no longer looks at this
};

DWORD WINAPI WaitUntilReleased(LPVOID parameter) {
    auto* parked = static_cast<Parked*>(parameter);
    while (!parked->release) Sleep(1);
    // Has to stay the last access to parked: once the case sees it, the case may return and the
    // struct on its stack is gone.
    parked->finished = true;
    return 0;
}

}  // namespace

CONFORMANCE_CASE(Kernel, NamedMutexOfAnExistingNameIsAHandleToItAndAlreadyExists) {
    struct Step {
        LPCWSTR name;
        DWORD error;
    };
    // Names are case-sensitive; unnamed mutexes, the empty name among them, never exist before.
    // Each step begins with an error left behind (kUntouched): a new mutex sets 0 over it.
    const Step steps[] = {
        {TEXT("QuorvelHello"), ERROR_SUCCESS},
        {TEXT("QuorvelHello"), ERROR_ALREADY_EXISTS},
        {TEXT("quorvelhello"), ERROR_SUCCESS},
        {TEXT("QUORVELHELLO"), ERROR_SUCCESS},
        {TEXT("QuorvelHello"), ERROR_ALREADY_EXISTS},
        {TEXT("quorvelhello"), ERROR_ALREADY_EXISTS},
        {nullptr, ERROR_SUCCESS},
        {nullptr, ERROR_SUCCESS},
        {TEXT(""), ERROR_SUCCESS},
        {TEXT(""), ERROR_SUCCESS},
    };
    // The handles stay open until the end, so that a name made in an early step still exists in
    // the later ones: step 4 finds the mutex of step 0.
    std::vector<HANDLE> handles;
    for (const Step& step : steps) {
        const Created created = CreateNamedMutex(step.name);
        bool right = CHECK(created.handle != nullptr);
        right &= CHECK_EQ(step.error, created.error);
        // A second handle to the same mutex must still have a value of its own, since each is
        // closed separately below.
        for (HANDLE earlier : handles) right &= CHECK(created.handle != earlier);
        if (!right) {
            // The handle is added after this, so the size is the step's index counted from 0: a
            // failure in the third row is reported as step 2.
            conformance::Fail(
                __FILE__, __LINE__,
                "(the failures above are of step " + std::to_string(handles.size()) + ")");
        }
        handles.push_back(created.handle);
    }
    for (HANDLE handle : handles) CHECK(CloseHandle(handle));
}

CONFORMANCE_CASE(Kernel, NameOfAMutexGoesWithItsLastHandle) {
    const Created first = CreateNamedMutex(TEXT("QuorvelShared"));
    const Created second = CreateNamedMutex(TEXT("QuorvelShared"));
    CHECK_EQ(ERROR_ALREADY_EXISTS, second.error);
    // The second handle still holds the mutex, so the third creation must find the name in use.
    CHECK_EQ(TRUE, CloseHandle(first.handle));
    const Created third = CreateNamedMutex(TEXT("QuorvelShared"));
    CHECK_EQ(ERROR_ALREADY_EXISTS, third.error);
    // These are the last two handles; after them the same name must give a new mutex.
    CHECK_EQ(TRUE, CloseHandle(second.handle));
    CHECK_EQ(TRUE, CloseHandle(third.handle));
    const Created afresh = CreateNamedMutex(TEXT("QuorvelShared"));
    CHECK_EQ(ERROR_SUCCESS, afresh.error);
    CloseHandle(afresh.handle);
}

// Creates the shared mutex and ends without closing it; tells how the creation went.
CONFORMANCE_ROLE(CreateSharedMutex) {
    const Created created = CreateNamedMutex(TEXT("QuorvelAcrossProcesses"));
    if (created.handle == nullptr) return 1;
    // 183 is the value of ERROR_ALREADY_EXISTS, passed on as the exit code; 0 means that the mutex
    // was new, and 1 that there was no handle.
    return created.error == ERROR_ALREADY_EXISTS ? 183 : 0;
}

CONFORMANCE_CASE(Kernel, NamedMutexIsSharedAcrossProcessesAndGoesWithTheLastOne) {
    const Created held = CreateNamedMutex(TEXT("QuorvelAcrossProcesses"));
    REQUIRE(held.handle != nullptr);
    CHECK_EQ(ERROR_SUCCESS, held.error);
    DWORD code = 0;
    REQUIRE(host::WaitProcess(host::StartProcess("CreateSharedMutex"), host::kPatienceMs, &code));
    CHECK_EQ(183u, code);  // the other process found this one's mutex
    // The first child has ended and its handle with it, so this closes the last one and frees the
    // name.
    CHECK(CloseHandle(held.handle));
    // Now the other process makes it anew, and its end takes the name with it.
    REQUIRE(host::WaitProcess(host::StartProcess("CreateSharedMutex"), host::kPatienceMs, &code));
    CHECK_EQ(0u, code);
    // Success here shows that the end of the second child released the handle it never closed.
    const Created afresh = CreateNamedMutex(TEXT("QuorvelAcrossProcesses"));
    CHECK_EQ(ERROR_SUCCESS, afresh.error);
    CloseHandle(afresh.handle);
}

CONFORMANCE_CASE(Kernel, CloseHandleRefusesWhatIsNoHandle) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    REQUIRE(mutex != nullptr);
    CHECK_EQ(TRUE, CloseHandle(mutex));
    // The first value was a real handle until the close above. The case opens no other handle in
    // between, as a new one might be given the same value.
    for (HANDLE bad : {mutex, static_cast<HANDLE>(nullptr), kNoHandle}) {
        SetLastError(kUntouched);
        CHECK_EQ(FALSE, CloseHandle(bad));
        CHECK_EQ(ERROR_INVALID_HANDLE, GetLastError());
    }
    // The pseudo handles of the calling process and thread close without effect.
    for (std::intptr_t pseudo : {-1, -2}) {
        SetLastError(kUntouched);
        CHECK_EQ(TRUE, CloseHandle(reinterpret_cast<HANDLE>(pseudo)));
        // A close that succeeds is expected to leave the planted error as it was.
        CHECK_EQ(kUntouched, GetLastError());
    }
}

// done is stored last, and the atomics use the default sequentially consistent order, so whoever
// sees done as true also sees the other fields filled in.
struct ThreadReport {
    std::atomic<DWORD> errorAtStart{kUntouched};
    std::atomic<LPVOID> parameter{nullptr};
    std::atomic<DWORD> id{0};
    std::atomic<bool> done{false};
};

DWORD WINAPI ReportAndSetError(LPVOID parameter) {
    auto* report = static_cast<ThreadReport*>(parameter);
    // Comes first, before another call in this thread could change the error it started with.
    report->errorAtStart = GetLastError();
    report->parameter = parameter;
    report->id = GetCurrentThreadId();
    // Set before done, so that when the case checks its own error, still 11, this thread has
    // already stored a different one.
    SetLastError(22);
    report->done = true;
    return 0;
}

CONFORMANCE_CASE(Kernel, ThreadsRunWithTheirParameterAndALastErrorOfTheirOwn) {
    ThreadReport report;
    SetLastError(11);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, ReportAndSetError, &report, 0, &id);
    REQUIRE(thread != nullptr);
    CHECK(id != 0);
    REQUIRE(host::PumpUntil([&] { return report.done.load(); }));
    CHECK_EQ(0u, report.errorAtStart.load());  // a new thread starts with no error
    CHECK_EQ(static_cast<LPVOID>(&report), report.parameter.load());
    CHECK_EQ(id, report.id.load());
    CHECK(id != GetCurrentThreadId());
    CHECK_EQ(11u, GetLastError());
    CHECK_EQ(TRUE, CloseHandle(thread));
}

// A thread made suspended runs only once resumed; ResumeThread gives the count it had.
CONFORMANCE_CASE(Kernel, ASuspendedThreadRunsOnceResumed) {
    ThreadReport report;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, ReportAndSetError, &report, CREATE_SUSPENDED, &id);
    REQUIRE(thread != nullptr);
    CHECK(id != 0);
    // Gives the thread time to run if it had wrongly been started at once.
    host::PumpFor(200);
    CHECK(!report.done);
    // The result is the count before the call: 1 here, which drops to 0 and lets the thread run.
    // The second call below finds 0.
    CHECK_EQ(1u, ResumeThread(thread));
    CHECK(host::PumpUntil([&] { return report.done.load(); }));
    CHECK_EQ(id, report.id.load());
    CHECK_EQ(0u, ResumeThread(thread));
    CHECK_EQ(TRUE, CloseHandle(thread));
    SetLastError(kUntouched);
    // Failure is -1 as a DWORD, 0xFFFFFFFF, which cannot be mistaken for a count of 0.
    CHECK_EQ(static_cast<DWORD>(-1), ResumeThread(kNoHandle));
    CHECK_EQ(ERROR_INVALID_HANDLE, GetLastError());
}

CONFORMANCE_CASE(Kernel, LastErrorIsKeptByCallsThatSucceed) {
    SetLastError(kUntouched);
    CHECK_EQ(kUntouched, GetLastError());
    Sleep(0);
    GetTickCount();
    CHECK_EQ(kUntouched, GetLastError());
    SetLastError(ERROR_SUCCESS);
    CHECK_EQ(0u, GetLastError());
}

CONFORMANCE_CASE(Kernel, SleepWaitsAndTheTickCountMovesOn) {
    const DWORD before = GetTickCount();
    Sleep(200);
    // The difference is unsigned, so it stays right when the count wraps: from 0xFFFFFFF0 to 0xB8
    // is 200. There is no upper bound, as a busy system may wake the thread late.
    const DWORD after = GetTickCount();
    // The count moves in steps (about 16 ms on Windows): Wine shows 98 for a Sleep(100).
    CHECK(after - before >= 180);
}

CE_DIFFERENCE_CASE(Kernel, ThreadPriorities,
                   "Windows CE documentation: SetThreadPriority (Windows CE 5.0): eight levels, "
                   "from THREAD_PRIORITY_TIME_CRITICAL 3 above normal to THREAD_PRIORITY_IDLE 4 "
                   "below, numbered 0 to 7 with normal 3; desktop Windows numbers its levels "
                   "around a normal of 0 (-2 to 2, -15 idle, 15 time-critical)") {
    Parked parked;
    HANDLE thread = CreateThread(nullptr, 0, WaitUntilReleased, &parked, 0, nullptr);
    REQUIRE(thread != nullptr);
    CHECK_EQ(conformance::OnDevice() ? 3 : 0, THREAD_PRIORITY_NORMAL);
    CHECK_EQ(THREAD_PRIORITY_NORMAL, GetThreadPriority(thread));
    // LOWEST is the base for the table below: a refused priority must leave it in place, and each
    // round ends by setting it again.
    CHECK_EQ(TRUE, SetThreadPriority(thread, THREAD_PRIORITY_LOWEST));
    CHECK_EQ(THREAD_PRIORITY_LOWEST, GetThreadPriority(thread));
    struct Level {
        int priority;
        bool onDevice;
        bool onDesktop;
    };
    // 7 lies within the device's range of 0 to 7, -1 is a desktop level below normal, and 8 is
    // valid on neither.
    const Level levels[] = {{7, true, false}, {-1, false, true}, {8, false, false}};
    for (const Level& level : levels) {
        const bool valid = conformance::OnDevice() ? level.onDevice : level.onDesktop;
        SetLastError(kUntouched);
        CHECK_EQ(valid ? TRUE : FALSE, SetThreadPriority(thread, level.priority));
        // DWORD{} gives both branches the same type, that of GetLastError.
        CHECK_EQ(valid ? kUntouched : DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
        CHECK_EQ(valid ? level.priority : THREAD_PRIORITY_LOWEST, GetThreadPriority(thread));
        SetThreadPriority(thread, THREAD_PRIORITY_LOWEST);
    }
    parked.release = true;
    // The thread reads parked until it sets finished, so the case waits for that before parked can
    // go out of scope.
    CHECK(host::PumpUntil([&] { return parked.finished.load(); }));
    CloseHandle(thread);

    SetLastError(kUntouched);
    CHECK_EQ(kPriorityErrorReturn, GetThreadPriority(kNoHandle));
    CHECK_EQ(ERROR_INVALID_HANDLE, GetLastError());
    SetLastError(kUntouched);
    CHECK_EQ(FALSE, SetThreadPriority(kNoHandle, THREAD_PRIORITY_NORMAL));
    CHECK_EQ(ERROR_INVALID_HANDLE, GetLastError());
}

// (HANDLE)-2 stands for the calling thread wherever a thread handle is taken.
CONFORMANCE_CASE(Kernel, ThePseudoHandleOfTheCallingThreadIsTheCallingThread) {
    const HANDLE self = reinterpret_cast<HANDLE>(std::intptr_t{-2});
    SetLastError(kUntouched);
    CHECK_EQ(THREAD_PRIORITY_NORMAL, GetThreadPriority(self));
    CHECK_EQ(TRUE, SetThreadPriority(self, THREAD_PRIORITY_BELOW_NORMAL));
    CHECK_EQ(THREAD_PRIORITY_BELOW_NORMAL, GetThreadPriority(self));
    // A thread running is not suspended: nothing to resume.
    CHECK_EQ(0u, ResumeThread(self));
    CHECK_EQ(kUntouched, GetLastError());
    // In another thread the same value names that thread.
    std::atomic<int> seen{kPriorityErrorReturn};
    HANDLE other = host::StartThread([&] { seen = GetThreadPriority(self); });
    REQUIRE(other != nullptr);
    CHECK(host::JoinThread(other));
    CHECK_EQ(THREAD_PRIORITY_NORMAL, seen.load());
    CHECK_EQ(THREAD_PRIORITY_BELOW_NORMAL, GetThreadPriority(self));
    CHECK_EQ(TRUE, SetThreadPriority(self, THREAD_PRIORITY_NORMAL));
    CHECK_EQ(THREAD_PRIORITY_NORMAL, GetThreadPriority(self));
}

// A module's name without its extension is the library's name with ".dll", as for
// LoadLibraryW; case does not count.
CONFORMANCE_CASE(Kernel, GetModuleHandleAddsTheLibraryExtension) {
    // The system library every program has loaded.
    const bool device = conformance::OnDevice();
    const LPCWSTR bare = device ? TEXT("coredll") : TEXT("user32");
    const LPCWSTR full = device ? TEXT("coredll.dll") : TEXT("user32.dll");
    const LPCWSTR upper = device ? TEXT("COREDLL") : TEXT("USER32");
    HMODULE loaded = LoadLibraryW(full);
    REQUIRE(loaded != nullptr);
    for (LPCWSTR name : {bare, full, upper}) {
        SetLastError(kUntouched);
        if (!CHECK_EQ(loaded, GetModuleHandleW(name))) {
            conformance::Fail(__FILE__, __LINE__, "(of " + conformance::Show(name) + ")");
        }
        CHECK_EQ(kUntouched, GetLastError());
    }
    CHECK_EQ(loaded, LoadLibraryW(bare));
    for (LPCWSTR missing : {TEXT("nosuchlibrary"), TEXT("nosuchlibrary.dll")}) {
        SetLastError(kUntouched);
        CHECK(GetModuleHandleW(missing) == nullptr);
        CHECK_EQ(ERROR_MOD_NOT_FOUND, GetLastError());
    }
}

// The runtime's generator starts as if seeded with 1, each thread with a state of its own.
CONFORMANCE_CASE(Runtime, RandStartsAsIfSeededWithOneInEachThread) {
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) CHECK_EQ(value, host::RuntimeRand());
    std::vector<int> other;
    HANDLE thread = host::StartThread([&] {
        for (int i = 0; i < 2; ++i) other.push_back(host::RuntimeRand());
    });
    REQUIRE(thread != nullptr);
    CHECK(host::JoinThread(thread));
    CHECK(other == (std::vector<int>{41, 18467}));
    CHECK_EQ(15724, host::RuntimeRand());  // this thread's sequence goes on
}

// A file the runtime writes at the root is the file that DeleteFileW finds there.
CONFORMANCE_CASE(Runtime, AFileWrittenAtTheRootIsThere) {
    const std::string path = host::RootPath("conformance-runtime.txt");
    std::FILE* file = host::RuntimeFopen(path.c_str(), "wb");
    REQUIRE(file != nullptr);
    CHECK_EQ(3u, host::RuntimeFwrite("abc", 1, 3, file));
    CHECK_EQ(0, host::RuntimeFclose(file));
    WCHAR wide[64] = {};
    for (std::size_t i = 0; i < path.size() && i < 63; ++i) wide[i] = static_cast<WCHAR>(path[i]);
    CHECK_EQ(TRUE, DeleteFileW(wide));
    SetLastError(kUntouched);
    CHECK_EQ(FALSE, DeleteFileW(wide));
    CHECK_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    // Reading a file that is not there finds none.
    CHECK(host::RuntimeFopen(path.c_str(), "rb") == nullptr);
}
