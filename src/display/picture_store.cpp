#include "display/picture_store.h"

#include "display/temp_picture_file.h"

HBITMAP pictures[kPictureSlots] = {};
LONG pictureCount = 0;

LONG LoadPicture(unsigned resourceId) {
    if (pictureCount >= kPictureSlots) return pictureCount;
    // A file that could not be written must not be decoded: it may hold an older picture.
    if (WriteJpgResourceToTempFile(resourceId)) {
        pictures[pictureCount] = SHLoadImageFile(kTempPictureFileW);
    }
    DeleteFileW(kTempPictureFileW);
    return ++pictureCount;
}
