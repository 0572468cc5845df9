#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kavo {

// Data files are Windows-1251 on disk and UTF-8 inside the program.
std::string decodeCp1251(std::string_view bytes);

// The same, into `out` (its old text replaced): a reader decoding line after line into one string
// reuses its storage instead of making a new string for every line.
void decodeCp1251Into(std::string_view bytes, std::string& out);

// Fails, with a message naming the character, for text that has no Windows-1251 form.
std::optional<std::string> encodeCp1251(std::string_view utf8, std::string* error);

// The same, appended to `out`; false, with `out` holding part of the text, when it has no form.
bool appendCp1251(std::string_view utf8, std::string& out, std::string* error);

} // namespace kavo
