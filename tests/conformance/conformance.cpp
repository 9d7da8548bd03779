#include "conformance/conformance.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace conformance {

namespace {

std::vector<CaseInfo>& CaseList() {
    static std::vector<CaseInfo> cases;
    return cases;
}

std::vector<RoleInfo>& RoleList() {
    static std::vector<RoleInfo> roles;
    return roles;
}

std::mutex failureMutex;
std::size_t failures = 0;

}  // namespace

const CaseInfo* Cases(std::size_t* count) {
    *count = CaseList().size();
    return CaseList().data();
}

const RoleInfo* FindRole(const char* name) {
    for (const RoleInfo& role : RoleList()) {
        if (std::strcmp(role.name, name) == 0) return &role;
    }
    return nullptr;
}

CaseRegistrar::CaseRegistrar(const CaseInfo& info) {
    CaseList().push_back(info);
}

RoleRegistrar::RoleRegistrar(const RoleInfo& info) {
    RoleList().push_back(info);
}

void Fail(const char* file, int line, const std::string& message) {
    std::lock_guard lock(failureMutex);
    ++failures;
    const char* slash = std::strrchr(file, '/');
    // Written at once, so that a case that hangs afterwards still shows what failed.
    std::fprintf(stdout, "%s:%d: failure: %s\n", slash == nullptr ? file : slash + 1, line,
                 message.c_str());
    std::fflush(stdout);
}

std::size_t FailureCount() {
    std::lock_guard lock(failureMutex);
    return failures;
}

std::string Show(std::int64_t value) {
    char text[64];
    if (value < 0 || value > 9) {
        std::snprintf(text, sizeof(text), "%lld (0x%llx)", static_cast<long long>(value),
                      static_cast<unsigned long long>(value));
    } else {
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    }
    return text;
}

std::string Show(std::uint64_t value) {
    char text[64];
    if (value > 9) {
        std::snprintf(text, sizeof(text), "%llu (0x%llx)", static_cast<unsigned long long>(value),
                      static_cast<unsigned long long>(value));
    } else {
        std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
    }
    return text;
}

std::string Show(const void* value) {
    char text[32];
    std::snprintf(text, sizeof(text), "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(value)));
    return text;
}

std::string Show(const char* value) {
    return value == nullptr ? "(null)" : "\"" + std::string(value) + "\"";
}

std::string Show(const std::string& value) {
    return "\"" + value + "\"";
}

std::string Show(const WCHAR* value) {
    if (value == nullptr) return "(null)";
    std::string text = "L\"";
    for (const WCHAR* c = value; *c != 0; ++c) {
        auto unit = static_cast<unsigned>(*c);
        if (unit >= 0x20 && unit < 0x7F) {
            text += static_cast<char>(unit);
        } else {
            char escape[16];
            std::snprintf(escape, sizeof(escape), "\\x%04x", unit);
            text += escape;
        }
    }
    return text + "\"";
}

std::string Show(std::nullptr_t) {
    return "null";
}

bool SameText(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

bool SameText(const WCHAR* a, const WCHAR* b) {
    if (a == nullptr || b == nullptr) return a == b;
    for (; *a != 0 && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

}  // namespace conformance
