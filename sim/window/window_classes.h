// The registered window classes: each process's own, and the device's, which every process
// may use.
#pragma once

#include <cstdint>
#include <deque>

#include "platform.h"
#include "sim/window/window_class.h"

namespace sim {

class WindowClasses {
  public:
    // The class `name` (a name, or an atom as MAKEINTATOM makes it) as process `pid` sees it:
    // its own, else the device's; null for none.
    const WindowClass* Find(std::uint32_t pid, const WCHAR* name) const;
    // Whether `pid` registered a class of that name itself.
    bool RegisteredBy(std::uint32_t pid, const WCHAR* name) const;
    // Registers the class under a new atom, unless it brings an atom of its own.
    const WindowClass& Register(WindowClass windowClass);
    // The process has ended: its classes go.
    void ForgetProcess(std::uint32_t pid);

  private:
    std::deque<WindowClass> classes_;  // a deque: a class registered keeps its place
    ATOM nextAtom_ = 0xC000;
};

}  // namespace sim
