// The event log of an instrumented process: one JSON object a line, in the device transcript's
// vocabulary, in <QUORVEL_EVENT_LOG>\events-<pid>.jsonl. Without that variable nothing is
// written. Both quorvel.exe and coredll.dll link this, and take turns at the one file.
#pragma once

#include <windows.h>

#include <cstdint>

namespace desktop {

// A handle as the transcript shows it: its number.
std::int64_t HandleNumber(const void* handle);

class EventLine {
  public:
    // "t" (microseconds of the system-wide performance counter) and "event".
    explicit EventLine(const char* event);
    EventLine& Number(const char* name, std::int64_t value);
    EventLine& Text(const char* name, const char* text);
    // UTF-16, written as UTF-8; `length` -1 for a terminated text.
    EventLine& Text(const char* name, const WCHAR* text, int length = -1);
    // One WriteFile call for the whole line.
    void Write();

  private:
    void Name(const char* name);
    void Raw(const char* text);
    void Byte(char c);
    void Escaped(std::uint32_t codePoint);

    char line_[1024];
    int length_ = 0;
    bool full_ = false;
};

}  // namespace desktop
