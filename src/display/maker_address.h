// The maker's web address, shown on the info screen and in every popup.
#pragma once

#include "platform.h"

inline constexpr const WCHAR* kMakerAddress = TEXT("www.quorvel.example");
