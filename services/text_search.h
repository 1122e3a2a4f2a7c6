#pragma once

#include <QtGlobal>

#include <cstddef>
#include <span>
#include <string_view>

// Substring search over large texts (a catalogue's lowered names, tens of megabytes): each call
// tests many positions at once by their first and last bytes, then compares the few that pass.
namespace TextSearch {

constexpr std::size_t npos = std::string_view::npos;

// The first position at or after from where needle starts in text, npos when none. An empty
// needle is found at from.
std::size_t find(std::string_view text, std::string_view needle, std::size_t from = 0);

// The parts of text that hold needle whole, in order: part i runs from starts[i] to starts[i + 1],
// and starts holds one more entry than there are parts. Written from out on, which has room for
// every part; gives the end of what was written. One pass over the text, which goes on at the
// next part's start after each part found: a needle that most parts hold costs about what one
// that few hold does.
qsizetype *partsHolding(std::string_view text, std::span<const qsizetype> starts, std::string_view needle,
                        qsizetype *out);

} // namespace TextSearch
