#include "sim/files/device_files.h"

#include <cerrno>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

namespace sim {

namespace {

namespace fs = std::filesystem;

constexpr DWORD kErrorSharingViolation = 32;

struct OpenMode {
    char access = 0;  // 'r', 'w' or 'a'
    bool update = false;
};

std::optional<OpenMode> ParseMode(std::string_view mode) {
    if (mode.empty() || std::string_view("rwa").find(mode[0]) == std::string_view::npos) {
        return std::nullopt;
    }
    OpenMode parsed{mode[0], false};
    for (char c : mode.substr(1)) {
        if (c == '+') {
            parsed.update = true;
        } else if (c != 'b' && c != 't') {
            return std::nullopt;
        }
    }
    return parsed;
}

DWORD ErrorFromErrno(int code) {
    switch (code) {
        case ENOENT:
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

// Why `resolved` cannot be found: its folder is missing too, or only the file is.
DWORD MissingError(const ResolvedPath& resolved) {
    if (resolved.inFolder) return ERROR_FILE_NOT_FOUND;
    std::error_code error;
    return fs::is_directory(resolved.host.parent_path(), error) ? ERROR_FILE_NOT_FOUND
                                                                : ERROR_PATH_NOT_FOUND;
}

// What is at `resolved`, without symbolic links followed: as the lookup found it, or looked at
// again where it could not tell.
fs::file_type TypeOf(const ResolvedPath& resolved) {
    if (resolved.type != fs::file_type::none) return resolved.type;
    std::error_code error;
    return fs::symlink_status(resolved.host, error).type();
}

}  // namespace

DeviceFiles::~DeviceFiles() {
    for (auto& [value, stream] : streams_) std::fclose(stream.file);
}

void DeviceFiles::SetRoot(const fs::path& root) {
    root_ = root;
    std::error_code error;
    fs::create_directories(root_, error);
}

ResolvedPath DeviceFiles::Resolve(std::u16string_view devicePath) const {
    return ResolveDevicePath(root_, devicePath);
}

void* DeviceFiles::Open(std::uint32_t pid, std::u16string_view devicePath, std::string_view mode,
                        DWORD* error) {
    std::optional<OpenMode> parsed = ParseMode(mode);
    if (!parsed) {
        *error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    ResolvedPath resolved = Resolve(devicePath);
    if (!resolved.ok()) {
        *error = resolved.error;
        return nullptr;
    }
    const fs::file_type type = TypeOf(resolved);
    if (type == fs::file_type::not_found) {
        // Writing makes a new file, but never a new folder.
        DWORD missing = MissingError(resolved);
        if (parsed->access == 'r' || missing == ERROR_PATH_NOT_FOUND) {
            *error = missing;
            return nullptr;
        }
    } else if (type != fs::file_type::regular) {
        *error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    std::string hostMode(1, parsed->access);
    hostMode += 'b';
    if (parsed->update) hostMode += '+';
    std::FILE* file = std::fopen(resolved.host.c_str(), hostMode.c_str());
    if (file == nullptr) {
        *error = ErrorFromErrno(errno);
        return nullptr;
    }
    std::uintptr_t value = nextStream_;
    nextStream_ += 4;
    streams_[value] = Stream{file, pid, resolved.host};
    return reinterpret_cast<void*>(value);
}

DeviceFiles::Stream* DeviceFiles::Find(std::uint32_t pid, void* stream) {
    auto it = streams_.find(reinterpret_cast<std::uintptr_t>(stream));
    if (it == streams_.end() || it->second.pid != pid) return nullptr;
    return &it->second;
}

std::size_t DeviceFiles::Write(std::uint32_t pid, void* stream, const void* data, std::size_t size,
                               std::size_t count) {
    Stream* open = Find(pid, stream);
    if (open == nullptr || data == nullptr || size == 0 || count == 0) return 0;
    if (count > std::numeric_limits<std::size_t>::max() / size) return 0;
    std::size_t written = std::fwrite(data, size, count, open->file);
    // Readers from outside the device see what was written at once.
    std::fflush(open->file);
    return written;
}

bool DeviceFiles::Close(std::uint32_t pid, void* stream) {
    Stream* open = Find(pid, stream);
    if (open == nullptr) return false;
    bool closed = std::fclose(open->file) == 0;
    streams_.erase(reinterpret_cast<std::uintptr_t>(stream));
    return closed;
}

void DeviceFiles::CloseAllOf(std::uint32_t pid) {
    std::erase_if(streams_, [pid](auto& item) {
        if (item.second.pid != pid) return false;
        std::fclose(item.second.file);
        return true;
    });
}

bool DeviceFiles::IsOpen(const fs::path& path) const {
    for (const auto& [value, stream] : streams_) {
        std::error_code error;
        if (stream.path == path || fs::equivalent(stream.path, path, error)) return true;
    }
    return false;
}

bool DeviceFiles::Delete(std::u16string_view devicePath, DWORD* error) {
    ResolvedPath resolved = Resolve(devicePath);
    if (!resolved.ok()) {
        *error = resolved.error;
        return false;
    }
    const fs::file_type type = TypeOf(resolved);
    if (type == fs::file_type::not_found) {
        *error = MissingError(resolved);
        return false;
    }
    if (type != fs::file_type::regular) {
        *error = ERROR_ACCESS_DENIED;
        return false;
    }
    if (IsOpen(resolved.host)) {
        *error = kErrorSharingViolation;
        return false;
    }
    std::error_code removed;
    if (!fs::remove(resolved.host, removed)) {
        *error = ERROR_ACCESS_DENIED;
        return false;
    }
    return true;
}

bool DeviceFiles::WriteWhole(std::u16string_view devicePath, std::span<const std::uint8_t> bytes) {
    ResolvedPath resolved = Resolve(devicePath);
    if (!resolved.ok() || resolved.host == root_) return false;
    std::error_code error;
    fs::create_directories(resolved.host.parent_path(), error);
    if (error) return false;
    std::ofstream out(resolved.host, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

std::optional<std::vector<std::uint8_t>> DeviceFiles::ReadWhole(
    std::u16string_view devicePath) const {
    if (!IsFile(devicePath)) return std::nullopt;
    std::ifstream in(Resolve(devicePath).host, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

bool DeviceFiles::IsFile(std::u16string_view devicePath) const {
    return IsFile(Resolve(devicePath));
}

bool DeviceFiles::IsFile(const ResolvedPath& resolved) {
    return resolved.ok() && TypeOf(resolved) == fs::file_type::regular;
}

}  // namespace sim
