// PFieldQuote.h - writes texts so that the text reader and the tokenizer read them back whole.
//
// QuoteField: a text holding the delimiter or a double quote is put in double quotes, with each
// double quote doubled (CPTokenizer reads a doubled quote inside quotes as one). Any other text
// comes back as it is, so ordinary fields keep their plain form. Inside quotes, the comment
// markers "//", "/*" and "*/" are broken by closing the quotes before their second character
// and opening them again after it ("/" "/" becomes /"/"), which the tokenizer reads back as the
// same characters and the line reader never takes for a comment.
//
// FormatFields: one line of a text data file (no line end) that CPTextReader and CPTokenizer
// with quotes on give back as exactly these fields. Besides what QuoteField quotes, a field is
// quoted when it holds a comment marker, is a single blank (the line would lose it at its
// ends), or is the first and begins with "[" (the line could read as a section) or with a
// byte-order mark, UTF-8 (the file's first line would lose it) or UTF-16 (the file would read as
// UTF-16); so no saved file begins with a mark.
// What the reader can never give back is written as the reader would give it, so saving what
// was loaded is stable: line ends (CR or LF) and zero bytes are left out, and blanks around a
// field (other than a field of one space) are trimmed. An empty last field is written empty and
// read back as missing, which loaders take as empty. The delimiter must not be '/', '*' or '"'.
#pragma once
#include <string>
#include <vector>

std::string QuoteField(const std::string& text, char delimiter);
std::string FormatFields(const std::vector<std::string>& fields, char delimiter);
