#include "sim/kernel/handle_table.h"

namespace sim {

HANDLE HandleTable::Add(std::shared_ptr<KernelObject> object, std::uint32_t pid) {
    std::uintptr_t value = next_;
    next_ += 4;  // handles keep their low bits clear, as on the platform
    entries_[value] = Entry{std::move(object), pid};
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> HandleTable::Get(HANDLE handle, std::uint32_t pid) const {
    auto it = entries_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == entries_.end() || it->second.pid != pid) return nullptr;
    return it->second.object;
}

bool HandleTable::Close(HANDLE handle, std::uint32_t pid) {
    auto it = entries_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == entries_.end() || it->second.pid != pid) return false;
    entries_.erase(it);
    waiters_.Tell();
    return true;
}

void HandleTable::CloseAllOf(std::uint32_t pid) {
    std::erase_if(entries_, [pid](const auto& item) { return item.second.pid == pid; });
    waiters_.Tell();
}

std::size_t HandleTable::CountOf(std::uint32_t pid) const {
    std::size_t count = 0;
    for (const auto& [value, entry] : entries_) {
        if (entry.pid == pid) ++count;
    }
    return count;
}

std::shared_ptr<MutexObject> HandleTable::NamedMutex(const std::u16string& name) const {
    auto it = namedMutexes_.find(name);
    return it == namedMutexes_.end() ? nullptr : it->second.lock();
}

void HandleTable::NameMutex(const std::shared_ptr<MutexObject>& mutex) {
    if (!mutex->name.empty()) namedMutexes_[mutex->name] = mutex;
}

}  // namespace sim
