#pragma once
// The fixed lines and edges of the page for each orientation (twips on the
// on-screen page; printing doubles them).
namespace kartavel::page {

inline constexpr double kLeftMargin = 540;
inline constexpr double kTopRow = 420;

inline constexpr double kPortraitRightEnd = 5580;
inline constexpr double kLandscapeRightEnd = 7380;
inline constexpr double kPortraitFooterY = 7080;
inline constexpr double kLandscapeFooterY = 5400;
inline constexpr double kFooterFieldGap = 15;
inline constexpr double kPortraitWorksheetNumberLeft = 3060;
inline constexpr double kLandscapeWorksheetNumberLeft = 4000;

inline constexpr double kPictureBoxWidth = 1905;
inline constexpr double kPictureBoxHeight = 1290;
inline constexpr double kPictureLeftEdge = 540;
inline constexpr double kPortraitPictureRightEdge = 3675;
inline constexpr double kLandscapePictureRightEdge = 5475;
// The header layout tells the picture's side by its left edge.
inline constexpr double kPictureRightThreshold = 3000;
inline constexpr double kWrapWidthWithPicture = 3000;
inline constexpr double kWrapWidthWithoutPicture = 5400;

inline constexpr double kTitleWidth = 3270;

inline constexpr double kPortraitMaxFrameWidth = 5040;
inline constexpr double kLandscapeMaxFrameWidth = 6840;
inline constexpr double kFrameLeft = 540;
// However long the header texts, this much of the page stays for the map
// above the footer line (and the gap of 45 under the map).
inline constexpr double kMinFrameHeight = 720;
inline constexpr double kFrameBottomGap = 45;

// The window and its panels.
inline constexpr double kPortraitWindowWidth = 9210;
inline constexpr double kLandscapeWindowWidth = 11020;
inline constexpr double kWindowHeight = 8295;
inline constexpr double kControlPanelWidth = 2910;
inline constexpr double kPortraitPageWidth = 6210;
inline constexpr double kLandscapePageWidth = 8010;
inline constexpr double kLandscapePageHeight = 6120;
inline constexpr double kLandscapeControlPanelHeight = 7920;
inline constexpr double kBottomFrameHeight = 1800;

} // namespace kartavel::page
