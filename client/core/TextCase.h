#pragma once

#include <cstddef>
#include <string>

// Lower case of UTF-8 text: ASCII letters and the Latin-1 and Latin Extended-A capitals;
// every other byte sequence is kept as it is.
std::string LowerCaseText(const std::string& text);

// Whether the database can take the text into a column of maxCharacters characters: well-formed
// UTF-8 (no overlong forms, surrogates or values past U+10FFFF) of at most that many code points.
bool FitsTextColumn(const std::string& text, std::size_t maxCharacters);
