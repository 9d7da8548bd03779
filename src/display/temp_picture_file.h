// The temporary file through which a "JPG" resource reaches the platform's image loader.
#pragma once

#include "platform.h"

// One file, named twice: for the runtime's stream functions and for the wide-string calls.
inline constexpr const char* kTempPictureFile = "\\pic.jpg";
inline constexpr const WCHAR* kTempPictureFileW = TEXT("\\pic.jpg");

// The resource type of the program's pictures, given by name.
inline constexpr const WCHAR* kJpgResourceType = TEXT("JPG");

// Writes the bytes of "JPG" resource `resourceId` of the process's own module into the
// temporary file, creating or truncating it. False when the file could not be opened, in
// which case nothing was written.
bool WriteJpgResourceToTempFile(unsigned resourceId);
