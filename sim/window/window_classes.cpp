#include "sim/window/window_classes.h"

#include "sim/text/unicode_text.h"

namespace sim {

namespace {

bool Names(const WindowClass& windowClass, const WCHAR* name) {
    return IS_INTRESOURCE(name)
               ? windowClass.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name))
               : EqualsIgnoringCase(windowClass.name, name);
}

}  // namespace

const WindowClass* WindowClasses::Find(std::uint32_t pid, const WCHAR* name) const {
    const WindowClass* systemClass = nullptr;
    for (const WindowClass& c : classes_) {
        if (!Names(c, name)) continue;
        if (c.pid == pid) return &c;
        if (c.pid == 0) systemClass = &c;
    }
    return systemClass;
}

bool WindowClasses::RegisteredBy(std::uint32_t pid, const WCHAR* name) const {
    for (const WindowClass& c : classes_) {
        if (c.pid == pid && Names(c, name)) return true;
    }
    return false;
}

const WindowClass& WindowClasses::Register(WindowClass windowClass) {
    if (windowClass.atom == 0) windowClass.atom = nextAtom_++;
    classes_.push_back(std::move(windowClass));
    return classes_.back();
}

void WindowClasses::ForgetProcess(std::uint32_t pid) {
    std::erase_if(classes_, [pid](const WindowClass& c) { return c.pid == pid; });
}

}  // namespace sim
