// The window's own texts: status messages, the toggle's captions and hints, the help texts and
// the maker's web address, which is a build setting.
#pragma once

#include <QString>
#include <QUrl>

namespace kelvaro {

inline constexpr char kProductName[] = "Kelvaro";

inline constexpr char kStatusLoadPicture[] = "Load picture!";
inline constexpr char kStatusNoPicture[] = "No picture!";
inline constexpr char kStatusRunRecognize[] = "Run recognize";
inline constexpr char kStatusPictureError[] = "Picture Error";
inline constexpr char kStatusNotRecognized[] = "Sorry! Recognized problem!";
inline constexpr char kStatusRecognized[] = "Picture recognized";

// The window's own texts beyond those above: a stopped run, a picture being read, a drop or a
// paste not taken, and the result box's commands. %1 is a file's name.
inline constexpr char kStatusStopped[] = "Recognition stopped";
inline constexpr char kStatusLoading[] = "Loading %1…";
inline constexpr char kPastedPictureName[] = "pasted picture";
// The picture's tooltip: its name, its size in pixels and, for a file, in bytes.
inline constexpr char kPictureTip[] = "%1\n%2 × %3 pixels";
inline constexpr char kPictureTipBytes[] = ", %1 bytes";
inline constexpr char kStatusBusyRecognizing[] =
    "Not opened — a recognition is running (Escape stops it)";
inline constexpr char kStatusBusyLoading[] = "Not opened — a picture is still loading";
inline constexpr char kStatusNotAPictureFile[] = "Not opened — %1 is not a picture file";
inline constexpr char kStatusContentSaved[] = "Content saved to %1";
inline constexpr char kStatusContentNotSaved[] = "Content not saved — %1";
inline constexpr char kCopyAsTextCaption[] = "Copy as &text";
inline constexpr char kSaveContentCaption[] = "&Save content…";

// The line above a recognized symbol's blocks in the result box.
inline constexpr char kResultLegend[] =
    "Attention! The blocks are divided among themselves <a type of the block> $$$ xxx $$$ ";

inline constexpr char kToggleToRussian[] = "RU";
inline constexpr char kToggleToEnglish[] = "EN";
inline constexpr char kHintToRussian[] = "Переключиться на русский";
inline constexpr char kHintToEnglish[] = "Go to English";

QString ProductVersion();
// "Kelvaro 1.0.0": the window's caption and the name used inside the help texts.
QString ProductTitle();

// The address exactly as configured: the link labels' caption, and the close of both help texts.
QString MakerWebAddress();
// What the browser is asked to open: the address, with http:// assumed when it has no scheme.
QUrl MakerWebUrl();

QString EnglishHelpText();
QString RussianHelpText();

}  // namespace kelvaro
