#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

// Win32 result codes of the registry calls, as the device returns them. Our own names so that
// this header never meets the platform's macros of the same numbers.
using RegStatus = std::int32_t;

inline constexpr RegStatus kErrorSuccess = 0;
inline constexpr RegStatus kErrorFileNotFound = 2;
inline constexpr RegStatus kErrorAccessDenied = 5;
inline constexpr RegStatus kErrorInvalidHandle = 6;
inline constexpr RegStatus kErrorInvalidParameter = 87;
inline constexpr RegStatus kErrorMoreData = 234;
inline constexpr RegStatus kErrorRegistryIoFailed = 1016;
inline constexpr RegStatus kErrorKeyDeleted = 1018;

// The predefined root keys, by their 32-bit handle values.
inline constexpr std::uint32_t kRootClassesRoot = 0x80000000u;
inline constexpr std::uint32_t kRootCurrentUser = 0x80000001u;
inline constexpr std::uint32_t kRootLocalMachine = 0x80000002u;
inline constexpr std::uint32_t kRootUsers = 0x80000003u;
inline constexpr std::uint32_t kRootCount = 4;

// The platform's documented registry limits.
inline constexpr std::size_t kMaxRegistryNameLength = 255;  // key or value name, code units
inline constexpr std::size_t kMaxRegistryKeyDepth = 16;     // nested keys below a root
inline constexpr std::size_t kMaxRegistryDataSize = 4096;   // bytes of one value

}  // namespace sim
