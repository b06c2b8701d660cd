// PFields.h - the fields of one line of the interface's text files (".int", ".fnt", the font
// list), read the way every one of them reads its fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The first count fields of line split at delimiter (quotes as the tokenizer takes them);
// fields the line does not have are empty.
std::vector<std::string> SplitFields(const std::string& line, const char* delimiter, bool quotes, size_t count);
// The number at the start of the text as the C library reads it; 0 when there is none.
float   FieldFloat(const std::string& text);
int32_t FieldInt(const std::string& text);
