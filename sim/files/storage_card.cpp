#include "sim/files/storage_card.h"

#include <array>

namespace sim {

namespace {

// The program's resources are read from its file on the card when they are asked for (the
// menu bar's data and labels too), and pictures from their files; the rest of a call's work (a
// stream's open, a write) is in memory.
constexpr std::array<std::string_view, 7> kReads = {
    "FindResourceW",   "LoadResource",        "LoadStringW",     "LoadBitmapW",
    "SHLoadImageFile", "SHLoadImageResource", "SHCreateMenuBar",
};

}  // namespace

std::uint32_t StorageCard::DelayOf(std::string_view function) const {
    if (readDelayMs_ == 0) return 0;
    for (std::string_view read : kReads) {
        if (read == function) return readDelayMs_;
    }
    return 0;
}

}  // namespace sim
