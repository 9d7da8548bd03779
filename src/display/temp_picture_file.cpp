#include "display/temp_picture_file.h"

bool WriteJpgResourceToTempFile(unsigned resourceId) {
    HRSRC resource =
        FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(resourceId), kJpgResourceType);
    HGLOBAL bytes = LoadResource(GetModuleHandleW(nullptr), resource);
    FILE* file = fopen(kTempPictureFile, "wb");
    if (file == nullptr) return false;
    // One element of the resource's whole size.
    fwrite(bytes, SizeofResource(GetModuleHandleW(nullptr), resource), 1, file);
    fclose(file);
    return true;
}
