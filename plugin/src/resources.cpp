// The plug-in's resources, found by its instance handle: strings 1089, 2950 and 3950, the menu
// "UX1_MENU", the bitmaps "BELLMOR_ICO" (24 x 24) and "BELLMOR_BMP" (62 x 46), the icon
// "BELLMOR_ICO" and the set-up dialog "BELLMOR".
#include "resources.h"

#include "winui/winui.h"

namespace bellmor::plugin {
namespace {

// A board as the host shows it: a grey bracket with its four clock inputs on the left, the green
// card with its amplifier and filter chips, and the gold edge connector below. Pixels index the
// standard 16-colour palette (7 light grey, 8 dark grey, f white, 0 black, 2 dark green, a green,
// b yellow, 9 red, c blue).
const char* const kIconRows[] = {
    "777777777777777777777777", "8f8777777777777777777777", "8f8777777777777777777777",
    "8f8aaaaaaaaaaaaaaaaaaaa7", "8f8222222222222222222227", "808222222222222222229227",
    "808222888888228888882227", "8f8222000000220000002227", "8f8222000000220000002227",
    "8f8222000000220000002227", "808222000000220000002227", "808222222222222222222227",
    "8f8222222222222222222227", "8f8222b2b2b2b2b2b2b22227", "8f8222aaaaaaaaaaaaaa2227",
    "808222222222222222222227", "808222222222222222222227", "8f8222222222222222222227",
    "8f8222222222222222222227", "8f8777b7b7b7b7b7b7b7b777", "8f8777b7b7b7b7b7b7b7b777",
    "8f8777777777777777777777", "8f8777777777777777777777", "777777777777777777777777",
};

// The larger picture, with the same palette digits as kIconRows: one string per row, one character
// per pixel. The 46 strings of 62 characters must agree with the sizes in kPicture, which are
// written there by hand. In a row such as "78f88222220000000022220000000022...", counted from 0,
// the bracket fills columns 0 to 4 and the card starts at 5; the black chips are 8 wide and start
// at 10, 22, 34 and 46. The four clock inputs start at rows 8, 17, 26 and 35, nine rows apart.
const char* const kPictureRows[] = {
    "77777777777777777777777777777777777777777777777777777777777777",
    "77777777777777777777777777777777777777777777777777777777777777",
    "78f88777777777777777777777777777777777777777777777777777777777",
    "78f88777777777777777777777777777777777777777777777777777777777",
    "78f88aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa77",
    "78f88222222222222222222222222222222222222222222222222222222a77",
    "78f88222222222222222222222222222222222222222222222222222222a77",
    "78f88222222222222222222222222222222222222222222222222222922a77",
    "78000222228888888822228888888822228888888822228888888822222a77",
    "780bb222220000000022220000000022220000000022220000000022a22a77",
    "780bb222220000000022220000000022220000000022220000000022222a77",
    "78000222220000000022220000000022220000000022220000000022222a77",
    "78f88222220000000022220000000022220000000022220000000022222a77",
    "78f88222220000000022220000000022220000000022220000000022222a77",
    "78f8822222b2b2b2b22222b2b2b2b22222b2b2b2b22222b2b2b2b222222a77",
    "78f88222222222222222222222222222222222222222222222222222222a77",
    "78f88222222222222222222222222222222222222222222222222222222a77",
    "78000222228888888822228888888822228888888822228888888822222a77",
    "780bb222220000000022220000000022220000000022220000000022222a77",
    "780bb222220000000022220000000022220000000022220000000022222a77",
    "78000222220000000022220000000022220000000022220000000022222a77",
    "78f88222220000000022220000000022220000000022220000000022222a77",
    "78f88222220000000022220000000022220000000022220000000022222a77",
    "78f8822222b2b2b2b22222b2b2b2b22222b2b2b2b22222b2b2b2b222222a77",
    "78f88222222222222222222222222222222222222222222222222222222a77",
    "78f88222222222222222222222222222222222222222222222222222222a77",
    "78000222228888888888888888222222222222222222222222222222222a77",
    "780bb2222200000000000000002222cccccc2222cccccc2222000000222a77",
    "780bb2222200000000000000002222cccccc2222cccccc2222000000222a77",
    "780002222200000000000000002222cccccc2222cccccc2222000000222a77",
    "78f882222200000000000000002222cccccc2222cccccc2222000000222a77",
    "78f882222200000000000000002222cccccc2222cccccc2222000000222a77",
    "78f88222220000000000000000222222222222222222222222222222222a77",
    "78f8822222b2b2b2b2b2b2b2b2222222222222222222222222222222222a77",
    "78f88222222222222222222222222222222222222222222222222222222a77",
    "78000222aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa22a77",
    "780bb222222222222222222222222222222222222222222222222222222a77",
    "780bb0777777bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb777777",
    "780000777777bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb777777",
    "78f887777777bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb777777",
    "78f887777777bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb777777",
    "78f887777777bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb7bb777777",
    "78f88777777777777777777777777777777777777777777777777777777777",
    "78f88777777777777777777777777777777777777777777777777777777777",
    "77777777777777777777777777777777777777777777777777777777777777",
    "77777777777777777777777777777777777777777777777777777777777777",
};

// Width and height must match the 24 strings of 24 characters. kResources lists this template both
// as a bitmap and as an icon, so a change to kIconRows alters both.
const WINUI_BITMAPTEMPLATE kIcon = {24, 24, nullptr, kIconRows};
// Listed as a bitmap only; RegisterBellmorClass passes it to the host as the class record's
// bitmap, next to the smaller kIcon.
const WINUI_BITMAPTEMPLATE kPicture = {62, 46, nullptr, kPictureRows};

// A flat list in the manner of a Win32 menu template: the items of a popup follow its MF_POPUP
// entry, and MF_END marks the last item of a level. Both entries carry MF_END because each is
// alone on its level. InsertMenuPopup takes the popup by position 0, so it must stay the first
// entry. The item's command is kSetupCommand, the number that the class record also gives the host
// as commandNumber.
const WINUI_MENUITEM kMenu[] = {
    {MF_POPUP | MF_END, 0, "&BELLMOR"},
    {MF_END, kSetupCommand, "&BELLMOR Setup"},
};

// WS_GROUP on a label also closes a radio group listed before it: "Pacer Clock Divider:" ends the
// group of 1070 to 1073.
constexpr DWORD kLabel = SS_LEFT | WS_GROUP;
// For the channel numbers above the selectors. Label "0" starts at 32 and is 15 wide, selector
// 23002 starts at 34 and is 11 wide, so both have their centre at 39.5; each further pair lies 16
// units to the right.
constexpr DWORD kCentredLabel = SS_CENTER | WS_GROUP;
// A frame has no text and does not contain its controls; only the coordinates relate them. Frame
// 1019 spans x 5 to 135 and y 10 to 30, around edit 23018 at x 65 to 130 and y 15 to 27.
constexpr DWORD kFrame = SS_ETCHEDFRAME | WS_GROUP;
// ES_AUTOHSCROLL lets a text grow longer than the visible field. Field 23020 adds WS_DISABLED, so
// the user can neither type in it nor reach it with Tab.
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP;
// Text that the user can read but not edit. 1017, 1107 and 1018 start with no text, so whatever
// they show is set while the dialog runs.
constexpr DWORD kOutput = SS_LEFT | SS_SUNKEN | WS_GROUP;
// The box only draws a titled outline. Which radio buttons belong together follows from WS_GROUP
// and the order in kSetupItems, not from their position inside a box.
constexpr DWORD kGroupBox = BS_GROUPBOX | WS_GROUP;
// Opens a radio group and gives it its tab stop; the arrow keys reach the other buttons. Choosing
// a button clears the others of its group only, so a gain (1096 to 1106) leaves the filter type
// (1074 to 1087) alone.
constexpr DWORD kFirstRadio = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
// Must not carry WS_GROUP, which would start a new group: if 1097 had it, gains "0.5" and "2"
// could be checked together.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP;
// For Cancel and Help. Ok has its styles written out in the table, with BS_DEFPUSHBUTTON so that
// Enter presses it. Numbers 1 and 2 are the standard IDOK and IDCANCEL, and Escape sends the
// latter.
constexpr DWORD kButton = BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP;
// For the "EVA:" controls, whose window classes must be registered before the dialog is created,
// or its creation fails. Without WS_TABSTOP, Tab passes over them. A channel's selector has number
// 23002 plus the channel: channel 7 is 23009, below label "7".
constexpr DWORD kSelector = WS_GROUP;
// The three "Hz" labels share this number, so it cannot tell them apart.
constexpr WORD kNoNumber = 0xFFFF;  // labels that nothing addresses

// Controls in tab order; each radio group starts with WS_GROUP and ends where the next control
// with WS_GROUP begins.
const WINUI_DLGITEM kSetupItems[] = {
    {"STATIC", nullptr, 1019, kFrame, 0, 5, 10, 130, 20},
    {"STATIC", nullptr, 1020, kFrame, 0, 147, 11, 170, 20},
    {"STATIC", nullptr, 1021, kFrame, 0, 5, 37, 310, 35},
    {"STATIC", nullptr, 1022, kFrame, 0, 5, 75, 130, 20},
    {"STATIC", nullptr, 1023, kFrame, 0, 145, 75, 110, 20},
    {"STATIC", nullptr, 1027, kFrame, 0, 5, 100, 130, 20},
    {"STATIC", nullptr, 1028, kFrame, 0, 5, 126, 130, 20},
    {"STATIC", nullptr, 1031, kFrame, 0, 260, 75, 136, 20},
    {"STATIC", nullptr, 1032, kFrame, 0, 5, 229, 130, 20},
    {"STATIC", nullptr, 1033, kFrame, 0, 259, 228, 130, 20},
    {"STATIC", nullptr, 1034, kFrame, 0, 5, 254, 130, 20},
    {"STATIC", nullptr, 1035, kFrame, 0, 74, 277, 266, 20},
    {"STATIC", nullptr, 1058, kFrame, 0, 144, 254, 136, 20},
    {"STATIC", "Module Name:", 1036, kLabel, 0, 10, 16, 52, 8},
    {"EDIT", nullptr, 23018, kEdit, 0, 65, 15, 65, 12},
    {"STATIC", "Description:", 1037, kLabel, 0, 149, 17, 60, 8},
    {"EDIT", nullptr, 23019, kEdit, 0, 215, 15, 95, 12},
    {"EVA:CONTROLLESSMORE", nullptr, 23000, kSelector, 0, 11, 47, 12, 16},
    {"EVA:CONTROLKANAL", nullptr, 23002, kSelector, 0, 34, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23003, kSelector, 0, 50, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23004, kSelector, 0, 66, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23005, kSelector, 0, 82, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23006, kSelector, 0, 98, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23007, kSelector, 0, 114, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23008, kSelector, 0, 130, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23009, kSelector, 0, 146, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23010, kSelector, 0, 162, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23011, kSelector, 0, 178, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23012, kSelector, 0, 194, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23013, kSelector, 0, 210, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23014, kSelector, 0, 226, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23015, kSelector, 0, 242, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23016, kSelector, 0, 258, 48, 11, 15},
    {"EVA:CONTROLKANAL", nullptr, 23017, kSelector, 0, 274, 48, 11, 15},
    {"EVA:CONTROLLESSMORE", nullptr, 23001, kSelector, 0, 295, 47, 12, 16},
    {"STATIC", "0", 1038, kCentredLabel, 0, 32, 38, 15, 8},
    {"STATIC", "1", 1039, kCentredLabel, 0, 48, 38, 15, 8},
    {"STATIC", "2", 1040, kCentredLabel, 0, 64, 38, 15, 8},
    {"STATIC", "3", 1041, kCentredLabel, 0, 80, 38, 15, 8},
    {"STATIC", "4", 1042, kCentredLabel, 0, 96, 38, 15, 8},
    {"STATIC", "5", 1043, kCentredLabel, 0, 112, 38, 15, 8},
    {"STATIC", "6", 1044, kCentredLabel, 0, 128, 38, 15, 8},
    {"STATIC", "7", 1045, kCentredLabel, 0, 144, 38, 15, 8},
    {"STATIC", "8", 1046, kCentredLabel, 0, 160, 38, 15, 8},
    {"STATIC", "9", 1047, kCentredLabel, 0, 176, 38, 15, 8},
    {"STATIC", "10", 1048, kCentredLabel, 0, 192, 38, 15, 8},
    {"STATIC", "11", 1049, kCentredLabel, 0, 208, 38, 15, 8},
    {"STATIC", "12", 1050, kCentredLabel, 0, 224, 38, 15, 8},
    {"STATIC", "13", 1051, kCentredLabel, 0, 240, 38, 15, 8},
    {"STATIC", "14", 1052, kCentredLabel, 0, 256, 38, 15, 8},
    {"STATIC", "15", 1053, kCentredLabel, 0, 272, 38, 15, 8},
    {"STATIC", "Channel Name:", 1054, kLabel, 0, 10, 81, 52, 8},
    {"EDIT", nullptr, 23021, kEdit, 0, 65, 79, 65, 12},
    {"STATIC", "Selected Channel:", 1055, kLabel, 0, 150, 81, 75, 8},
    {"EDIT", nullptr, 23020, kEdit | WS_DISABLED, 0, 230, 79, 20, 12},
    {"BUTTON", "Band Pass Mode Enable", 1088, kCheck, 0, 269, 80, 126, 10},
    {"STATIC", "Board Number:", 1056, kLabel, 0, 11, 106, 52, 8},
    {"EDIT", nullptr, 1090, kEdit, 0, 65, 104, 52, 12},
    {"STATIC", "Fc", 1057, kLabel, 0, 11, 132, 20, 8},
    {"EDIT", nullptr, 1091, kEdit, 0, 65, 130, 52, 12},
    {"STATIC", "Hz", kNoNumber, kLabel, 0, 119, 132, 12, 8},
    {"BUTTON", "Pacer Clock Source", 1029, kGroupBox, 0, 5, 151, 130, 74},
    {"BUTTON", "Internal Clock 1", 1070, kFirstRadio, 0, 33, 166, 65, 10},
    {"BUTTON", "Internal Clock 2", 1071, kRadio, 0, 33, 179, 65, 10},
    {"BUTTON", "Internal Clock 3", 1072, kRadio, 0, 33, 192, 65, 10},
    {"BUTTON", "Internal Clock 4", 1073, kRadio, 0, 33, 206, 65, 10},
    {"STATIC", "Pacer Clock Divider:", 1059, kLabel, 0, 10, 235, 72, 8},
    {"EDIT", nullptr, 1092, kEdit, 0, 85, 233, 45, 12},
    {"STATIC", "Pacer Clock:", 1061, kLabel, 0, 10, 259, 50, 8},
    {"STATIC", nullptr, 1017, kOutput, 0, 65, 259, 52, 10},
    {"STATIC", "Hz", kNoNumber, kLabel, 0, 119, 259, 12, 8},
    {"BUTTON", "Filter Type", 1024, kGroupBox, 0, 145, 99, 110, 151},
    {"BUTTON", "3F Elliptic 100kHz", 1074, kFirstRadio, 0, 150, 109, 95, 10},
    {"BUTTON", "3F Linear Phase 50kHz", 1075, kRadio, 0, 150, 119, 95, 10},
    {"BUTTON", "HP High Pass 10kHz", 1076, kRadio, 0, 150, 129, 95, 10},
    {"BUTTON", "2F Cauer 50kHz", 1077, kRadio, 0, 150, 139, 95, 10},
    {"BUTTON", "2F Butterworth 50kHz", 1078, kRadio, 0, 150, 149, 95, 10},
    {"BUTTON", "2F Butterworth 100kHz", 1079, kRadio, 0, 150, 159, 95, 10},
    {"BUTTON", "2F Bessel 33kHz", 1080, kRadio, 0, 150, 169, 95, 10},
    {"BUTTON", "2F Bessel 66kHz", 1081, kRadio, 0, 150, 179, 95, 10},
    {"BUTTON", "2F HS Cauer 50kHz", 1082, kRadio, 0, 150, 189, 95, 10},
    {"BUTTON", "2F HS Cauer 100kHz", 1083, kRadio, 0, 150, 199, 95, 10},
    {"BUTTON", "2F Linear Phase 50kHz", 1084, kRadio, 0, 150, 209, 95, 10},
    {"BUTTON", "2F Linear Phase 100kHz", 1085, kRadio, 0, 150, 219, 95, 10},
    {"BUTTON", "2F HS Linear Phase 100kHz", 1086, kRadio, 0, 150, 229, 103, 10},
    {"BUTTON", "2F HS Linear Phase 200kHz", 1087, kRadio, 0, 150, 239, 102, 10},
    {"BUTTON", "Gain", 1026, kGroupBox, 0, 260, 99, 55, 122},
    {"BUTTON", "0.5", 1096, kFirstRadio, 0, 265, 109, 40, 10},
    {"BUTTON", "1", 1097, kRadio, 0, 265, 119, 40, 10},
    {"BUTTON", "2", 1098, kRadio, 0, 265, 129, 40, 10},
    {"BUTTON", "5", 1099, kRadio, 0, 265, 139, 40, 10},
    {"BUTTON", "10", 1100, kRadio, 0, 265, 149, 45, 10},
    {"BUTTON", "20", 1101, kRadio, 0, 265, 159, 40, 10},
    {"BUTTON", "50", 1102, kRadio, 0, 265, 169, 45, 10},
    {"BUTTON", "100", 1103, kRadio, 0, 265, 179, 40, 10},
    {"BUTTON", "200", 1104, kRadio, 0, 265, 189, 40, 10},
    {"BUTTON", "500", 1105, kRadio, 0, 265, 199, 35, 10},
    {"BUTTON", "1000", 1106, kRadio, 0, 265, 209, 35, 10},
    {"BUTTON", "Clock Source", 1025, kGroupBox, 0, 321, 99, 75, 121},
    {"BUTTON", "Internal Clock 1", 1062, kFirstRadio, 0, 327, 109, 65, 10},
    {"BUTTON", "Internal Clock 2", 1063, kRadio, 0, 327, 122, 65, 10},
    {"BUTTON", "Internal Clock 3", 1064, kRadio, 0, 327, 135, 65, 10},
    {"BUTTON", "Internal Clock 4", 1065, kRadio, 0, 327, 148, 65, 10},
    {"BUTTON", "External Clock 1", 1066, kRadio, 0, 327, 161, 65, 10},
    {"BUTTON", "External Clock 2", 1067, kRadio, 0, 327, 174, 65, 10},
    {"BUTTON", "External Clock 3", 1068, kRadio, 0, 327, 187, 65, 10},
    {"BUTTON", "External Clock 4", 1069, kRadio, 0, 327, 200, 65, 10},
    {"STATIC", "Filter Clock:", 1060, kLabel, 0, 265, 233, 50, 8},
    {"STATIC", nullptr, 1107, kOutput, 0, 319, 233, 52, 10},
    {"STATIC", "Hz", kNoNumber, kLabel, 0, 373, 233, 12, 8},
    {"BUTTON", "AC Couple Enable", 1108, kCheck, 0, 153, 259, 126, 10},
    {"STATIC", nullptr, 1018, kOutput, 0, 80, 281, 253, 10},
    {"BUTTON", "Ok", 1, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 0, 335, 13, 50, 14},
    {"BUTTON", "Cancel", 2, kButton, 0, 335, 33, 50, 14},
    {"BUTTON", "Help", 9, kButton, 0, 335, 53, 50, 14},
};

// Position 9, 27 and size 414 x 302 are in dialog units, which scale with the font: another face
// or size resizes the whole layout. The controls reach at most x 396 and y 297, so one placed
// further out needs a larger dialog. DS_SETFONT makes the font members count. The item count is
// computed from the array, so adding a control needs no change here.
const WINUI_DLGTEMPLATE kSetupDialog = {
    DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    9,
    27,
    414,
    302,
    "BELLMOR Low Pass Filter Board Setup",
    "MS Sans Serif",
    8,
    0,
    kSetupItems,
    sizeof kSetupItems / sizeof kSetupItems[0]};

// Entries are told apart by type as well as name, which lets "BELLMOR_ICO" be both a bitmap and an
// icon. The menu, bitmap and dialog names are written out here and must stay equal to the
// constants in resources.h, or the loading calls find nothing.
const WINUI_RESOURCE kResources[] = {
    WINUI_STRING_RESOURCE(1089, "DLBELLMOR.HLP"),
    WINUI_STRING_RESOURCE(kClassNameString, "BELLMOR"),
    WINUI_STRING_RESOURCE(3950, "Setup of the BELLMOR Amplifier/Filter Board"),
    WINUI_MENU_RESOURCE("UX1_MENU", kMenu),
    WINUI_BITMAP_RESOURCE("BELLMOR_ICO", kIcon),
    WINUI_BITMAP_RESOURCE("BELLMOR_BMP", kPicture),
    WINUI_ICON_RESOURCE("BELLMOR_ICO", kIcon),
    WINUI_DIALOG_RESOURCE("BELLMOR", kSetupDialog),
};

}  // namespace

// Publishes the table for this plug-in, so that LoadString, LoadMenu, LoadBitmap and
// DialogBoxParam find its entries through State().instance.
WINUI_RESOURCES(kResources)

}  // namespace bellmor::plugin
