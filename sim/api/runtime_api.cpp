// The device runtime's wide-string and random functions. (Its file functions are in
// file_api.cpp, with the device's file system.)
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

}  // namespace sim::runtime
