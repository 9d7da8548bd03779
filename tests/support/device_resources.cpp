#include "support/device_resources.h"

#include "support/device_harness.h"
#include "support/res_image.h"

using namespace sim;

namespace quorvel_test {

namespace {

Bytes PaletteDib() {
    Bytes dib = Dib(Surface(2, 2), 24);
    dib[14] = 8;  // biBitCount
    return dib;
}

Bytes Half(Bytes bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

}  // namespace

Surface SmallPattern() {
    return Pattern(3, 2);
}

Surface WidePattern() {
    return Pattern(4, 3);
}

ProgramImage DeviceTestImage() {
    const ResourceKey bitmap = ResourceKey::Number(kResourceTypeBitmap);
    return ProgramWithResources(ResImage({
        ResEntry(bitmap, ResourceKey::Number(kPatternBitmap), Dib(SmallPattern(), 24)),
        ResEntry(bitmap, ResourceKey::Number(kTopDownBitmap), Dib(WidePattern(), 32, true)),
        ResEntry(bitmap, ResourceKey::Number(kPaletteBitmap), PaletteDib()),
        ResEntry(bitmap, ResourceKey::Number(kSentinelBitmap), Dib(Surface(5, 4, kSentinel), 24)),
        ResEntry(bitmap, ResourceKey::Number(kCanvasBitmap), Dib(Surface(80, 24), 24)),
        ResEntry(ResourceKey::Name(u"GIF"), ResourceKey::Number(kGifImage), ProgramPicture(113)),
        ResEntry(ResourceKey::Name(u"JPG"), ResourceKey::Number(kJpgOnlyImage),
                 ProgramPicture(111)),
        ResEntry(ResourceKey::Name(u"GIF"), ResourceKey::Number(kBrokenGifImage),
                 Half(ProgramPicture(112))),
    }));
}

}  // namespace quorvel_test
