#include "shell/screen_metrics.h"

#include "shell/app_globals.h"

namespace {

// A work area ending at 293 is the 240 x 320 screen under its status and soft-key bars;
// the layouts treat it as the full 320.
constexpr LONG kQvgaWorkAreaBottom = 293;
constexpr LONG kQvgaScreenHeight = 320;

}  // namespace

void ReadScreenMetrics() {
    RECT workArea = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    screenWidth = workArea.right;
    screenHeight = workArea.bottom == kQvgaWorkAreaBottom ? kQvgaScreenHeight : workArea.bottom;
}
