#include "event_log.h"

#include <cstdio>

namespace desktop {

namespace {

// The log of this process, opened once per module on first use. Wine does not keep the writes
// of two handles for appending apart (one may land over another), so every write of the
// process, whichever module makes it, holds a mutex named after the process.
struct LogFile {
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE turn = nullptr;
};

const LogFile& Log() {
    static const LogFile log = [] {
        LogFile opened;
        WCHAR folder[MAX_PATH];
        const DWORD length = GetEnvironmentVariableW(L"QUORVEL_EVENT_LOG", folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH - 32) return opened;
        WCHAR name[64];
        swprintf(name, 64, L"Local\\QuorvelEventLog-%lu", GetCurrentProcessId());
        opened.turn = CreateMutexW(nullptr, FALSE, name);
        if (opened.turn == nullptr) return opened;
        WCHAR path[MAX_PATH];
        swprintf(path, MAX_PATH, L"%ls\\events-%lu.jsonl", folder, GetCurrentProcessId());
        opened.file = CreateFileW(path, FILE_APPEND_DATA | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        return opened;
    }();
    return log;
}

std::int64_t Microseconds() {
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    // Whole seconds and the rest apart, so that the product cannot overflow.
    const std::int64_t seconds = counter.QuadPart / frequency.QuadPart;
    const std::int64_t rest = counter.QuadPart % frequency.QuadPart;
    return seconds * 1000000 + rest * 1000000 / frequency.QuadPart;
}

}  // namespace

std::int64_t HandleNumber(const void* handle) {
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(handle));
}

EventLine::EventLine(const char* event) {
    Raw("{");
    Number("t", Microseconds());
    Text("event", event);
}

EventLine& EventLine::Number(const char* name, std::int64_t value) {
    Name(name);
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    Raw(digits);
    return *this;
}

EventLine& EventLine::Text(const char* name, const char* text) {
    Name(name);
    Byte('"');
    for (const char* c = text; *c != 0; ++c) Escaped(static_cast<unsigned char>(*c));
    Byte('"');
    return *this;
}

EventLine& EventLine::Text(const char* name, const WCHAR* text, int length) {
    Name(name);
    Byte('"');
    for (int i = 0; length < 0 ? text[i] != 0 : i < length; ++i) {
        std::uint32_t c = text[i];
        const bool pair = c >= 0xD800 && c < 0xDC00 && (length < 0 || i + 1 < length) &&
                          text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
        if (pair) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        Escaped(c);
    }
    Byte('"');
    return *this;
}

void EventLine::Write() {
    const LogFile& log = Log();
    if (log.file == INVALID_HANDLE_VALUE || full_) return;
    Raw("}\n");
    if (full_) return;
    DWORD written = 0;
    WaitForSingleObject(log.turn, INFINITE);
    WriteFile(log.file, line_, static_cast<DWORD>(length_), &written, nullptr);
    ReleaseMutex(log.turn);
}

void EventLine::Name(const char* name) {
    if (length_ > 1) Byte(',');
    Byte('"');
    Raw(name);
    Raw("\":");
}

void EventLine::Raw(const char* text) {
    for (const char* c = text; *c != 0; ++c) Byte(*c);
}

void EventLine::Byte(char c) {
    if (length_ >= static_cast<int>(sizeof line_)) {
        full_ = true;
        return;
    }
    line_[length_++] = c;
}

void EventLine::Escaped(std::uint32_t c) {
    if (c == '"' || c == '\\') {
        Byte('\\');
        Byte(static_cast<char>(c));
    } else if (c < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
        Raw(escape);
    } else if (c < 0x80) {
        Byte(static_cast<char>(c));
    } else if (c < 0x800) {
        Byte(static_cast<char>(0xC0 | (c >> 6)));
        Byte(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        Byte(static_cast<char>(0xE0 | (c >> 12)));
        Byte(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        Byte(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        Byte(static_cast<char>(0xF0 | (c >> 18)));
        Byte(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        Byte(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        Byte(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace desktop
