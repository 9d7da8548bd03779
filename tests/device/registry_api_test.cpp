// What only the device shows of its registry operations: key handles of one process meaning
// nothing in another, injected faults, the transcript's events and the registry file across
// boots. How the operations answer a program is in tests/conformance/registry_cases.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <random>
#include <thread>

#include "sim/driver/driver.h"
#include "sim/image/quorvel_program.h"
#include "sim/platform/device_platform.h"
#include "sim/registry/registry_store.h"
#include "sim/text/event_names.h"
#include "support/in_program.h"
#include "support/registry_bytes.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using quorvel_test::DwordBytes;
using quorvel_test::TextBytes;
using sim::kRootCurrentUser;
using sim::RegistryValue;

constexpr LONG kErrorRegistryIoFailed = 1016;

HKEY Sentinel() {
    return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0xBAD0));
}

HKEY Open(HKEY root, const WCHAR* path, REGSAM access) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(root, path, 0, access, &key), ERROR_SUCCESS);
    return key;
}

class RegistryApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(
            driver_.SetRegistryString(kRootCurrentUser, u"Quorvel\\Test", u"Text", u"*default*"));
        ASSERT_TRUE(driver_.SetRegistryValue(kRootCurrentUser, u"Quorvel\\Test", u"Word", REG_DWORD,
                                             DwordBytes(7)));
        ASSERT_TRUE(
            driver_.SetRegistryString(kRootCurrentUser, u"Quorvel\\Test\\Sub\\Deep", u"X", u"x"));
    }
    std::uint32_t Run(std::function<void()> body) {
        return quorvel_test::RunInProgram(driver_, std::move(body));
    }

    quorvel_test::ScratchDir state_;
    sim::Driver driver_{sim::DriverOptions{"qvga", state_.path(), sim::QuorvelProgram()}};
};

TEST_F(RegistryApiTest, KeyHandlesBelongToTheirProcess) {
    HKEY shared = nullptr;
    std::atomic<bool> opened = false;
    std::atomic<bool> tried = false;
    const std::uint32_t owner = driver_.StartInProgram([&] {
        shared = Open(HKEY_CURRENT_USER, u"Quorvel\\Test", KEY_QUERY_VALUE);
        opened = true;
        while (!tried) Sleep(1);
        EXPECT_EQ(RegQueryValueExW(shared, u"Word", nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        return 0;  // ends with the key open: the process's end closes it
    });
    ASSERT_TRUE(driver_.WaitUntil([&] { return opened.load(); }, std::chrono::seconds(10)));
    Run([&] {
        EXPECT_EQ(RegQueryValueExW(shared, u"Word", nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(shared), ERROR_INVALID_HANDLE);
    });
    tried = true;
    EXPECT_TRUE(driver_.WaitForExit(owner, std::chrono::seconds(10)));
}

// Every operation fails when told to, with the chosen code or its usual one, changes nothing
// and leaves the last error alone.
struct FaultCase {
    const char* function;
    LONG usual;
    std::function<LONG()> call;
};

TEST_F(RegistryApiTest, InjectedFaultsFailEveryOperationWithoutEffect) {
    const DWORD word = 1;
    const FaultCase cases[] = {
        {"RegCreateKeyExW", ERROR_ACCESS_DENIED,
         [] {
             HKEY key = Sentinel();
             const LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, u"Made", 0, nullptr, 0,
                                                 KEY_WRITE, nullptr, &key, nullptr);
             EXPECT_EQ(key, nullptr);
             return result;
         }},
        {"RegOpenKeyExW", ERROR_ACCESS_DENIED,
         [] {
             HKEY key = Sentinel();
             const LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, u"Quorvel", 0, KEY_READ, &key);
             EXPECT_EQ(key, nullptr);
             return result;
         }},
        {"RegQueryValueExW", ERROR_ACCESS_DENIED,
         [] {
             BYTE buffer[32];
             std::memset(buffer, 0xCC, sizeof buffer);
             DWORD size = sizeof buffer;
             HKEY key = Open(HKEY_CURRENT_USER, u"Quorvel\\Test", KEY_READ);
             const LONG result = RegQueryValueExW(key, u"Text", nullptr, nullptr, buffer, &size);
             RegCloseKey(key);
             EXPECT_EQ(buffer[0], 0xCC);
             EXPECT_EQ(size, sizeof buffer);
             return result;
         }},
        {"RegSetValueExW", ERROR_ACCESS_DENIED,
         [&word] {
             return RegSetValueExW(HKEY_CURRENT_USER, u"Set", 0, REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&word), 4);
         }},
        {"RegDeleteKeyW", ERROR_ACCESS_DENIED,
         [] { return RegDeleteKeyW(HKEY_CURRENT_USER, u"Quorvel\\Test\\Sub"); }},
        {"RegDeleteValueW", ERROR_ACCESS_DENIED,
         [] {
             HKEY key = Open(HKEY_CURRENT_USER, u"Quorvel\\Test", KEY_READ);
             const LONG result = RegDeleteValueW(key, u"Text");
             RegCloseKey(key);
             return result;
         }},
        {"RegCloseKey", ERROR_INVALID_HANDLE,
         [] {
             HKEY key = Open(HKEY_CURRENT_USER, u"Quorvel\\Test", KEY_READ);
             const LONG result = RegCloseKey(key);
             // Still open.
             EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, nullptr, nullptr),
                       ERROR_SUCCESS);
             EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
             return result;
         }},
    };
    for (const FaultCase& c : cases) {
        for (DWORD chosen : {DWORD{0}, DWORD{kErrorRegistryIoFailed}}) {
            SCOPED_TRACE(std::string(c.function) + " error " + std::to_string(chosen));
            driver_.ClearFaults();
            driver_.InjectFault(sim::FaultSpec{c.function, 0, 0, 1, chosen});
            LONG result = 0;
            DWORD lastError = 0;
            Run([&] {
                SetLastError(4321);
                result = c.call();
                lastError = GetLastError();
            });
            EXPECT_EQ(result, chosen == 0 ? c.usual : static_cast<LONG>(chosen));
            EXPECT_EQ(lastError, 4321u);
        }
    }
    EXPECT_FALSE(driver_.RegistryKeyExists(kRootCurrentUser, u"Made"));
    EXPECT_FALSE(driver_.GetRegistryValue(kRootCurrentUser, u"", u"Set"));
    EXPECT_TRUE(driver_.RegistryKeyExists(kRootCurrentUser, u"Quorvel\\Test\\Sub"));
    EXPECT_TRUE(driver_.GetRegistryValue(kRootCurrentUser, u"Quorvel\\Test", u"Text"));
    EXPECT_TRUE(driver_.Events(sim::events::kRegistryWrite).empty());
    EXPECT_TRUE(driver_.Events(sim::events::kRegistryDelete).empty());
}

