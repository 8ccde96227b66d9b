// Numbers and names of the plug-in's resources that its code refers to.
#pragma once

namespace bellmor::plugin {

// String 2950 is the class name "BELLMOR"; command 2950 is the menu item "&BELLMOR Setup".
inline constexpr unsigned kClassNameString = 2950;
inline constexpr unsigned kSetupCommand = 2950;

inline constexpr const char* kMenuName = "UX1_MENU";
inline constexpr const char* kIconBitmapName = "BELLMOR_ICO";
inline constexpr const char* kPictureBitmapName = "BELLMOR_BMP";
inline constexpr const char* kSetupDialogName = "BELLMOR";

}  // namespace bellmor::plugin
