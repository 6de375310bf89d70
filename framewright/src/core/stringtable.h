// String-table readers: key and text files and XML spreadsheets. Keys are
// upper-cased; a later entry replaces an earlier one of the same key.
#pragma once

#include "qel2/hash.h"
#include "qel2/str.h"

// Key and text lines: "KEY text", "#" comments ("\#" is a "#"), "." lines
// continuing the previous entry, the escapes \n \r \t and \\ in texts. A
// "." line with no entry before it is an error naming the file (fileName)
// and the line.
void loadStringTableText(const char* text, Qel::Hash<Qel::String, Qel::String>& table, const char* fileName = "");

// An XML spreadsheet: the texts of Row/Cell/Data elements alternate key and
// text through the whole document. A document that is not well-formed is an
// error naming the file, the line and the fault, and adds nothing.
void loadStringTableXml(const char* text, Qel::Hash<Qel::String, Qel::String>& table, const char* fileName = "");
