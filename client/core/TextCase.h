#pragma once

#include <string>

// Lower case of UTF-8 text: ASCII letters and the Latin-1 and Latin Extended-A capitals;
// every other byte sequence is kept as it is.
std::string LowerCaseText(const std::string& text);
