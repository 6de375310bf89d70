// The characters of the seven rows of a glyph sheet, top to bottom, as
// Latin-1 bytes. Every row starts with its reference glyph "A".
#pragma once

inline constexpr int kGlyphSheetRowCount = 7;

inline constexpr const char* kGlyphSheetRows[kGlyphSheetRowCount] = {
    "ABCDEFGHIJKLMN\xD1OPQRSTUVWXYZ\xC1\xC9\xCD\xD3\xDA",
    "Aabcdefghijklmn\xF1opqrstuvwxyz\xE1\xE9\xED\xF3\xFA",
    "A0123456789\xE4\xF6\xC4\xD6\xE0\xE2\xC0\xC2\xE8\xEA\xC8\xCA\xEE\xEF\xCE\xCF\xF4\xD4\xF9\xFB\xD9\xDB",
    "A,.;:=_'\"",
    "A\xA1!\xBF?(){}[]",
    "A@#$%&\\~|",
    "A+-*/<>\xAA\xBA",
};
