/*
 * Serves the colour palettes dialog and its spectroscope, colour chart and HSV pages. Menu
 * commands and the mono and gradient colour buttons all open it through showColorPalettes, which
 * keeps the choice in EditorState.PickedColor, puts back the opening colour on Cancel, and applies
 * the pick to the selection according to ColorTarget. The remaining routines are the arithmetic
 * the pages use: rounding integer scaling (MulDiv), HSL and HSV conversions both ways, checks and
 * formats for the spectroscope's decimal and hex entries, the three-colour strip and the hue
 * field, zoomed pixel lookup, chart cell geometry and labels, and the hue circle. THsvSliders
 * keeps its HSV and RGB slider positions in step; two flags stop the mutual updates from
 * recursing.
 */
#include "editor/models/ColorPalettes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "editor/commands/ColorFill.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/MainFrames.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "engine/dtpDocument.h"
#include "platform/ColorNames.h"
#include "platform/Rounding.h"
#include "editor/commands/unitLibSelection.h"
#include "editor/frame/ShapeKinds.h"
#include "engine/dtpEffectShape.h"
#include "engine/shapes/dtpExposedMetafile.h"

namespace {

// The 24 named patches of the Gretag Macbeth chart. Entry k-1 is the patch that MacbethPatchRect
// places for k, row by row, and MacbethLabel takes a name from here only on an exact colour match.
constexpr TChartColor kMacbeth[] = {
    {"dark skin", RGB(129, 96, 82)},
    {"light skin", RGB(205, 163, 144)},
    {"blue sky", RGB(112, 135, 169)},
    {"foliage", RGB(103, 121, 81)},
    {"blue flower", RGB(146, 142, 188)},
    {"bluish green", RGB(120, 198, 182)},
    {"orange", RGB(223, 141, 57)},
    {"purplish blue", RGB(91, 106, 178)},
    {"moderate red", RGB(203, 106, 114)},
    {"purple", RGB(107, 74, 122)},
    {"yellow green", RGB(173, 197, 78)},
    {"orange yellow", RGB(233, 175, 61)},
    {"blue", RGB(65, 75, 163)},
    {"green", RGB(88, 160, 87)},
    {"red", RGB(186, 70, 73)},
    {"yellow", RGB(240, 208, 47)},
    {"magenta", RGB(197, 103, 162)},
    {"cyan", RGB(0, 146, 178)},
    {"white", RGB(249, 248, 248)},
    {"neutral 8", RGB(211, 209, 210)},
    {"neutral 6.5", RGB(173, 172, 173)},
    {"neutral 5", RGB(136, 135, 135)},
    {"neutral 3.5", RGB(99, 99, 99)},
    {"black", RGB(65, 65, 65)},
};

// Ordered by hue, so that neighbouring cells of the grid look alike.
constexpr TChartColor kNamed[] = {
    {"Black", RGB(0, 0, 0)},
    {"Grey11", RGB(28, 28, 28)},
    {"Grey21", RGB(54, 54, 54)},
    {"Grey31", RGB(79, 79, 79)},
    {"DimGrey", RGB(105, 105, 105)},
    {"Grey41", RGB(105, 105, 105)},
    {"Grey51", RGB(130, 130, 130)},
    {"Grey61", RGB(156, 156, 156)},
    {"DarkGrey", RGB(169, 169, 169)},
    {"Grey71", RGB(181, 181, 181)},
    {"Grey", RGB(190, 190, 190)},
    {"Gray81", RGB(207, 207, 207)},
    {"LightGray", RGB(211, 211, 211)},
    {"Gainsboro", RGB(220, 220, 220)},
    {"Gray91", RGB(232, 232, 232)},
    {"WhiteSmoke", RGB(245, 245, 245)},
    {"White", RGB(255, 255, 255)},
    {"Snow4", RGB(139, 137, 137)},
    {"Snow3", RGB(205, 201, 201)},
    {"Snow", RGB(255, 250, 250)},
    {"Snow1", RGB(255, 250, 250)},
    {"Snow2", RGB(238, 233, 233)},
    {"RosyBrown", RGB(188, 143, 143)},
    {"RosyBrown1", RGB(255, 193, 193)},
    {"RosyBrown3", RGB(205, 155, 155)},
    {"RosyBrown2", RGB(238, 180, 180)},
    {"RosyBrown4", RGB(139, 105, 105)},
    {"LightCoral", RGB(240, 128, 128)},
    {"IndianRed", RGB(205, 92, 92)},
    {"IndianRed4", RGB(139, 58, 58)},
    {"IndianRed2", RGB(238, 99, 99)},
    {"IndianRed1", RGB(255, 106, 106)},
    {"IndianRed3", RGB(205, 85, 85)},
    {"Brown", RGB(165, 42, 42)},
    {"Brown4", RGB(139, 35, 35)},
    {"Brown1", RGB(255, 64, 64)},
    {"Brown3", RGB(205, 51, 51)},
    {"Brown2", RGB(238, 59, 59)},
    {"Firebrick", RGB(178, 34, 34)},
    {"Firebrick1", RGB(255, 48, 48)},
    {"Firebrick4", RGB(139, 26, 26)},
    {"Firebrick3", RGB(205, 38, 38)},
    {"Firebrick2", RGB(238, 44, 44)},
    {"Red4", RGB(139, 0, 0)},
    {"DarkRed", RGB(139, 0, 0)},
    {"Red3", RGB(205, 0, 0)},
    {"Red2", RGB(238, 0, 0)},
    {"Red", RGB(255, 0, 0)},
    {"Red1", RGB(255, 0, 0)},
    {"MistyRose3", RGB(205, 183, 181)},
    {"MistyRose", RGB(255, 228, 225)},
    {"MistyRose1", RGB(255, 228, 225)},
    {"Salmon", RGB(250, 128, 114)},
    {"MistyRose2", RGB(238, 213, 210)},
    {"MistyRose4", RGB(139, 125, 123)},
    {"Tomato3", RGB(205, 79, 57)},
    {"Tomato", RGB(255, 99, 71)},
    {"Tomato1", RGB(255, 99, 71)},
    {"Tomato2", RGB(238, 92, 66)},
    {"Tomato4", RGB(139, 54, 38)},
    {"Coral3", RGB(205, 91, 69)},
    {"Coral4", RGB(139, 62, 47)},
    {"Coral1", RGB(255, 114, 86)},
    {"Coral2", RGB(238, 106, 80)},
    {"Salmon2", RGB(238, 130, 98)},
    {"Salmon4", RGB(139, 76, 57)},
    {"Salmon3", RGB(205, 112, 84)},
    {"Salmon1", RGB(255, 140, 105)},
    {"DarkSalmon", RGB(233, 150, 122)},
    {"OrangeRed4", RGB(139, 37, 0)},
    {"Coral", RGB(255, 127, 80)},
    {"OrangeRed3", RGB(205, 55, 0)},
    {"OrangeRed2", RGB(238, 64, 0)},
    {"OrangeRed", RGB(255, 69, 0)},
    {"OrangeRed1", RGB(255, 69, 0)},
    {"LightSalmon2", RGB(238, 149, 114)},
    {"LightSalmon", RGB(255, 160, 122)},
    {"LightSalmon1", RGB(255, 160, 122)},
    {"LightSalmon4", RGB(139, 87, 66)},
    {"LightSalmon3", RGB(205, 129, 98)},
    {"Sienna3", RGB(205, 104, 57)},
    {"Sienna1", RGB(255, 130, 71)},
    {"Sienna2", RGB(238, 121, 66)},
    {"Sienna", RGB(160, 82, 45)},
    {"Sienna4", RGB(139, 71, 38)},
    {"Seashell", RGB(255, 245, 238)},
    {"Seashell1", RGB(255, 245, 238)},
    {"Chocolate3", RGB(205, 102, 29)},
    {"Chocolate1", RGB(255, 127, 36)},
    {"Chocolate2", RGB(238, 118, 33)},
    {"Chocolate", RGB(210, 105, 30)},
    {"SaddleBrown", RGB(139, 69, 19)},
    {"Chocolate4", RGB(139, 69, 19)},
    {"Seashell3", RGB(205, 197, 191)},
    {"Seashell2", RGB(238, 229, 222)},
    {"Seashell4", RGB(139, 134, 130)},
    {"SandyBrown", RGB(244, 164, 96)},
    {"PeachPuff2", RGB(238, 203, 173)},
    {"PeachPuff3", RGB(205, 175, 149)},
    {"PeachPuff", RGB(255, 218, 185)},
    {"PeachPuff1", RGB(255, 218, 185)},
    {"PeachPuff4", RGB(139, 119, 101)},
    {"Tan1", RGB(255, 165, 79)},
    {"Tan4", RGB(139, 90, 43)},
    {"Tan2", RGB(238, 154, 73)},
    {"Peru", RGB(205, 133, 63)},
    {"Tan3", RGB(205, 133, 63)},
    {"DarkOrange2", RGB(238, 118, 0)},
    {"DarkOrange4", RGB(139, 69, 0)},
    {"DarkOrange3", RGB(205, 102, 0)},
    {"DarkOrange1", RGB(255, 127, 0)},
    {"Linen", RGB(250, 240, 230)},
    {"Bisque3", RGB(205, 183, 158)},
    {"Bisque", RGB(255, 228, 196)},
    {"Bisque1", RGB(255, 228, 196)},
    {"Bisque2", RGB(238, 213, 183)},
    {"DarkOrange", RGB(255, 140, 0)},
    {"AntiqueWhite3", RGB(205, 192, 176)},
    {"AntiqueWhite1", RGB(255, 239, 219)},
    {"Burlywood4", RGB(139, 115, 85)},
    {"AntiqueWhite2", RGB(238, 223, 204)},
    {"Burlywood2", RGB(238, 197, 145)},
    {"Burlywood1", RGB(255, 211, 155)},
    {"Bisque4", RGB(139, 125, 107)},
    {"Burlywood3", RGB(205, 170, 125)},
    {"Burlywood", RGB(222, 184, 135)},
    {"AntiqueWhite", RGB(250, 235, 215)},
    {"Tan", RGB(210, 180, 140)},
    {"AntiqueWhite4", RGB(139, 131, 120)},
    {"NavajoWhite2", RGB(238, 207, 161)},
    {"NavajoWhite", RGB(255, 222, 173)},
    {"NavajoWhite1", RGB(255, 222, 173)},
    {"BlanchedAlmond", RGB(255, 235, 205)},
    {"NavajoWhite4", RGB(139, 121, 94)},
    {"NavajoWhite3", RGB(205, 179, 139)},
    {"PapayaWhip", RGB(255, 239, 213)},
    {"Moccasin", RGB(255, 228, 181)},
    {"Orange4", RGB(139, 90, 0)},
    {"Orange2", RGB(238, 154, 0)},
    {"Orange", RGB(255, 165, 0)},
    {"Orange1", RGB(255, 165, 0)},
    {"Wheat4", RGB(139, 126, 102)},
    {"Orange3", RGB(205, 133, 0)},
    {"OldLace", RGB(253, 245, 230)},
    {"Wheat", RGB(245, 222, 179)},
    {"Wheat1", RGB(255, 231, 186)},
    {"Wheat3", RGB(205, 186, 150)},
    {"Wheat2", RGB(238, 216, 174)},
    {"FloralWhite", RGB(255, 250, 240)},
    {"DarkGoldenrod1", RGB(255, 185, 15)},
    {"DarkGoldenrod3", RGB(205, 149, 12)},
    {"DarkGoldenrod2", RGB(238, 173, 14)},
    {"DarkGoldenrod", RGB(184, 134, 11)},
    {"Goldenrod", RGB(218, 165, 32)},
    {"Goldenrod1", RGB(255, 193, 37)},
    {"Goldenrod4", RGB(139, 105, 20)},
    {"Goldenrod2", RGB(238, 180, 34)},
    {"Goldenrod3", RGB(205, 155, 29)},
    {"Cornsilk", RGB(255, 248, 220)},
    {"Cornsilk1", RGB(255, 248, 220)},
    {"Cornsilk2", RGB(238, 232, 205)},
    {"Cornsilk3", RGB(205, 200, 177)},
    {"LightGoldenrod2", RGB(238, 220, 130)},
    {"LightGoldenrod1", RGB(255, 236, 139)},
    {"LightGoldenrod3", RGB(205, 190, 112)},
    {"Cornsilk4", RGB(139, 136, 120)},
    {"LightGoldenrod4", RGB(139, 129, 76)},
    {"Gold4", RGB(139, 117, 0)},
    {"LightGoldenrod", RGB(238, 221, 130)},
    {"Gold3", RGB(205, 173, 0)},
    {"Gold", RGB(255, 215, 0)},
    {"Gold1", RGB(255, 215, 0)},
    {"Gold2", RGB(238, 201, 0)},
    {"LemonChiffon2", RGB(238, 233, 191)},
    {"LemonChiffon3", RGB(205, 201, 165)},
    {"LemonChiffon", RGB(255, 250, 205)},
    {"LemonChiffon1", RGB(255, 250, 205)},
    {"PaleGoldenrod", RGB(238, 232, 170)},
    {"Khaki4", RGB(139, 134, 78)},
    {"Khaki1", RGB(255, 246, 143)},
    {"Khaki3", RGB(205, 198, 115)},
    {"Khaki2", RGB(238, 230, 133)},
    {"LemonChiffon4", RGB(139, 137, 112)},
    {"DarkKhaki", RGB(189, 183, 107)},
    {"Ivory4", RGB(139, 139, 131)},
    {"Ivory3", RGB(205, 205, 193)},
    {"Ivory2", RGB(238, 238, 224)},
    {"Ivory", RGB(255, 255, 240)},
    {"Ivory1", RGB(255, 255, 240)},
    {"Beige", RGB(245, 245, 220)},
    {"LightYellow4", RGB(139, 139, 122)},
    {"LightYellow3", RGB(205, 205, 180)},
    {"LightYellow2", RGB(238, 238, 209)},
    {"LightYellow", RGB(255, 255, 224)},
    {"LightYellow1", RGB(255, 255, 224)},
    {"LtGoldenrodYellow", RGB(250, 250, 210)},
    {"Yellow4", RGB(139, 139, 0)},
    {"Yellow3", RGB(205, 205, 0)},
    {"Yellow2", RGB(238, 238, 0)},
    {"Yellow", RGB(255, 255, 0)},
    {"Yellow1", RGB(255, 255, 0)},
    {"OliveDrab4", RGB(105, 139, 34)},
    {"OliveDrab", RGB(107, 142, 35)},
    {"OliveDrab1", RGB(192, 255, 62)},
    {"YellowGreen", RGB(154, 205, 50)},
    {"OliveDrab3", RGB(154, 205, 50)},
    {"OliveDrab2", RGB(179, 238, 58)},
    {"DarkOliveGreen", RGB(85, 107, 47)},
    {"DarkOliveGreen1", RGB(202, 255, 112)},
    {"DarkOliveGreen4", RGB(110, 139, 61)},
    {"DarkOliveGreen3", RGB(162, 205, 90)},
    {"DarkOliveGreen2", RGB(188, 238, 104)},
    {"GreenYellow", RGB(173, 255, 47)},
    {"Chartreuse3", RGB(102, 205, 0)},
    {"Chartreuse", RGB(127, 255, 0)},
    {"Chartreuse1", RGB(127, 255, 0)},
    {"Chartreuse4", RGB(69, 139, 0)},
    {"Chartreuse2", RGB(118, 238, 0)},
    {"LawnGreen", RGB(124, 252, 0)},
    {"Honeydew4", RGB(131, 139, 131)},
    {"Honeydew3", RGB(193, 205, 193)},
    {"Honeydew2", RGB(224, 238, 224)},
    {"Honeydew", RGB(240, 255, 240)},
    {"Honeydew1", RGB(240, 255, 240)},
    {"DarkSeaGreen", RGB(143, 188, 143)},
    {"DarkSeaGreen1", RGB(193, 255, 193)},
    {"DarkSeaGreen3", RGB(155, 205, 155)},
    {"DarkSeaGreen2", RGB(180, 238, 180)},
    {"DarkSeaGreen4", RGB(105, 139, 105)},
    {"PaleGreen", RGB(152, 251, 152)},
    {"PaleGreen3", RGB(124, 205, 124)},
    {"PaleGreen2", RGB(144, 238, 144)},
    {"LightGreen", RGB(144, 238, 144)},
    {"PaleGreen4", RGB(84, 139, 84)},
    {"PaleGreen1", RGB(154, 255, 154)},
    {"ForestGreen", RGB(34, 139, 34)},
    {"LimeGreen", RGB(50, 205, 50)},
    {"DarkGreen", RGB(0, 100, 0)},
    {"Green4", RGB(0, 139, 0)},
    {"Green3", RGB(0, 205, 0)},
    {"Green2", RGB(0, 238, 0)},
    {"Green", RGB(0, 255, 0)},
    {"Green1", RGB(0, 255, 0)},
    {"SeaGreen1", RGB(84, 255, 159)},
    {"SeaGreen2", RGB(78, 238, 148)},
    {"SeaGreen", RGB(46, 139, 87)},
    {"SeaGreen4", RGB(46, 139, 87)},
    {"SeaGreen3", RGB(67, 205, 128)},
    {"MediumSeaGreen", RGB(60, 179, 113)},
    {"SpringGreen2", RGB(0, 238, 118)},
    {"SpringGreen4", RGB(0, 139, 69)},
    {"SpringGreen3", RGB(0, 205, 102)},
    {"SpringGreen", RGB(0, 255, 127)},
    {"SpringGreen1", RGB(0, 255, 127)},
    {"MintCream", RGB(245, 255, 250)},
    {"MedSpringGreen", RGB(0, 250, 154)},
    {"MediumAquamarine", RGB(102, 205, 170)},
    {"Aquamarine3", RGB(102, 205, 170)},
    {"Aquamarine", RGB(127, 255, 212)},
    {"Aquamarine1", RGB(127, 255, 212)},
    {"Aquamarine2", RGB(118, 238, 198)},
    {"Aquamarine4", RGB(69, 139, 116)},
    {"Turquoise", RGB(64, 224, 208)},
    {"LightSeaGreen", RGB(32, 178, 170)},
    {"MediumTurquoise", RGB(72, 209, 204)},
    {"Azure4", RGB(131, 139, 139)},
    {"Azure3", RGB(193, 205, 205)},
    {"Azure2", RGB(224, 238, 238)},
    {"Azure", RGB(240, 255, 255)},
    {"Azure1", RGB(240, 255, 255)},
    {"LightCyan4", RGB(122, 139, 139)},
    {"LightCyan3", RGB(180, 205, 205)},
    {"LightCyan2", RGB(209, 238, 238)},
    {"LightCyan", RGB(224, 255, 255)},
    {"LightCyan1", RGB(224, 255, 255)},
    {"PaleTurquoise", RGB(175, 238, 238)},
    {"PaleTurquoise4", RGB(102, 139, 139)},
    {"PaleTurquoise1", RGB(187, 255, 255)},
    {"PaleTurquoise3", RGB(150, 205, 205)},
    {"PaleTurquoise2", RGB(174, 238, 238)},
    {"DarkSlateGray", RGB(47, 79, 79)},
    {"DarkSlateGray2", RGB(141, 238, 238)},
    {"DarkSlateGray1", RGB(151, 255, 255)},
    {"DarkSlateGray4", RGB(82, 139, 139)},
    {"DarkSlateGray3", RGB(121, 205, 205)},
    {"Cyan4", RGB(0, 139, 139)},
    {"DarkCyan", RGB(0, 139, 139)},
    {"Cyan3", RGB(0, 205, 205)},
    {"Cyan2", RGB(0, 238, 238)},
    {"Cyan", RGB(0, 255, 255)},
    {"Cyan1", RGB(0, 255, 255)},
    {"DarkTurquoise", RGB(0, 206, 209)},
    {"CadetBlue", RGB(95, 158, 160)},
    {"Turquoise4", RGB(0, 134, 139)},
    {"Turquoise3", RGB(0, 197, 205)},
    {"Turquoise2", RGB(0, 229, 238)},
    {"Turquoise1", RGB(0, 245, 255)},
    {"CadetBlue4", RGB(83, 134, 139)},
    {"CadetBlue2", RGB(142, 229, 238)},
    {"CadetBlue1", RGB(152, 245, 255)},
    {"CadetBlue3", RGB(122, 197, 205)},
    {"PowderBlue", RGB(176, 224, 230)},
    {"LightBlue4", RGB(104, 131, 139)},
    {"LightBlue", RGB(173, 216, 230)},
    {"DeepSkyBlue3", RGB(0, 154, 205)},
    {"LightBlue1", RGB(191, 239, 255)},
    {"LightBlue2", RGB(178, 223, 238)},
    {"DeepSkyBlue4", RGB(0, 104, 139)},
    {"DeepSkyBlue2", RGB(0, 178, 238)},
    {"DeepSkyBlue", RGB(0, 191, 255)},
    {"DeepSkyBlue1", RGB(0, 191, 255)},
    {"LightBlue3", RGB(154, 192, 205)},
    {"SkyBlue", RGB(135, 206, 235)},
    {"LightSkyBlue3", RGB(141, 182, 205)},
    {"LightSkyBlue2", RGB(164, 211, 238)},
    {"LightSkyBlue1", RGB(176, 226, 255)},
    {"LightSkyBlue4", RGB(96, 123, 139)},
    {"LightSkyBlue", RGB(135, 206, 250)},
    {"SkyBlue3", RGB(108, 166, 205)},
    {"SkyBlue1", RGB(135, 206, 255)},
    {"SkyBlue2", RGB(126, 192, 238)},
    {"SkyBlue4", RGB(74, 112, 139)},
    {"SteelBlue2", RGB(92, 172, 238)},
    {"SteelBlue3", RGB(79, 148, 205)},
    {"SteelBlue", RGB(70, 130, 180)},
    {"SteelBlue1", RGB(99, 184, 255)},
    {"SteelBlue4", RGB(54, 100, 139)},
    {"AliceBlue", RGB(240, 248, 255)},
    {"DodgerBlue3", RGB(24, 116, 205)},
    {"DodgerBlue", RGB(30, 144, 255)},
    {"DodgerBlue1", RGB(30, 144, 255)},
    {"DodgerBlue2", RGB(28, 134, 238)},
    {"DodgerBlue4", RGB(16, 78, 139)},
    {"SlateGrey", RGB(112, 128, 144)},
    {"LightSlateGray", RGB(119, 136, 153)},
    {"SlateGray3", RGB(159, 182, 205)},
    {"SlateGray1", RGB(198, 226, 255)},
    {"SlateGray2", RGB(185, 211, 238)},
    {"SlateGray4", RGB(108, 123, 139)},
    {"LightSteelBlue4", RGB(110, 123, 139)},
    {"LightSteelBlue3", RGB(162, 181, 205)},
    {"LightSteelBlue2", RGB(188, 210, 238)},
    {"LightSteelBlue", RGB(176, 196, 222)},
    {"LightSteelBlue1", RGB(202, 225, 255)},
    {"CornflowerBlue", RGB(100, 149, 237)},
    {"RoyalBlue3", RGB(58, 95, 205)},
    {"RoyalBlue2", RGB(67, 110, 238)},
    {"RoyalBlue1", RGB(72, 118, 255)},
    {"RoyalBlue", RGB(65, 105, 225)},
    {"RoyalBlue4", RGB(39, 64, 139)},
    {"GhostWhite", RGB(248, 248, 255)},
    {"Lavender", RGB(230, 230, 250)},
    {"MidnightBlue", RGB(25, 25, 112)},
    {"NavyBlue", RGB(0, 0, 128)},
    {"Blue4", RGB(0, 0, 139)},
    {"DarkBlue", RGB(0, 0, 139)},
    {"MediumBlue", RGB(0, 0, 205)},
    {"Blue3", RGB(0, 0, 205)},
    {"Blue2", RGB(0, 0, 238)},
    {"Blue", RGB(0, 0, 255)},
    {"Blue1", RGB(0, 0, 255)},
    {"SlateBlue", RGB(106, 90, 205)},
    {"SlateBlue1", RGB(131, 111, 255)},
    {"SlateBlue3", RGB(105, 89, 205)},
    {"LightSlateBlue", RGB(132, 112, 255)},
    {"SlateBlue2", RGB(122, 103, 238)},
    {"SlateBlue4", RGB(71, 60, 139)},
    {"DarkSlateBlue", RGB(72, 61, 139)},
    {"MediumSlateBlue", RGB(123, 104, 238)},
    {"MediumPurple4", RGB(93, 71, 139)},
    {"MediumPurple2", RGB(159, 121, 238)},
    {"MediumPurple", RGB(147, 112, 219)},
    {"MediumPurple3", RGB(137, 104, 205)},
    {"MediumPurple1", RGB(171, 130, 255)},
    {"Purple1", RGB(155, 48, 255)},
    {"BlueViolet", RGB(138, 43, 226)},
    {"Purple2", RGB(145, 44, 238)},
    {"Purple4", RGB(85, 26, 139)},
    {"Purple3", RGB(125, 38, 205)},
    {"Purple", RGB(160, 32, 240)},
    {"DarkOrchid4", RGB(104, 34, 139)},
    {"DarkOrchid2", RGB(178, 58, 238)},
    {"DarkOrchid", RGB(153, 50, 204)},
    {"DarkOrchid1", RGB(191, 62, 255)},
    {"DarkOrchid3", RGB(154, 50, 205)},
    {"DarkViolet", RGB(148, 0, 211)},
    {"MediumOrchid3", RGB(180, 82, 205)},
    {"MediumOrchid1", RGB(224, 102, 255)},
    {"MediumOrchid2", RGB(209, 95, 238)},
    {"MediumOrchid4", RGB(122, 55, 139)},
    {"MediumOrchid", RGB(186, 85, 211)},
    {"Thistle4", RGB(139, 123, 139)},
    {"Thistle", RGB(216, 191, 216)},
    {"Thistle3", RGB(205, 181, 205)},
    {"Thistle2", RGB(238, 210, 238)},
    {"Thistle1", RGB(255, 225, 255)},
    {"Plum4", RGB(139, 102, 139)},
    {"Plum1", RGB(255, 187, 255)},
    {"Plum3", RGB(205, 150, 205)},
    {"Plum2", RGB(238, 174, 238)},
    {"DarkGoldenrod4", RGB(139, 101, 139)},
    {"Plum", RGB(221, 160, 221)},
    {"Violet", RGB(238, 130, 238)},
    {"Magenta4", RGB(139, 0, 139)},
    {"DarkMagenta", RGB(139, 0, 139)},
    {"Magenta3", RGB(205, 0, 205)},
    {"Magenta2", RGB(238, 0, 238)},
    {"Magenta", RGB(255, 0, 255)},
    {"Magenta1", RGB(255, 0, 255)},
    {"Orchid4", RGB(139, 71, 137)},
    {"Orchid", RGB(218, 112, 214)},
    {"Orchid1", RGB(255, 131, 250)},
    {"Orchid3", RGB(205, 105, 201)},
    {"Orchid2", RGB(238, 122, 233)},
    {"VioletRed", RGB(208, 32, 144)},
    {"Maroon4", RGB(139, 28, 98)},
    {"MediumVioletRed", RGB(199, 21, 133)},
    {"Maroon3", RGB(205, 41, 144)},
    {"Maroon2", RGB(238, 48, 167)},
    {"Maroon1", RGB(255, 52, 179)},
    {"DeepPink4", RGB(139, 10, 80)},
    {"DeepPink2", RGB(238, 18, 137)},
    {"DeepPink3", RGB(205, 16, 118)},
    {"DeepPink", RGB(255, 20, 147)},
    {"DeepPink1", RGB(255, 20, 147)},
    {"HotPink", RGB(255, 105, 180)},
    {"HotPink4", RGB(139, 58, 98)},
    {"HotPink1", RGB(255, 110, 180)},
    {"HotPink2", RGB(238, 106, 167)},
    {"VioletRed4", RGB(139, 34, 82)},
    {"VioletRed1", RGB(255, 62, 150)},
    {"VioletRed2", RGB(238, 58, 140)},
    {"VioletRed3", RGB(205, 50, 120)},
    {"HotPink3", RGB(205, 96, 144)},
    {"LavenderBlush4", RGB(139, 131, 134)},
    {"Maroon", RGB(176, 48, 96)},
    {"LavenderBlush2", RGB(238, 224, 229)},
    {"LavenderBlush3", RGB(205, 193, 197)},
    {"LavenderBlush", RGB(255, 240, 245)},
    {"LavenderBlush1", RGB(255, 240, 245)},
    {"PaleVioletRed1", RGB(255, 130, 171)},
    {"PaleVioletRed", RGB(219, 112, 147)},
    {"PaleVioletRed3", RGB(205, 104, 137)},
    {"PaleVioletRed2", RGB(238, 121, 159)},
    {"PaleVioletRed4", RGB(139, 71, 93)},
    {"Pink4", RGB(139, 99, 108)},
    {"Pink2", RGB(238, 169, 184)},
    {"Pink1", RGB(255, 181, 197)},
    {"Pink3", RGB(205, 145, 158)},
    {"Pink", RGB(255, 192, 203)},
    {"LightPink", RGB(255, 182, 193)},
    {"LightPink2", RGB(238, 162, 173)},
    {"LightPink3", RGB(205, 140, 149)},
    {"LightPink4", RGB(139, 95, 101)},
    {"LightPink1", RGB(255, 174, 185)},
};

// The name MacbethLabel uses for a colour that no entry of kMacbeth holds exactly.
constexpr const char* kUnknownMacbeth = "Unknown Gretag Macbeth Color";
// Separates the hex, RGB, HSV and name parts of a chart label.
constexpr const char* kLabelGap = "     ";

// Formats with a fixed count of decimals through std::to_chars, which uses no locale. A NaN, which
// rgbToHsvSingle gives as the hue of a grey, prints as "NAN". Example: Fixed(0.5, 3) is "0.500".
std::string Fixed(double value, int decimals)
{
    if (std::isnan(value)) return "NAN";
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// Scales a 0..1 fraction to a byte. The clamp after rounding keeps values slightly outside 0..1 in
// range: 1.02 gives 255, and -0.1 gives 0.
uint8_t Channel(double value)
{
    return static_cast<uint8_t>(std::clamp(RoundToInt(255 * value), 0, 255));
}

// Reads the named frame value as an integer with red in bits 16-23, green in 8-15 and blue in 0-7,
// and repacks it with RGB. For example, 0xFF8000 gives RGB(255, 128, 0).
TColor ButtonColor(TEditorContext& ctx, std::string_view name)
{
    const uint rgb = ctx.Frames.Value(name).toUInt();
    return RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

// Each menu handler opens the dialog on its own page and keeps whatever ColorTarget and
// PickedColor the state already holds.
void mnuSpectroScopeClick(TEditorContext& ctx)
{
    showColorPalettes(ctx, kPageSpectroscope);
}
void mnuColorChartsClick(TEditorContext& ctx)
{
    showColorPalettes(ctx, kPageColorCharts);
}
void mnuHSVClick(TEditorContext& ctx)
{
    showColorPalettes(ctx, kPageHsv);
}

// The three palette commands, each placed as a shortcut and tied to the click handler above;
// ColorPalettesActionSpecs hands the table out.
constexpr TMainActionSpec kPaletteActions[] = {
    {cmd::mnuSpectroScope, "Spectroscope", "", TActionPlace::Shortcut, true, "", mnuSpectroScopeClick},
    {cmd::mnuColorCharts, "Color Charts", "", TActionPlace::Shortcut, true, "", mnuColorChartsClick},
    {cmd::mnuHSV, "HSV", "", TActionPlace::Shortcut, true, "", mnuHSVClick},
};

}  // namespace

TActionSpecs ColorPalettesActionSpecs()
{
    return kPaletteActions;
}

// ---- Commands ---------------------------------------------------------------------------------------------

namespace {

// Whether the mono colour changes how the shape looks: a text's letters, a clip art's brush and a picture's
// fill take it; any other shape keeps it in its colour fill, which shows only while that fill is on.
bool ShowsMonoColour(TdtpShape* shape)
{
    // Other shapes are judged by the effect in slot esGradient. A shape that is no
    // TdtpEffectShape, has no such effect, or has it disabled does not show the mono colour.
    if (IsExactlyOneOf(shape, kTextKinds) || IsExactlyOneOf(shape, kPictureKinds)) return true;
    if (dynamic_cast<TdtpExposedMetafile*>(shape) != nullptr) return true;
    auto* owner = dynamic_cast<TdtpEffectShape*>(shape);
    const TdtpEffect* fill = owner != nullptr ? owner->GetEffect(esGradient) : nullptr;
    return fill != nullptr && fill->Enabled();
}

}  // namespace

// Returns the refusal text handed to RunColorPalettes, or an empty string when the pick can be
// applied. With a mono target, an empty selection or one where no shape shows the mono colour
// gives kSelectToApplyColour.
std::string PaletteApplyRefusal(TEditorContext& ctx)
{
    // A gradient colour always shows: on the gradient's buttons, and on every selected shape, which the
    // gradient switches on.
    if (ctx.State.ColorTarget != kTargetMono) return {};
    for (TdtpShape* shape : SelectedShapes(ctx.FDocument))
        if (ShowsMonoColour(shape)) return {};
    return kSelectToApplyColour;
}

// Returns true only when the colour was applied to a non-empty selection for a mono or gradient
// target. With no selection the new colour still stays in PickedColor, so a caller can tell a pick
// from a Cancel by comparing PickedColor with what it was before.
bool showColorPalettes(TEditorContext& ctx, int page)
{
    TEditorState& state = ctx.State;
    const TColor opening = state.PickedColor;
    const std::optional<TColor> picked =
        ctx.Services.RunColorPalettes(page, opening, PaletteApplyRefusal(ctx));
    if (!picked) {
        // Cancel leaves PickedColor equal to the colour the dialog opened with, which
        // OpenColorPalettes relies on.
        state.PickedColor = opening;
        return false;
    }
    state.PickedColor = *picked;
    if (ctx.FDocument.SelectedCount() == 0) return false;
    // As if the user had chosen the colour on the target's button.
    const TUserAction group(ctx);
    switch (state.ColorTarget) {
        case kTargetMono:
            ApplyMonoColor(ctx, *picked);
            return true;
        case kTargetGradient1:
        case kTargetGradient2:
            ApplyGradientColor(ctx, state.ColorTarget, *picked);
            return true;
        // Any other target leaves the document as it was, although PickedColor already holds the
        // pick.
        default:
            return false;
    }
}

// Target and starting colour come from one colour button, and the dialog opens on the spectroscope
// page. For the two gradient targets it then marks a gradient preview as pending and enables
// btnGradientCancel, unless the dialog ended on the colour it started with.
void OpenColorPalettes(TEditorContext& ctx, int target, std::string_view colorButton)
{
    TEditorState& state = ctx.State;
    state.ColorTarget = target;
    state.PickedColor = ButtonColor(ctx, colorButton);
    const TColor opening = state.PickedColor;
    const bool applied = showColorPalettes(ctx, kPageSpectroscope);
    if (target != kTargetGradient1 && target != kTargetGradient2) return;
    // Without a selection the gradient's copies still show the colour chosen; after Cancel nothing changed.
    if (!applied && state.PickedColor != opening) ApplyGradientColor(ctx, target, state.PickedColor);
    // This return covers Cancel, and also a pick equal to the starting colour, since the two
    // cannot be told apart here.
    if (!applied && state.PickedColor == opening) return;
    state.PreviewPending = true;
    state.PreviewEffectSlot = esGradient;
    ctx.Frames.EnableCommand(ctl::btnGradientCancel, true);
}

// Does what OpenColorPalettes does for the mono target, without the preview steps.
void AdvToolBarSolidOptionClick(TEditorContext& ctx)
{
    ctx.State.ColorTarget = kTargetMono;
    ctx.State.PickedColor = ButtonColor(ctx, ctl::cpbMonocolor);
    showColorPalettes(ctx, kPageSpectroscope);
}

// ---- Arithmetic ----

int MulDiv(int a, int b, int c)
{
    // A zero divisor gives -1, as does a quotient that does not fit an int (checked below).
    if (c == 0) return -1;
    // The product is taken in 64 bits, so a * b cannot overflow before the division.
    const int64_t product = int64_t{a} * b;
    const int64_t divisor = c;
    int64_t quotient = product / divisor;
    const int64_t remainder = product % divisor;
    // Half away from zero: compare twice the remainder with the divisor, both taken positive.
    if (2 * std::abs(remainder) >= std::abs(divisor)) quotient += ((product < 0) != (divisor < 0)) ? -1 : 1;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min()) return -1;
    return static_cast<int>(quotient);
}

// ---- HSL ----

THsl rgbToHsl(TColor color)
{
    // ColorToRGB turns the TColor into plain RGB before the channels are read; each channel
    // becomes a 0..1 fraction.
    const TColor rgb = ColorToRGB(color);
    const double r = GetRValue(rgb) / 255.0, g = GetGValue(rgb) / 255.0, b = GetBValue(rgb) / 255.0;
    const double max = std::max(r, std::max(g, b));
    const double min = std::min(r, std::min(g, b));
    THsl hsl;
    // L is the mean of the largest and smallest channel. For a grey (max == min) the function
    // returns with H and S left as THsl sets them.
    hsl.L = (max + min) / 2;
    if (max == min) return hsl;
    const double delta = max - min;
    // Pure red: max 1 and min 0, so L is 0.5. That is not below 0.5, so S = 1 / (2 - 1 - 0) = 1.
    hsl.S = hsl.L < 0.5 ? delta / (max + min) : delta / (2 - max - min);
    // H is in turns (0..1). The largest channel picks the sector, each a sixth of a turn; pure
    // green gives (2 + 0) / 6 = 1/3.
    if (r == max)
        hsl.H = ((g - b) / delta) / 6;
    else if (g == max)
        hsl.H = (2 + (b - r) / delta) / 6;
    else
        hsl.H = (4 + (r - g) / delta) / 6;
    // A red maximum with blue above green gives a negative hue, which is wrapped into 0..1.
    if (hsl.H < 0) hsl.H += 1;
    return hsl;
}

// Gives one channel for hue h between the lower level m1 and the upper level m2. The value rises
// over the first sixth, holds at m2 up to half a turn, falls until two thirds, and is m1 after
// that. h is wrapped once into 0..1, so callers may pass h plus or minus 1/3.
int hueToChannel(double m1, double m2, double h)
{
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    double value = m1;
    if (6 * h < 1)
        value = m1 + (m2 - m1) * h * 6;
    else if (2 * h < 1)
        value = m2;
    else if (3 * h < 2)
        value = m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return Channel(value);
}

// Takes h, s and l in 0..1. The three channels read the hue a third of a turn apart. Example: h 0,
// s 1, l 0.5 give m2 1 and m1 0; red reads h 1/3 and gets m2 (255), green reads 0 on the rising
// ramp (0), and blue reads 2/3, which wraps and falls to m1 (0).
TColor hslToRgb(double h, double s, double l)
{
    // At zero saturation every channel is the lightness, and h is not used.
    if (s == 0) {
        const uint8_t grey = Channel(l);
        return RGB(grey, grey, grey);
    }
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    return RGB(static_cast<uint8_t>(hueToChannel(m1, m2, h + 1.0 / 3)),
               static_cast<uint8_t>(hueToChannel(m1, m2, h)),
               static_cast<uint8_t>(hueToChannel(m1, m2, h - 1.0 / 3)));
}

// ---- HSV ----

namespace {

// Shared by the double and float versions. V is the largest channel and S is (max - min) / max. H
// is in degrees 0..360, or a quiet NaN when S is 0, as for greys and black. Example (0, 1, 0): V
// 1, S 1, green is largest, so H = 0 * 60 / 1 + 120 = 120.
template <class T>
void HsvOf(T r, T g, T b, T& h, T& s, T& v)
{
    const T max = std::max(r, std::max(g, b));
    const T min = std::min(r, std::min(g, b));
    const T delta = max - min;
    v = max;
    s = max == 0 ? T(0) : delta / max;
    if (s == 0) {
        h = std::numeric_limits<T>::quiet_NaN();
        return;
    }
    if (r == max)
        h = (g - b) * 60 / delta;
    else if (g == max)
        h = (b - r) * 60 / delta + 120;
    else
        h = (r - g) * 60 / delta + 240;
    // Example (1, 0, 0.5): red is largest, (0 - 0.5) * 60 / 1 = -30, which becomes 330.
    if (h < 0) h += 360;
}

}  // namespace

THsv rgbToHsv(double r, double g, double b)
{
    THsv hsv;
    HsvOf(r, g, b, hsv.H, hsv.S, hsv.V);
    return hsv;
}

// The float variant that HsvText uses for chart labels; its channels are also 0..1 fractions.
THsvSingle rgbToHsvSingle(float r, float g, float b)
{
    THsvSingle hsv;
    HsvOf(r, g, b, hsv.H, hsv.S, hsv.V);
    return hsv;
}

// Takes h in degrees and s and v in 0..1. With s equal to 0 the hue must be NaN or EColorError is
// thrown, which is why HsvChange swaps in NaN. A hue of 360 is folded to 0.
TRgbD hsvToRgb(double h, double s, double v)
{
    if (s == 0) {
        if (!std::isnan(h)) throw EColorError("HSVtoRGB:  S = 0 and H has a value");
        return {v, v, v};
    }
    if (h == 360) h = 0;
    h /= 60;
    // The integer part of h / 60 picks the sector and f is the fraction within it. Example h 90, s
    // 1, v 1: sector 1, f 0.5, p 0, q 0.5, giving {0.5, 1, 0}.
    const int i = static_cast<int>(std::trunc(h));
    const double f = h - i;
    const double p = (1 - s) * v, q = (1 - s * f) * v, t = (1 - (1 - f) * s) * v;
    switch (i) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        case 5:
            return {v, p, q};
        default:
            // A hue outside 0..360 (NaN included) has no sector.
            return {0, 0, 0};
    }
}

