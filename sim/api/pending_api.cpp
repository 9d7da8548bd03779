// Operations the device does not offer yet: each fails with ERROR_CALL_NOT_IMPLEMENTED, so
// that nothing silently seems to work.
#include "sim/api/api_call.h"

using namespace sim;

namespace {

template <typename Result>
Result NotImplemented(const char* function, Result failure) {
    ApiCall call(function);
    call.SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return failure;
}

}  // namespace

BOOL WINAPI ShellExecuteEx(LPSHELLEXECUTEINFO) {
    return NotImplemented<BOOL>("ShellExecuteEx", FALSE);
}
