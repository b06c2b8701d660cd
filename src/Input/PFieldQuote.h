// PFieldQuote.h - writes a text so that the tokenizer reads it back whole.
//
// A text holding the delimiter or a double quote is put in double quotes, with each double
// quote doubled (CPTokenizer reads a doubled quote inside quotes as one). Any other text comes
// back as it is, so ordinary fields keep their plain form.
#pragma once
#include <string>

std::string QuoteField(const std::string& text, char delimiter);
