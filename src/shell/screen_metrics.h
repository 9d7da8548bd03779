// The work area by which the info screen and the popup are laid out.
#pragma once

// Sets screenWidth and screenHeight from the work area's right and bottom edges.
void ReadScreenMetrics();
