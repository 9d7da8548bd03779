// Files of the device's file system: DeleteFileW, and the device runtime's stream functions
// (fopen, fwrite, fclose) that the program reaches under their platform names.
#include "sim/device/api_call.h"

using namespace sim;

namespace {

// The runtime's end-of-file answer.
constexpr int kEof = -1;

std::string NarrowArg(const char* text) {
    return text == nullptr ? "NULL" : "\"" + std::string(text) + "\"";
}

}  // namespace

BOOL WINAPI DeleteFileW(LPCWSTR fileName) {
    ApiCall call("DeleteFileW");
    call.Detail(TextArg(fileName));
    if (call.Failed(ERROR_ACCESS_DENIED)) return FALSE;
    if (fileName == nullptr) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD error = ERROR_SUCCESS;
    if (!call.device().Files().Delete(fileName, &error)) {
        call.SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

namespace device_runtime {

std::FILE* fopen(const char* path, const char* mode) {
    ApiCall call("fopen");
    call.Detail(NarrowArg(path) + ", " + NarrowArg(mode));
    if (call.Failed(ERROR_ACCESS_DENIED)) return nullptr;
    if (path == nullptr || mode == nullptr) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The runtime's narrow names are the device's code page; UTF-8 here.
    DWORD error = ERROR_SUCCESS;
    void* stream = call.device().Files().Open(call.pid(), Widen(path), mode, &error);
    if (stream == nullptr) call.SetLastError(error);
    return static_cast<std::FILE*>(stream);
}

std::size_t fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* file) {
    ApiCall call("fwrite");
    call.Detail(std::to_string(size) + ", " + std::to_string(count) + ", " + HandleText(file));
    if (call.Failed(ERROR_ACCESS_DENIED)) return 0;
    return call.device().Files().Write(call.pid(), file, data, size, count);
}

int fclose(std::FILE* file) {
    ApiCall call("fclose");
    call.Detail(HandleText(file));
    // A failing close still lets go of the stream.
    bool closed = call.device().Files().Close(call.pid(), file);
    if (call.Failed(ERROR_ACCESS_DENIED)) return kEof;
    return closed ? 0 : kEof;
}

}  // namespace device_runtime
