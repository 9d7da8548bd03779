#include "wine/driver/event_files.h"

#include <windows.h>

#include <sstream>

#include "sim/text/event_names.h"
#include "wine/driver/whole_file.h"
#include "wine/transcript_merge.h"

namespace winharness {

namespace {

std::string ReadFileText(const std::wstring& path) {
    // Sharing for writing lets the open succeed while a process still has its log open for
    // writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    // A line still being written is left for the next look.
    const std::size_t end = text.rfind('\n');
    // Cut after the last newline, so every line returned is complete; with no newline yet the text
    // is empty.
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

std::vector<std::string> ReadEventLogs(const std::wstring& folder) {
    std::vector<std::string> logs;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\events-*.jsonl").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return logs;
    do {
        logs.push_back(ReadFileText(folder + L"\\" + found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return logs;
}

// An empty `within` is found in every line, so then only the event name decides.
int CountEvents(const std::vector<std::string>& logs, const char* event,
                const std::string& within) {
    const std::string name = std::string("\"event\":\"") + event + "\"";
    int count = 0;
    for (const std::string& log : logs) {
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(name) != std::string::npos && line.find(within) != std::string::npos)
                ++count;
        }
    }
    return count;
}

int OpenPopups(const std::vector<std::string>& logs) {
    return CountEvents(logs, sim::events::kPopupShow) - CountEvents(logs, sim::events::kPopupClose);
}

int RunningThreads(const std::vector<std::string>& logs, unsigned long pid) {
    // Thread events carry only the pid, last.
    const std::string ofProcess = "\"pid\":" + std::to_string(pid) + "}";
    return CountEvents(logs, sim::events::kThreadStart, ofProcess) -
           CountEvents(logs, sim::events::kThreadEnd, ofProcess);
}

bool WriteTranscript(const std::wstring& folder, const std::wstring& transcript,
                     std::string* error) {
    // On failure the reason in *error is left to MergeByTime, and no transcript is written.
    std::optional<std::vector<std::string>> merged = MergeByTime(ReadEventLogs(folder), error);
    if (!merged) return false;
    std::string text;
    for (const std::string& line : *merged) {
        // The driver's markers and the layer's thread events are no events of the phone's.
        const bool ours = line.find("\"event\":\"marker\"") != std::string::npos ||
                          line.find("\"event\":\"thread-") != std::string::npos;
        if (!ours) text += line + "\n";
    }
    const bool ok = WriteWholeFile(transcript, text);
    if (!ok) *error = "cannot write the transcript";
    return ok;
}

}  // namespace winharness
