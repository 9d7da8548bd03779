#include "sim/device/program_start.h"

namespace sim {

std::uint32_t StartProgramCopy(Device& device, int showCommand, std::string* why) {
    WinMainEntry entry = device.Startup().Images().TakeUnused();
    if (entry == nullptr) {
        *why = "no program image left for another copy: each of the " +
               std::to_string(device.Startup().Images().Count()) +
               " images of the program in this host process has run one, and a copy's globals "
               "are never reset";
        return 0;
    }
    const HMODULE module = device.Startup().ProgramModule();
    return device.StartProcess(
        device.Config().program.path, module, false, [entry, module, showCommand] {
            static WCHAR commandLine[] = u"";
            return static_cast<DWORD>(entry(module, nullptr, commandLine, showCommand));
        });
}

}  // namespace sim