TEST_F(RegistryApiTest, WritesAndDeletionsAppearInTheTranscript) {
    Run([] {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, u"\\quorvel\\events", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
        RegSetValueExW(key, u"Script", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"*default*"), 20);
        const DWORD word = 4000000000u;
        RegSetValueExW(key, u"Word", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word), 4);
        const BYTE bytes[] = {0x01, 0xAB, 0x00};
        RegSetValueExW(key, nullptr, 0, REG_BINARY, bytes, 3);
        RegDeleteValueW(key, u"word");
        RegCloseKey(key);
        RegDeleteKeyW(HKEY_CURRENT_USER, u"Quorvel\\Test\\SUB");
        RegSetValueExW(HKEY_LOCAL_MACHINE, u"OnRoot", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""),
                       2);
    });
    std::vector<std::string> lines;
    for (const sim::DeviceEvent& event : driver_.Events()) {
        if (event.event.rfind("registry-", 0) != 0) continue;
        std::string line = event.ToJsonLine();
        lines.push_back(line.substr(line.find(",\"event\"") + 1));
    }
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            R"("event":"registry-write","root":"HKEY_CURRENT_USER","key":"Quorvel\\events","value":"Script","type":1,"data":"*default*"})",
            R"("event":"registry-write","root":"HKEY_CURRENT_USER","key":"Quorvel\\events","value":"Word","type":4,"data":4000000000})",
            R"("event":"registry-write","root":"HKEY_CURRENT_USER","key":"Quorvel\\events","value":"","type":3,"data":"01ab00"})",
            R"("event":"registry-delete","root":"HKEY_CURRENT_USER","key":"Quorvel\\events","value":"word"})",
            R"("event":"registry-delete","root":"HKEY_CURRENT_USER","key":"Quorvel\\Test\\Sub"})",
            R"("event":"registry-write","root":"HKEY_LOCAL_MACHINE","key":"","value":"OnRoot","type":1,"data":""})",
        }));
}

// --- The registry file across boots ----------------------------------------------------------
// One device per host process: each boot runs in a child process of its own.

