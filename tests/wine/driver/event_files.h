// The run's event log folder as the driver reads it back: every process's file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace winharness {

// The text of each events-*.jsonl in the folder.
std::vector<std::string> ReadEventLogs(const std::wstring& folder);

// The lines of `event` among the logs, only those holding `within` when it is given.
int CountEvents(const std::vector<std::string>& logs, const char* event,
                const std::string& within = std::string());

// Popups shown and not yet closed, by the popup-show and popup-close events.
int OpenPopups(const std::vector<std::string>& logs);

// The threads the program started that have not ended yet, by the events of the process
// `pid` (a process that has ended takes its threads with it, written or not).
int RunningThreads(const std::vector<std::string>& logs, unsigned long pid);

// Every log merged by time into one transcript file; false with *error when a line has no
// time or the file cannot be written.
bool WriteTranscript(const std::wstring& folder, const std::wstring& transcript,
                     std::string* error);

}  // namespace winharness
