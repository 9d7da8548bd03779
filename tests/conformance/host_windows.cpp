// The test host on Windows: keys through SendInput, second processes of this executable.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "conformance/conformance.h"
#include "conformance/test_host.h"

namespace host {

namespace {

void SendKey(BYTE vk, DWORD flags) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = flags;
    if (SendInput(1, &input, sizeof(input)) != 1) {
        conformance::Fail(__FILE__, __LINE__, "SendInput failed");
    }
}

}  // namespace

std::FILE* RuntimeFopen(const char* path, const char* mode) {
    return std::fopen(path, mode);
}

std::size_t RuntimeFwrite(const void* data, std::size_t size, std::size_t count, std::FILE* file) {
    return std::fwrite(data, size, count, file);
}

int RuntimeFclose(std::FILE* file) {
    return std::fclose(file);
}

int RuntimeRand() {
    return std::rand();
}

std::string RootPath(const char* name) {
    return std::string("C:\\") + name;
}

void PressKey(BYTE vk) {
    SendKey(vk, 0);
}

void ReleaseKey(BYTE vk) {
    SendKey(vk, KEYEVENTF_KEYUP);
}

Process StartProcess(const char* role) {
    WCHAR self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --role ";
    for (const char* c = role; *c != 0; ++c) commandLine += static_cast<wchar_t>(*c);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        conformance::Fail(__FILE__, __LINE__, std::string("cannot start role ") + role);
        return Process{};
    }
    CloseHandle(process.hThread);
    return Process{reinterpret_cast<std::uintptr_t>(process.hProcess)};
}

bool WaitProcess(Process process, DWORD timeoutMs, DWORD* exitCode) {
    HANDLE handle = reinterpret_cast<HANDLE>(process.id);
    if (handle == nullptr) return false;
    if (WaitForSingleObject(handle, timeoutMs) != WAIT_OBJECT_0) return false;
    DWORD code = 0;
    GetExitCodeProcess(handle, &code);
    CloseHandle(handle);
    if (exitCode != nullptr) *exitCode = code;
    return true;
}

}  // namespace host

namespace conformance {

bool OnDevice() {
    return false;
}

}  // namespace conformance