// Takes h in degrees and s and v in 0..255, and fills the triple in blue, green, red order. 15300
// is 255 * 60, so one division scales both s and f. Example h 90, s 255, v 255: f 30, sector 1, p
// 0, q = 255 - 1950750 / 15300 = 128, giving red 128, green 255, blue 0.
TRgbTriple hsvToRgbTriple(int h, int s, int v)
{
    const auto triple = [](int r, int g, int b) {
        return TRgbTriple{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
    };
    if (s == 0) return triple(v, v, v);
    if (h == 360) h = 0;
    const int f = h % 60, i = h / 60;
    const int p = v - v * s / 255;
    const int q = v - v * s * f / 15300;
    const int t = v - v * s * (60 - f) / 15300;
    // A negative hue gives black; the sector values computed just above are then not used.
    if (h < 0) return triple(0, 0, 0);
    switch (i) {
        case 0:
            return triple(v, t, p);
        case 1:
            return triple(q, v, p);
        case 2:
            return triple(p, v, t);
        case 3:
            return triple(p, q, v);
        case 4:
            return triple(t, p, v);
        case 5:
            return triple(v, p, q);
        default:
            return triple(0, 0, 0);
    }
}

// ---- Spectroscope entries ----

int HexDigitValue(char digit)
{
    // Only upper-case digits are read. Any other character, lower case included, counts as 0, so
    // CheckHexEntry upper-cases its text first.
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return 0;
}

// Accumulates base-16 digits in an unsigned value: "1F" gives 31.
int HexValue(std::string_view text)
{
    uint32_t value = 0;
    for (char digit : text) value = value * 16 + static_cast<uint32_t>(HexDigitValue(digit));
    return static_cast<int>(value);
}

bool IsDecimalText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gives two upper-case hex digits of the low 8 bits: 171 gives "AB" and 256 gives "00".
std::string HexByte(int value)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

std::string TrimText(std::string_view text)
{
    // A blank is any byte up to and including the space, so tabs, CR and other control bytes are
    // trimmed as well.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// The message for a rejected spectroscope number entry, naming the range 0..max.
std::string NumberEntryError(int max)
{
    return "Invalid numeric entry.\r An integer between 0 and " + std::to_string(max) + " is required.";
}

// IsDecimalText accepts only '0'..'9', so a sign or a blank rejects the entry: "-1" and " 5" both
// give nothing.
std::optional<int> CheckNumberEntry(std::string_view text, int max)
{
    // Longer texts are out of range anyway, and must not overflow.
    if (text.empty() || text.size() > 9 || !IsDecimalText(text)) return std::nullopt;
    const int value = std::stoi(std::string(text));
    if (value > max) return std::nullopt;
    return value;
}

std::string LeaveNumberEntry(std::string_view text)
{
    // A blank entry becomes "0" when the field is left; any other text is returned as it stood,
    // blanks included.
    return TrimText(text).empty() ? std::string("0") : std::string(text);
}

// Normalises the entry: a leading '$' becomes '#', a '#' is added if none leads, and letters are
// upper-cased. The entry is accepted only below 8 characters, made of hex digits and '#'. A pair
// past the end becomes "00" and a lone last digit is read alone: "#ABC" gives "AB", "0C" and "00".
THexEntry CheckHexEntry(std::string_view entry)
{
    std::string text(entry);
    if (!text.empty() && text.front() == '$') text.front() = '#';
    // Examples: "ff8000" becomes "#FF8000", and "$12" becomes "#12".
    if (text.empty() || text.front() != '#') text.insert(text.begin(), '#');
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    THexEntry result;
    result.Text = text;
    constexpr std::string_view kAllowed = "0123456789ABCDEFabcdef#";
    result.Accepted = text.size() < 8 && std::all_of(text.begin(), text.end(), [&](char c) {
                          return kAllowed.find(c) != std::string_view::npos;
                      });
    if (!result.Accepted) return result;
    const auto pair = [&](size_t from) {
        return HexByte(from < text.size() ? HexValue(std::string_view(text).substr(from, 2)) : 0);
    };
    result.R = pair(1);
    result.G = pair(3);
    result.B = pair(5);
    return result;
}

// Holds each channel as two hex digits; Current reads them back, with any non-hex character
// counting as 0.
TSpectroscopeColor TSpectroscopeColor::Of(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return {HexByte(GetRValue(rgb)), HexByte(GetGValue(rgb)), HexByte(GetBValue(rgb))};
}

TColor TSpectroscopeColor::Current() const
{
    return RGB(static_cast<uint8_t>(HexValue(R)), static_cast<uint8_t>(HexValue(G)),
               static_cast<uint8_t>(HexValue(B)));
}

// Returns one colour per row. The first height / 2 rows go from top to middle and the next height
// / 2 rows from middle to bottom. With an odd height the last row keeps the bottom colour the list
// starts with. A negative height gives an empty list, and its bands cover no rows. Example height
// 7: rows 0-2, rows 3-5, and row 6 is bottom.
std::vector<TColor> GradFill3Colors(TColor top, TColor middle, TColor bottom, int height)
{
    std::vector<TColor> rows(static_cast<size_t>(std::max(height, 0)), ColorToRGB(bottom));
    const int half = height / 2;
    const auto fill = [&](TColor from, TColor to, int offset) {
        from = ColorToRGB(from);
        to = ColorToRGB(to);
        // Each half is split into 256 bands. With fewer than 256 rows many bands cover no row, and
        // each row takes the colour of the band whose range holds it.
        for (int i = 0; i < 256; ++i) {
            const auto mix = [&](uint8_t a, uint8_t b) {
                // Channel a + (b - a) * i / 255, rounded: band 0 is the from colour and band 255
                // the to colour.
                return static_cast<uint8_t>(a + MulDiv(i, b - a, 255));
            };
            const TColor band = RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                                    mix(GetBValue(from), GetBValue(to)));
            // Band i covers rows MulDiv(i, half, 256) up to the start of band i + 1. The last band
            // ends exactly at half, so the two halves neither overlap nor leave a gap.
            for (int row = MulDiv(i, half, 256); row < MulDiv(i + 1, half, 256); ++row)
                rows[static_cast<size_t>(offset + row)] = band;
        }
    };
    fill(top, middle, 0);
    fill(middle, bottom, half);
    return rows;
}

// Hue grows with x as a fraction of kHueFieldSize and lightness falls from 1 on row 0 to 0 on the
// last row, at full saturation, so the top row is white and the bottom row black.
TColor HueFieldPixel(int x, int y)
{
    const double last = kHueFieldSize - 1;
    return hslToRgb(x / (last + 1), 1, 1 - y / last);
}

// ---- Custom palette zoom ----

double ZoomOut(double zoom)
{
    // ZoomOut subtracts kZoomStep only while zoom is at least 0.5, and otherwise returns it
    // unchanged; ZoomIn has no upper limit.
    return zoom >= 0.5 ? zoom - kZoomStep : zoom;
}

double ZoomIn(double zoom)
{
    return zoom + kZoomStep;
}

// Maps a point of the zoomed view to a pixel of the natural-size picture by dividing by zoom. An
// empty picture gives (0, 0).
QPoint CustomPalettePixel(int x, int y, double zoom, QSize natural)
{
    // Rounding the scaled point may land one past the last pixel.
    const int px = RoundToInt(x / zoom), py = RoundToInt(y / zoom);
    return {std::clamp(px, 0, std::max(natural.width() - 1, 0)),
            std::clamp(py, 0, std::max(natural.height() - 1, 0))};
}

// ---- Colour charts ----

std::span<const TChartColor> MacbethColors()
{
    return kMacbeth;
}

std::span<const TChartColor> NamedColors()
{
    return kNamed;
}

// k counts patches from 1, row by row. The picture is taken as 275 by 185 units, with patches 40
// units square, 45 apart and 5 units from the edge, each scaled by integer division. Example k 1
// on 550 x 370 gives (10, 10, 80, 80).
QRect MacbethPatchRect(int k, QSize picture)
{
    const int w = picture.width(), h = picture.height();
    const int row = (k - 1) / kMacbethColumns, column = (k - 1) % kMacbethColumns;
    return {(9 * column + 1) * 5 * w / 275, (9 * row + 1) * 5 * h / 185, w * 40 / 275, h * 40 / 185};
}

// Integer division: pixels left over at the right and bottom edges belong to no cell.
QSize NamedCellSize(QSize picture)
{
    return {picture.width() / kNamedColumns, picture.height() / kNamedRows};
}

// k counts cells from 1, row by row, in kNamed order.
QRect NamedCellRect(int k, QSize picture)
{
    const QSize cell = NamedCellSize(picture);
    return {(k - 1) % kNamedColumns * cell.width(), (k - 1) / kNamedColumns * cell.height(), cell.width(),
            cell.height()};
}

// The inverse of NamedCellRect: a 1-based kNamed index, or 0 for a point left of or above the
// grid, past the last column, past the last entry, or for an empty cell size.
int NamedEntryAt(QPoint point, QSize cell)
{
    if (cell.width() <= 0 || cell.height() <= 0 || point.x() < 0 || point.y() < 0) return 0;
    const int column = point.x() / cell.width(), row = point.y() / cell.height();
    if (column >= kNamedColumns) return 0;
    const int index = row * kNamedColumns + column + 1;
    return index <= static_cast<int>(std::size(kNamed)) ? index : 0;
}

// H in degrees with one decimal (or NAN for a grey), then S and V with three decimals.
std::string HsvText(TColor color)
{
    const THsvSingle hsv =
        rgbToHsvSingle(GetRValue(color) / 255.0f, GetGValue(color) / 255.0f, GetBValue(color) / 255.0f);
    return "HSV(" + Fixed(hsv.H, 1) + ", " + Fixed(hsv.S, 3) + ", " + Fixed(hsv.V, 3) + ")";
}

// Joins the ColorToString text, "RGB(r, g, b)", HsvText and the name, with kLabelGap between each
// part.
std::string ChartLabel(TColor color, std::string_view name)
{
    return ColorToString(color) + kLabelGap + "RGB(" + std::to_string(GetRValue(color)) + ", " +
           std::to_string(GetGValue(color)) + ", " + std::to_string(GetBValue(color)) + ")" + kLabelGap +
           HsvText(color) + kLabelGap + std::string(name);
}

std::string MacbethLabel(TColor color)
{
    // A colour whose ColorValue is 0 gets no label.
    if (ColorValue(color) == 0) return {};
    const auto* patch = std::find_if(std::begin(kMacbeth), std::end(kMacbeth),
                                     [&](const TChartColor& entry) { return entry.Color == color; });
    return ChartLabel(color, patch != std::end(kMacbeth) ? patch->Name : kUnknownMacbeth);
}

std::string NamedLabel(TColor color, QPoint point, QSize cell)
{
    const int index = NamedEntryAt(point, cell);
    // A colour whose ColorValue is 0 is labelled only over entry 1, the Black cell; anywhere else
    // the label is empty.
    if (ColorValue(color) == 0 && index != 1) return {};
    // A point outside every cell (index 0) is labelled with an empty name.
    return ChartLabel(color, index > 0 ? kNamed[index - 1].Name : "");
}

// ---- HSV page ----

TCirclePick CirclePick(int x, int y, int r)
{
    // The centre is (r, r). dy is flipped so that up is positive, and angles run counter-clockwise
    // from the right.
    const int dx = x - r, dy = r - y;
    // Example: the top point (r, 0) gives atan2 90 degrees, which becomes 450 and then 90. A point
    // right of the centre gives 360, which hsvToRgb folds to 0.
    int hue = RoundToInt(std::atan2(dy, dx) * 180 / std::numbers::pi + 360);
    if (hue > 360) hue -= 360;
    if (hue < 0) hue += 360;
    const int distance = RoundToInt(std::sqrt(double(dx) * dx + double(dy) * dy));
    // Saturation grows with distance and is 255 at the rim and beyond. Example r 100, distance 50:
    // MulDiv(50, 255, 100) is 127 with remainder 50, which rounds up to 128.
    return {hue, distance < r ? MulDiv(distance, 255, r) : 255};
}

// Colours one pixel of the circle, or gives nothing outside the circle or for r up to 0. atan2(dx,
// dy) with y pointing down puts hue 360 to the right and 90 at the top, as CirclePick does.
std::optional<TRgbTriple> CirclePixel(int x, int y, int r, int value)
{
    const int dx = x - r, dy = y - r;
    if (r <= 0 || dx * dx + dy * dy > r * r) return std::nullopt;
    // Saturation is the distance from the centre scaled so the rim is 255.
    const int saturation = RoundToInt(std::sqrt(double(dx * dx + dy * dy)) * 255 / r);
    int hue = RoundToInt((std::atan2(dx, dy) / std::numbers::pi + 1) * 180) + 90;
    if (hue > 360) hue -= 360;
    return hsvToRgbTriple(hue, saturation, value);
}

// The angle is negated because screen y grows downward: hue 90 ends at (r, 0), the top of the
// circle.
QPoint HueLineEnd(int r, int hue)
{
    const double a = -hue * std::numbers::pi / 180;
    return {r + RoundToInt(r * std::cos(a)), r + RoundToInt(r * std::sin(a))};
}

// Clamps to 0..Max(slider). Sliders up to Value in enum order are the HSV side and run HsvChange;
// the rest run RgbChange.
void THsvSliders::SetPosition(TSlider slider, int position)
{
    FPositions[slider] = std::clamp(position, 0, Max(slider));
    if (slider <= Value)
        HsvChange();
    else
        RgbChange();
}

void THsvSliders::setHsvPageColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    // Each call runs RgbChange, which re-derives the HSV positions and calls OnPicked. Red is set
    // last, so the final pass sees all three new channels.
    SetPosition(Green, GetGValue(rgb));
    SetPosition(Blue, GetBValue(rgb));
    SetPosition(Red, GetRValue(rgb));
}

