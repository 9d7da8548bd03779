// Runs the conformance cases on Windows (Wine): without arguments every case, each in a
// process of its own, then one summary line; "--case Suite.Name" runs one case in this
// process; "--role Name" is a second process that a case started.
#include <cstdio>
#include <cstring>
#include <string>

#include "conformance/conformance.h"

namespace {

constexpr DWORD kCaseTimeoutMs = 60000;

std::string FullName(const conformance::CaseInfo& info) {
    return std::string(info.suite) + "." + info.name;
}

int RunOne(const char* name) {
    std::size_t count = 0;
    const conformance::CaseInfo* cases = conformance::Cases(&count);
    for (std::size_t i = 0; i < count; ++i) {
        if (FullName(cases[i]) != name) continue;
        cases[i].body();
        std::fflush(stdout);
        return conformance::FailureCount() == 0 ? 0 : 1;
    }
    std::fprintf(stdout, "no case named %s\n", name);
    return 2;
}

int RunRole(const char* name) {
    const conformance::RoleInfo* role = conformance::FindRole(name);
    if (role == nullptr) return 2;
    int code = role->body();
    std::fflush(stdout);
    return code;
}

// Runs one case in a child process; true when it passed.
bool RunInChild(const std::string& name) {
    WCHAR self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --case ";
    for (char c : name) commandLine += static_cast<wchar_t>(c);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // Wine on a loaded machine has been seen to refuse a start now and then; the case itself
    // has not run yet, so another try is safe.
    bool started = false;
    for (int attempt = 1; attempt <= 3 && !started; ++attempt) {
        started = CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process);
        if (!started) {
            std::fprintf(stdout, "cannot start a process for %s (attempt %d, error %lu)\n",
                         name.c_str(), attempt, GetLastError());
            Sleep(200);
        }
    }
    if (!started) return false;
    CloseHandle(process.hThread);
    DWORD code = 1;
    if (WaitForSingleObject(process.hProcess, kCaseTimeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    } else {
        std::fprintf(stdout, "%s did not end in time\n", name.c_str());
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hProcess);
    return code == 0;
}

int RunAll(const char* filter) {
    std::size_t count = 0;
    const conformance::CaseInfo* cases = conformance::Cases(&count);
    int passed = 0;
    int failed = 0;
    int marked = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = FullName(cases[i]);
        if (filter != nullptr && name.find(filter) == std::string::npos) continue;
        std::fflush(stdout);
        bool ok = RunInChild(name);
        std::fprintf(stdout, "%s %s%s\n", ok ? "passed" : "FAILED", name.c_str(),
                     cases[i].ceDifference != nullptr ? " (CE difference)" : "");
        std::fflush(stdout);
        (ok ? passed : failed) += 1;
        if (cases[i].ceDifference != nullptr) ++marked;
    }
    std::fprintf(stdout, "of them marked as Windows CE differences: %d\n", marked);
    std::fprintf(stdout, "conformance-on-wine: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

void ListCases() {
    std::size_t count = 0;
    const conformance::CaseInfo* cases = conformance::Cases(&count);
    for (std::size_t i = 0; i < count; ++i) {
        std::fprintf(stdout, "%s%s\n", FullName(cases[i]).c_str(),
                     cases[i].ceDifference != nullptr ? "  [CE difference]" : "");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--case") == 0) return RunOne(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--role") == 0) return RunRole(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--filter") == 0) return RunAll(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        ListCases();
        return 0;
    }
    if (argc == 1) return RunAll(nullptr);
    std::fprintf(stderr,
                 "usage: conformance.exe [--list | --filter TEXT | --case Suite.Name | --role "
                 "Name]\n");
    return 2;
}
