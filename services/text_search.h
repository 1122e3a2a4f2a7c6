#pragma once

#include <cstddef>
#include <string_view>

// Substring search over large texts (a catalogue's lowered names, tens of megabytes): each call
// tests many positions at once by their first and last bytes, then compares the few that pass.
namespace TextSearch {

constexpr std::size_t npos = std::string_view::npos;

// The first position at or after from where needle starts in text, npos when none. An empty
// needle is found at from.
std::size_t find(std::string_view text, std::string_view needle, std::size_t from = 0);

} // namespace TextSearch
