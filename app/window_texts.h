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