void THsvSliders::ApplyCirclePoint(int x, int y, int r)
{
    // Both positions first, then one HSV change: set one by one, a grey colour would turn the new hue into
    // a grey, whose hue the RGB change then resets to 0, so a first pick on the circle always gave red.
    const TCirclePick pick = CirclePick(x, y, r);
    // Positions are written directly so that neither SetPosition runs HsvChange on its own.
    FPositions[Hue] = std::clamp(pick.Hue, 0, Max(Hue));
    FPositions[Saturation] = std::clamp(pick.Saturation, 0, Max(Saturation));
    HsvChange();
}

// FHsvUpdating keeps the nested calls from coming back here. Each RGB position set below runs
// RgbChange, which rewrites the HSV positions from the RGB values so far. After the last one the
// HSV sliders hold the values the rounded RGB colour gives, so a grey resets the hue to 0.
void THsvSliders::HsvChange()
{
    if (FHsvUpdating) return;
    FHsvUpdating = true;
    double h = FPositions[Hue];
    const double s = FPositions[Saturation] / 255.0, v = FPositions[Value] / 255.0;
    // hsvToRgb throws when S is 0 and H has a value, so a grey is passed a NaN hue.
    if (s == 0) h = std::numeric_limits<double>::quiet_NaN();
    const TRgbD rgb = hsvToRgb(h, s, v);
    SetPosition(Red, RoundToInt(255 * rgb.R));
    SetPosition(Green, RoundToInt(255 * rgb.G));
    SetPosition(Blue, RoundToInt(255 * rgb.B));
    RedrawPending = true;
    FHsvUpdating = false;
}