// Waits for a child host process, killing it after a minute; gives its exit code.
int WaitForChild(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunInChildProcess(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    return WaitForChild(child);
}

sim::DriverOptions OptionsFor(const fs::path& stateDir) {
    return sim::DriverOptions{"qvga", stateDir, sim::QuorvelProgram()};
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RegistryFileAcrossBoots, WritesOfOneBootAreThereAtTheNext) {
    quorvel_test::ScratchDir state;
    const int first = RunInChildProcess([&] {
        sim::Driver driver(OptionsFor(state.path()));
        quorvel_test::RunInProgram(driver, [] {
            HKEY key = nullptr;
            RegCreateKeyExW(HKEY_CURRENT_USER, u"\\ControlPanel\\Sounds\\Keypress", 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr);
            RegSetValueExW(key, u"Script", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), 2);
            RegCloseKey(key);
        });
        return 0;
    });
    ASSERT_EQ(first, 0);
    const int second = RunInChildProcess([&] {
        sim::Driver driver(OptionsFor(state.path()));
        if (driver.GetRegistryValue(kRootCurrentUser, u"ControlPanel\\Sounds\\Keypress",
                                    u"Script") != RegistryValue{REG_SZ, TextBytes(u"")}) {
            return 10;
        }
        return driver.KeyClicksOn() ? 11 : 0;  // the silence is read at boot
    });
    EXPECT_EQ(second, 0) << "10: the value is not there; 11: the boot did not read it";
}

// Runs in the child: a program writes 1, 2, 3, ... and reports each write once it has
// returned, until the child is killed.
int WriteCountersUntilKilled(const fs::path& stateDir, int reportFd) {
    sim::Driver driver(OptionsFor(stateDir));
    const std::uint32_t pid = driver.StartInProgram([reportFd] {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Crash", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            return 3;
        }
        for (DWORD counter = 1;; ++counter) {
            if (RegSetValueExW(key, u"Counter", 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&counter), 4) != ERROR_SUCCESS) {
                return 4;
            }
            if (::write(reportFd, &counter, sizeof counter) != sizeof counter) return 5;
        }
    });
    driver.WaitForExit(pid, std::chrono::hours(1));
    return 6;
}

TEST(RegistryFileAcrossBoots, ProgramKilledInALoopOfWritesLeavesTheOldOrTheNewValue) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        quorvel_test::ScratchDir state;
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            ::_exit(WriteCountersUntilKilled(state.path(), report[1]));
        }
        ::close(report[1]);
        pollfd started{report[0], POLLIN, 0};
        const bool running = ::poll(&started, 1, 20000) == 1;
        if (running) std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(running) << "the writer reported nothing";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        DWORD lastReported = 0;
        DWORD counter = 0;
        while (::read(report[0], &counter, sizeof counter) == sizeof counter) {
            lastReported = counter;
        }
        ::close(report[0]);

        std::string error;
        std::unique_ptr<sim::RegistryStore> reloaded =
            sim::RegistryStore::Open(state.path(), &error);
        ASSERT_NE(reloaded, nullptr) << error;
        const std::optional<RegistryValue> value =
            reloaded->GetValue(sim::RegistryStore::RootKey(kRootCurrentUser), u"Crash", u"Counter");
        ASSERT_TRUE(value.has_value());
        ASSERT_EQ(value->type, static_cast<std::uint32_t>(REG_DWORD));
        ASSERT_EQ(value->data.size(), 4u);
        DWORD loaded = 0;
        std::memcpy(&loaded, value->data.data(), 4);
        EXPECT_TRUE(loaded == lastReported || loaded == lastReported + 1)
            << "loaded " << loaded << " after the program reported " << lastReported;
    }
}

TEST(RegistryFileAcrossBoots, UnreadableFileStopsTheDeviceNamingItAndIsKept) {
    quorvel_test::ScratchDir state;
    const fs::path file = state.path() / sim::RegistryStore::kFileName;
    const std::vector<std::uint8_t> damaged = {'Q', 'V', 'R', 'E', 'G', 0, 1, 2, 3};
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(damaged.data()),
                  static_cast<std::streamsize>(damaged.size()));
    }
    EXPECT_EXIT({ sim::Driver driver(OptionsFor(state.path())); }, ::testing::ExitedWithCode(2),
                "registry\\.dat");
    EXPECT_EQ(ReadBytes(file), damaged);
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(state.path())) {
        entries.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(entries, std::vector<std::string>{sim::RegistryStore::kFileName});
}

TEST(RegistryFileAcrossBoots, RunnerStopsWithExitCodeTwoOnAnUnreadableFile) {
    // The runner is built beside the tests' folder.
    const fs::path runner =
        fs::canonical("/proc/self/exe").parent_path().parent_path() / "quorvel-sim";
    ASSERT_TRUE(fs::exists(runner)) << runner;
    quorvel_test::ScratchDir state;
    const fs::path file = state.path() / sim::RegistryStore::kFileName;
    { std::ofstream(file) << "not a registry"; }
    const fs::path errors = state.path() / "stderr.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl(runner.c_str(), runner.c_str(), "--state", state.path().c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    EXPECT_EQ(WaitForChild(child), 2);
    std::ifstream in(errors);
    const std::string message((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    std::ifstream kept(file);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
              "not a registry");
}

}  // namespace
