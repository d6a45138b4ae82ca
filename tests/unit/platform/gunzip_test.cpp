// In-memory gunzip: members, bounds and damaged data.
#include "platform/gunzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// Compresses text into one complete gzip member in memory with zlib. The windowBits value 16 +
// MAX_WBITS asks deflate for the gzip wrapper instead of zlib's. The output is sized from
// deflateBound plus 32 spare bytes, so the single Z_FINISH call can end the stream, which the
// Z_STREAM_END check requires.
std::string gzipped(const std::string& text) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

TEST(Gunzip, ReadsOneOrSeveralMembers) {
  const std::string text(200000, 'x');
  EXPECT_EQ(platform::gunzip(gzipped(text), text.size()).value(), text);
  // Two members placed back to back must both be decoded and joined; the limit of 100 is well
  // above the 4 bytes of output.
  EXPECT_EQ(platform::gunzip(gzipped("a\n") + gzipped("b\n"), 100).value(), "a\nb\n");
  EXPECT_EQ(platform::gunzip(gzipped(""), 0).value(), "");
}

TEST(Gunzip, RefusesWhatIsNotWholeGzipOrTooLarge) {
  const std::string data = gzipped(std::string(100000, 'y'));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain text", "not gzip data"},
      {data.substr(0, data.size() / 2), "cut short"},
      {data.substr(0, 10) + std::string(data.size() - 10, '\x55'), "corrupt"},
      {data + "trailing junk", "corrupt"},
  };
  for (const auto& [input, why] : cases) {
    // The limit of 1 << 20 is far above the 100000 decoded bytes, so each refusal here comes from
    // the data and not from the size bound.
    auto result = platform::gunzip(input, 1 << 20);
    ASSERT_FALSE(result) << why;
    EXPECT_NE(result.error().message.find(why), std::string::npos) << result.error().message;
  }
  // A small file that expands past the limit is stopped at the limit.
  auto bomb = platform::gunzip(data, 99999);
  ASSERT_FALSE(bomb);
  // The data decodes to 100000 bytes, one more than the limit, and the message names the limit
  // itself.
  EXPECT_NE(bomb.error().message.find("more than 99999 bytes"), std::string::npos);
}

}  // namespace