// Derives HSV from the RGB positions; a grey's NaN hue becomes 0 on the slider.
void THsvSliders::RgbChange()
{
    if (!FRgbUpdating) {
        FRgbUpdating = true;
        const THsv hsv =
            rgbToHsv(FPositions[Red] / 255.0, FPositions[Green] / 255.0, FPositions[Blue] / 255.0);
        const double h = std::isnan(hsv.H) ? 0 : hsv.H;
        SetPosition(Hue, RoundToInt(h));
        SetPosition(Saturation, RoundToInt(255 * hsv.S));
        SetPosition(Value, RoundToInt(255 * hsv.V));
        RedrawPending = true;
        FRgbUpdating = false;
    }
    // This call is outside the guard, so OnPicked fires on every call, including each of the three
    // nested calls from HsvChange.
    if (OnPicked) OnPicked(Color());
}

// The colour comes from the RGB positions only.
TColor THsvSliders::Color() const
{
    return RGB(static_cast<uint8_t>(FPositions[Red]), static_cast<uint8_t>(FPositions[Green]),
               static_cast<uint8_t>(FPositions[Blue]));
}

// With unitRange the hue shows degrees with one decimal and the other sliders show position / 255
// with three decimals; otherwise each shows its raw 0..Max integers.
TSliderTexts SliderTexts(const THsvSliders& sliders, THsvSliders::TSlider slider, bool unitRange)
{
    const bool hue = slider == THsvSliders::Hue;
    const int position = sliders.Position(slider);
    TSliderTexts texts;
    if (unitRange) {
        texts.Min = hue ? "0.0" : "0.000";
        texts.Max = hue ? "360.0" : "1.000";
        // Example: position 128 shows as "0.502".
        texts.Value = hue ? Fixed(position, 1) : Fixed(position / 255.0, 3);
    } else {
        texts.Min = "0";
        texts.Max = std::to_string(THsvSliders::Max(slider));
        texts.Value = std::to_string(position);
    }
    // When saturation is 0 the hue shows "Undefined" in either range.
    if (hue && sliders.Position(THsvSliders::Saturation) == 0) texts.Value = "Undefined";
    return texts;
}
