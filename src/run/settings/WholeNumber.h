#pragma once
// The one reading of a whole number on the command line, shared by every numeric option.
#include <string_view>

// A whole number written as an optional sign and decimal digits with nothing before or after
// them, in [low, high]. Writes it to `out` and returns true; returns false, leaving `out` as it
// was, when the text is not such a number or lies outside the range.
bool parse_whole(std::string_view text, long long low, long long high, long long& out);
