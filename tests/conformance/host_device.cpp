// The test host on the simulated device: keys from its keypad, second processes of the
// conformance image, through the driver. Every image of the cases has this file; the driver
// and the images left are kept beside the cases' main, once for all of them.
#include "conformance/host_device.h"

#include <string>

#include "conformance/conformance.h"
#include "conformance/test_host.h"

namespace host {

namespace {

constexpr DWORD kPollMs = 10;

}  // namespace

void PressKey(BYTE vk) {
    CaseDriver()->Press(vk);
}

void ReleaseKey(BYTE vk) {
    CaseDriver()->Release(vk);
}

Process StartProcess(const char* role) {
    const conformance::RoleInfo* info = conformance::FindRole(role);
    if (info == nullptr) {
        conformance::Fail(__FILE__, __LINE__, std::string("no role named ") + role);
        return Process{};
    }
    // On an image of its own, with globals of its own, as a second process has.
    RoleEntry run = TakeUnusedImage();
    if (run == nullptr) {
        conformance::Fail(__FILE__, __LINE__, "no image of the cases left for another process");
        return Process{};
    }
    return Process{CaseDriver()->StartInProgram(
        [run, name = std::string(role)] { return run(name.c_str()); })};
}

std::FILE* RuntimeFopen(const char* path, const char* mode) {
    return ::device_runtime::fopen(path, mode);
}

std::size_t RuntimeFwrite(const void* data, std::size_t size, std::size_t count, std::FILE* file) {
    return ::device_runtime::fwrite(data, size, count, file);
}

int RuntimeFclose(std::FILE* file) {
    return ::device_runtime::fclose(file);
}

int RuntimeRand() {
    return ::device_runtime::rand();
}

std::string RootPath(const char* name) {
    return std::string("\\") + name;
}

bool WaitProcess(Process process, DWORD timeoutMs, DWORD* exitCode) {
    if (process.id == 0) return false;
    auto pid = static_cast<std::uint32_t>(process.id);
    // The case runs on the device: it waits as a device thread would, letting the other run.
    const DWORD start = GetTickCount();
    sim::Driver* driver = CaseDriver();
    while (driver->IsRunning(pid)) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(kPollMs);
    }
    if (exitCode != nullptr) *exitCode = static_cast<DWORD>(driver->ExitCode(pid).value_or(-1));
    return true;
}

}  // namespace host

namespace conformance {

bool OnDevice() {
    return true;
}

}  // namespace conformance

extern "C" int ConformanceRunRole(const char* role) {
    const conformance::RoleInfo* info = conformance::FindRole(role);
    return info == nullptr ? 2 : info->body();
}
