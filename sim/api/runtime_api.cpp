// The device runtime's wide-string and random functions. (Its file functions are in
// file_api.cpp, with the device's file system.)
#include "sim/device/api_call.h"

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

namespace device_runtime {

int rand() {
    sim::ApiCall call("rand");
    std::uint32_t& state = call.thread().randState;
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & kRandMax);
}

}  // namespace device_runtime
