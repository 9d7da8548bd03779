// The device runtime's wide-string and random functions. (Its file functions come with the
// device file system.)
#include "sim/api/api_call.h"
#include "sim/api/runtime_bridge.h"

WCHAR* wcscpy(WCHAR* destination, const WCHAR* source) {
    WCHAR* out = destination;
    while ((*out++ = *source++) != 0) {
    }
    return destination;
}

std::size_t wcslen(const WCHAR* text) {
    std::size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

namespace sim::runtime {

std::uint32_t* RandState() {
    ApiCall call("rand");
    return &call.thread().randState;
}

void* OpenFile(const char*, const char*) {
    ApiCall call("fopen");
    call.SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

std::size_t WriteFile(const void*, std::size_t, std::size_t, void*) {
    ApiCall call("fwrite");
    return 0;
}

int CloseFile(void*) {
    ApiCall call("fclose");
    return -1;
}

}  // namespace sim::runtime
