// Numbers of the program's resources and soft-key commands.
#pragma once

constexpr unsigned kTitleString = 103;
constexpr unsigned kProductNameString = 104;
constexpr unsigned kMenuBarResource = 105;  // MENU and RCDATA
constexpr unsigned kEnableLabelString = 40003;
constexpr unsigned kExitLabelString = 40008;

constexpr unsigned kEnableCommand = 40001;
constexpr unsigned kExitCommand = 40004;

constexpr unsigned kPopupDialog = 101;
// The pictures, of the resource type named "JPG".
constexpr unsigned kBannerPicture = 110;
constexpr unsigned kFirstPromoPicture = 111;
constexpr unsigned kSecondPromoPicture = 112;
constexpr unsigned kThirdPromoPicture = 113;
