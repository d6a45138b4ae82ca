/*
 * Measures how wide a text shows in a cell. It decodes the text as UTF-8 one code point at a time,
 * counts a code point two when a binary search over the sorted wide blocks finds it, and counts
 * every other code point one. The result is the maximum over the newline-separated lines.
 */
#include "platform/xlsx/text_width.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/utf8.h"

namespace platform::xlsx {
namespace {

// The blocks of East Asian wide and fullwidth characters, in order.
constexpr std::pair<char32_t, char32_t> kWideBlocks[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

bool isWide(char32_t c) {
  // upper_bound returns the first block that starts after c, so only the block before it can hold
  // c; a c below the first block gets begin() and counts as narrow.
  auto block = std::upper_bound(std::begin(kWideBlocks), std::end(kWideBlocks), c,
                                [](char32_t value, const auto& range) { return value < range.first; });
  return block != std::begin(kWideBlocks) && c <= std::prev(block)->second;
}

}  // namespace

int textWidth(std::string_view text) {
  int widest = 0;
  int line = 0;
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    std::size_t length = decodeUtf8(text, at, c);
    // A byte that does not decode counts one and is skipped alone, so decoding starts again at the
    // next byte.
    if (length == 0) {
      ++line;
      ++at;
      continue;
    }
    at += length;
    if (c == '\n') {
      widest = std::max(widest, line);
      line = 0;
    } else {
      line += isWide(c) ? 2 : 1;
    }
  }
  // The last line has no newline after it, so it is compared here; empty text gives 0.
  return std::max(widest, line);
}

}  // namespace platform::xlsx
