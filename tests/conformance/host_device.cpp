// The test host on the simulated device: keys from its keypad, second processes of the
// conformance image, through the driver.
#include "conformance/host_device.h"

#include "conformance/conformance.h"
#include "conformance/test_host.h"

namespace host {

namespace {

sim::Driver* driver = nullptr;
constexpr DWORD kPollMs = 10;

}  // namespace

void UseDriver(sim::Driver* device) {
    driver = device;
}

void PressKey(BYTE vk) {
    driver->Press(vk);
}

void ReleaseKey(BYTE vk) {
    driver->Release(vk);
}

Process StartProcess(const char* role) {
    const conformance::RoleInfo* info = conformance::FindRole(role);
    if (info == nullptr) {
        conformance::Fail(__FILE__, __LINE__, std::string("no role named ") + role);
        return Process{};
    }
    conformance::RoleBody body = info->body;
    return Process{driver->StartInProgram([body] { return body(); })};
}

bool WaitProcess(Process process, DWORD timeoutMs, DWORD* exitCode) {
    if (process.id == 0) return false;
    auto pid = static_cast<std::uint32_t>(process.id);
    // The case runs on the device: it waits as a device thread would, letting the other run.
    const DWORD start = GetTickCount();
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
