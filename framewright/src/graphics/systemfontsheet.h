// The built-in font's glyph sheet: a PNG picture compiled into the program
// (rendered at build time by tools/makefontsheet). The application registers
// the bytes as a resource under kSystemFontSheetResource; the theme loads the
// image kSystemFontSheetImage as its default font.
#pragma once

inline constexpr const char* kSystemFontSheetResource = "Framewright::SystemFont.png";
inline constexpr const char* kSystemFontSheetImage = "Framewright::SystemFont";

// The PNG bytes; they live as long as the program.
const unsigned char* getSystemFontSheetData();
int getSystemFontSheetSize();
