// Files of the device's file system: DeleteFileW, and the device runtime's stream functions
// (fopen, fwrite, fclose) that device_runtime.cpp forwards here.
#include "sim/api/api_call.h"
#include "sim/api/runtime_bridge.h"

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
    if (!call.device().files.Delete(fileName, &error)) {
        call.SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

namespace sim::runtime {

void* OpenFile(const char* path, const char* mode) {
    ApiCall call("fopen");
    call.Detail(NarrowArg(path) + ", " + NarrowArg(mode));
    if (call.Failed(ERROR_ACCESS_DENIED)) return nullptr;
    if (path == nullptr || mode == nullptr) {
        call.SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The runtime's narrow names are the device's code page; UTF-8 here.
    DWORD error = ERROR_SUCCESS;
    void* stream = call.device().files.Open(call.pid(), Widen(path), mode, &error);
    if (stream == nullptr) call.SetLastError(error);
    return stream;
}

std::size_t WriteFile(const void* data, std::size_t size, std::size_t count, void* file) {
    ApiCall call("fwrite");
    call.Detail(std::to_string(size) + ", " + std::to_string(count) + ", " + HandleText(file));
    if (call.Failed(ERROR_ACCESS_DENIED)) return 0;
    return call.device().files.Write(call.pid(), file, data, size, count);
}

int CloseFile(void* file) {
    ApiCall call("fclose");
    call.Detail(HandleText(file));
    // A failing close still lets go of the stream.
    bool closed = call.device().files.Close(call.pid(), file);
    if (call.Failed(ERROR_ACCESS_DENIED)) return kEof;
    return closed ? 0 : kEof;
}

}  // namespace sim::runtime
