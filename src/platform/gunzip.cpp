#include "platform/gunzip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace platform {

namespace {

// Owns an inflate stream; ends it on every way out.
class InflateStream {
public:
  InflateStream() = default;
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  ~InflateStream() {
    if (m_open) {
      inflateEnd(&m_stream);
    }
  }

  // Starts reading gzip data: a gzip header expected (16), the largest window.
  bool open() {
    m_open = inflateInit2(&m_stream, 16 + MAX_WBITS) == Z_OK;
    return m_open;
  }

  z_stream& stream() { return m_stream; }

private:
  z_stream m_stream{};
  bool m_open = false;
};

}  // namespace

Result<std::string> gunzip(std::string_view data, std::size_t limit) {
  constexpr std::size_t kChunk = 64 * 1024;
  if (data.size() < 2 || static_cast<unsigned char>(data[0]) != 0x1f || static_cast<unsigned char>(data[1]) != 0x8b) {
    return fail("not gzip data");
  }
  InflateStream inflater;
  if (!inflater.open()) {
    return fail("cannot start decompressing");
  }
  z_stream& stream = inflater.stream();
  std::string out;
  std::array<unsigned char, kChunk> buffer{};
  std::size_t offset = 0;
  while (true) {
    if (stream.avail_in == 0) {
      // zlib counts input in unsigned int; feed it piece by piece.
      const std::size_t piece = std::min<std::size_t>(data.size() - offset, std::numeric_limits<unsigned int>::max());
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + offset));
      stream.avail_in = static_cast<unsigned int>(piece);
      offset += piece;
    }
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<unsigned int>(buffer.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = buffer.size() - stream.avail_out;
    if (out.size() + produced > limit) {
      return fail("gzip data expands to more than " + std::to_string(limit) + " bytes");
    }
    out.append(reinterpret_cast<const char*>(buffer.data()), produced);
    if (status == Z_STREAM_END) {
      // gzip allows members one after another; what follows the last one must be nothing.
      if (stream.avail_in == 0 && offset == data.size()) {
        return out;
      }
      if (inflateReset(&stream) != Z_OK) {
        return fail("corrupt gzip data");
      }
      continue;
    }
    if (status == Z_BUF_ERROR && stream.avail_in == 0 && offset == data.size()) {
      return fail("gzip data cut short");
    }
    if (status != Z_OK && status != Z_BUF_ERROR) {
      return fail(std::string("corrupt gzip data") + (stream.msg != nullptr ? std::string(": ") + stream.msg : ""));
    }
  }
}

}  // namespace platform
