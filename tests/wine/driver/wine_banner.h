// The program's banner picture as Wine decodes it, for the banner expectation: the desktop
// layer decodes the program's pictures with GDI+, whose rounding is not the device's decoder's.
#pragma once

#include <string>

namespace winharness {

// Decodes picture `id` of the program at `program` as the layer's SHLoadImageFile does, into
// a BMP file; false with *error when it cannot.
bool SaveDecodedPicture(const std::wstring& program, unsigned id, const std::wstring& bmp,
                        std::string* error);

}  // namespace winharness
