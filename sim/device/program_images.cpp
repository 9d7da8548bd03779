#include "sim/device/program_images.h"

#include <algorithm>

namespace sim {

ProgramImages::ProgramImages(const ProgramImage& program) {
    if (program.entry == nullptr) return;
    entries_.push_back(program.entry);
    entries_.insert(entries_.end(), program.copies.begin(), program.copies.end());
}

WinMainEntry ProgramImages::TakeUnused() {
    if (used_ >= entries_.size()) return nullptr;
    return entries_[used_++];
}

void ProgramImages::UseFirst() {
    used_ = std::max<std::size_t>(used_, 1);
}

}  // namespace sim
