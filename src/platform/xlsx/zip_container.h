#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform::xlsx {

// Limits that keep a crafted archive (a zip bomb) from exhausting memory: parsed
// XML takes up to twenty times its text, so the expanded sizes stay well below
// what a machine holds, and far above what a workbook of this kit reaches.
// The largest archive file read into memory.
inline constexpr std::uint64_t kMaxArchiveSize = 256ull << 20;
// The largest uncompressed part the layer reads.
inline constexpr std::uint64_t kMaxPartSize = 64ull << 20;
// The most that all entries of an archive may expand to together.
inline constexpr std::uint64_t kMaxExpandedTotal = 128ull << 20;
// The most an entry larger than kRatioExemptSize may expand over its compressed size.
inline constexpr std::uint64_t kMaxExpansionRatio = 100;
// Below this uncompressed size an entry's ratio is not checked: small parts cannot do harm.
inline constexpr std::uint64_t kRatioExemptSize = 1ull << 20;

// One entry of an archive to write: either new content, or an entry of the source
// archive copied with its compressed bytes untouched.
struct ZipEntryToWrite {
  std::string name;
  const std::string* content = nullptr;  // new content; null: copy sourceIndex raw
  std::int64_t sourceIndex = -1;
};

// A zip archive read wholly into memory, from which entries are read and copied.
class ZipContainer {
public:
  // Opens an archive file; the error says why it is not a readable zip archive.
  // A file that is not regular, or larger than kMaxArchiveSize, or whose entries
  // exceed kMaxExpandedTotal or kMaxExpansionRatio, is refused (Error::refused).
  [[nodiscard]] static Result<ZipContainer> openFile(const std::string& path);
  // Returns an archive with no entries, for a new workbook.
  static ZipContainer empty();

  ZipContainer(ZipContainer&&) noexcept;
  ZipContainer& operator=(ZipContainer&&) noexcept;
  ~ZipContainer();

  // Returns the entry names in archive order (directories included).
  const std::vector<std::string>& entryNames() const { return m_names; }
  // Returns an entry's index, or -1 when there is none of that name.
  std::int64_t indexOf(const std::string& name) const;
  // Reads an entry uncompressed; an error when it is absent, damaged or larger than kMaxPartSize.
  [[nodiscard]] Result<std::string> read(const std::string& name) const;
  // Builds a new archive in memory from entries, copying source entries without
  // re-encoding them.
  [[nodiscard]] Result<std::string> write(const std::vector<ZipEntryToWrite>& entries) const;

private:
  struct Impl;
  explicit ZipContainer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
  std::vector<std::string> m_names;
};

}  // namespace platform::xlsx
