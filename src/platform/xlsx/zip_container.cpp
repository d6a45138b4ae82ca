/*
 * Reads a zip archive wholly into memory through libzip and writes new archives into memory.
 * openFile reads the file, opens it from that buffer and checks the declared sizes against the
 * limits before anything is expanded; read then decompresses one entry with size and CRC checks.
 * write builds a fresh archive in which each entry is either new content or a raw copy of a source
 * entry by index, so it draws on this container's open archive.
 */
#include "platform/xlsx/zip_container.h"

#include <zip.h>

#include <algorithm>

#include "platform/contained_file.h"

namespace platform::xlsx {
namespace {

std::string sourceErrorText(zip_source_t* source) { return zip_error_strerror(zip_source_error(source)); }

// Checks what the central directory declares, before anything is expanded:
// libzip never expands an entry beyond its declared size, so these bound every read.
Result<void> checkExpansion(zip_t* archive, const std::string& path) {
  std::uint64_t total = 0;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        !(stat.valid & ZIP_STAT_COMP_SIZE)) {
      return fail(path + ": damaged zip archive (" + zip_strerror(archive) + ")");
    }
    const std::string name = (stat.valid & ZIP_STAT_NAME) && stat.name ? stat.name : "entry " + std::to_string(i);
    // A 10 MiB entry compressed to 50 KiB gives 10485760 / 100 = 104857 > 51200 and is refused;
    // dividing the size avoids multiplying the compressed one.
    if (stat.size > kRatioExemptSize && stat.size / kMaxExpansionRatio > stat.comp_size) {
      return refuse(path + ": " + name + " would expand from " + std::to_string(stat.comp_size) + " to " +
                    std::to_string(stat.size) + " bytes, more than " + std::to_string(kMaxExpansionRatio) +
                    " times (a zip bomb?)");
    }
    // Each entry adds at most kMaxExpandedTotal + 1 to a total that is at most kMaxExpandedTotal,
    // so the sum cannot wrap however large the declared sizes.
    total += std::min<std::uint64_t>(stat.size, kMaxExpandedTotal + 1);
    if (total > kMaxExpandedTotal) {
      return refuse(path + ": its entries would expand to more than " + std::to_string(kMaxExpandedTotal) +
                    " bytes (a zip bomb?)");
    }
  }
  return {};
}

}  // namespace

struct ZipContainer::Impl {
  // The buffer source reads these bytes without copying them, so they must not be moved or resized
  // while archive is open.
  std::string bytes;  // the archive file; libzip reads from it in place
  zip_t* archive = nullptr;
  ~Impl() {
    if (archive) {
      zip_discard(archive);
    }
  }
};

ZipContainer::ZipContainer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
ZipContainer::ZipContainer(ZipContainer&&) noexcept = default;
ZipContainer& ZipContainer::operator=(ZipContainer&&) noexcept = default;
ZipContainer::~ZipContainer() = default;

ZipContainer ZipContainer::empty() { return ZipContainer(std::make_unique<Impl>()); }

Result<ZipContainer> ZipContainer::openFile(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  auto bytes = readRegularFile(path, kMaxArchiveSize);
  if (!bytes) {
    return tl::unexpected(bytes.error());
  }
  impl->bytes = std::move(*bytes);
  // libzip is never given an empty buffer; an empty file gets its own message.
  if (impl->bytes.empty()) {
    return fail(path + ": empty file, not a zip archive");
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &error);
  if (!source) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return fail(path + ": " + text);
  }
  impl->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!impl->archive) {
    int code = zip_error_code_zip(&error);
    std::string text = code == ZIP_ER_NOZIP ? "not a zip archive"
                                            : "damaged zip archive (" + std::string(zip_error_strerror(&error)) + ")";
    zip_error_fini(&error);
    // zip_open_from_source failed, so the source is still ours to free; on success the archive
    // owns it and zip_discard releases it.
    zip_source_free(source);
    return fail(path + ": " + text);
  }
  zip_error_fini(&error);
  if (auto checked = checkExpansion(impl->archive, path); !checked) {
    return tl::unexpected(checked.error());
  }
  // ZIP_FL_ENC_RAW keeps the name bytes as stored, and an entry without a name becomes an empty
  // string so positions in m_names match entry indexes.
  ZipContainer container(std::move(impl));
  zip_int64_t count = zip_get_num_entries(container.m_impl->archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(container.m_impl->archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    container.m_names.push_back(name ? name : "");
  }
  return container;
}

std::int64_t ZipContainer::indexOf(const std::string& name) const {
  // An empty container has no archive, so every name is absent.
  if (!m_impl->archive) {
    return -1;
  }
  return zip_name_locate(m_impl->archive, name.c_str(), ZIP_FL_ENC_RAW);
}

Result<std::string> ZipContainer::read(const std::string& name) const {
  std::int64_t index = indexOf(name);
  if (index < 0) {
    return fail(name + " is missing");
  }
  zip_stat_t stat;
  if (zip_stat_index(m_impl->archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      !(stat.valid & ZIP_STAT_SIZE)) {
    return fail(name + ": " + zip_strerror(m_impl->archive));
  }
  // The declared size is checked before any allocation; the content string below is sized to it.
  if (stat.size > kMaxPartSize) {
    return refuse(name + ": entry too large (" + std::to_string(stat.size) + " bytes uncompressed)");
  }
  zip_file_t* file = zip_fopen_index(m_impl->archive, static_cast<zip_uint64_t>(index), 0);
  if (!file) {
    return fail(name + ": " + zip_strerror(m_impl->archive));
  }
  std::string content(stat.size, '\0');
  // A zero-length entry skips reading, so it still reaches the CRC read below.
  zip_int64_t got = content.empty() ? 0 : zip_fread(file, content.data(), content.size());
  std::string problem;
  if (got < 0) {
    problem = zip_error_strerror(zip_file_get_error(file));
  } else if (static_cast<zip_uint64_t>(got) != stat.size) {
    problem = "truncated entry";
  } else {
    // One more read makes libzip check the CRC at the end of the data.
    char extra;
    // At the end of the data this read returns 0; a CRC mismatch makes it fail instead.
    if (zip_fread(file, &extra, 1) != 0) {
      problem = zip_error_strerror(zip_file_get_error(file));
    }
  }
  zip_fclose(file);
  if (!problem.empty()) {
    return fail(name + ": " + problem);
  }
  return content;
}

Result<std::string> ZipContainer::write(const std::vector<ZipEntryToWrite>& entries) const {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!target) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return fail(text);
  }
  // zip_close would otherwise free target; keeping it adds a reference, which is why each later
  // path frees target itself.
  zip_source_keep(target);  // we read the result out of it after zip_close
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (!archive) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    zip_source_free(target);
    zip_source_free(target);
    return fail(text);
  }
  zip_error_fini(&error);
  auto abandon = [&](std::string text) -> Result<std::string> {
    zip_discard(archive);
    zip_source_free(target);
    return fail(std::move(text));
  };
  for (const ZipEntryToWrite& entry : entries) {
    zip_source_t* data = nullptr;
    if (entry.content) {
      // The buffer is not copied, so each content string must stay alive until zip_close below
      // writes it.
      data = zip_source_buffer(archive, entry.content->data(), entry.content->size(), 0);
    } else if (m_impl->archive && entry.sourceIndex >= 0) {
      // start 0 and length -1 copy the compressed data as it is, never re-encoded.
      data = zip_source_zip(archive, m_impl->archive, static_cast<zip_uint64_t>(entry.sourceIndex), 0, 0, -1);
    }
    // An entry with no content and no usable source index, or one copied from an empty container,
    // yields no data and fails the whole write.
    if (!data) {
      return abandon(entry.name + ": " + zip_strerror(archive));
    }
    zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add did not take the source on failure, so it is freed here.
      zip_source_free(data);
      return abandon(entry.name + ": " + zip_strerror(archive));
    }
    // The fastest deflate level: sheet XML still shrinks about tenfold, at a third of the time.
    if (entry.content && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) != 0) {
      return abandon(entry.name + ": " + zip_strerror(archive));
    }
  }
  if (zip_close(archive) != 0) {
    // A failed zip_close leaves the archive open, so abandon still discards it.
    return abandon(zip_strerror(archive));
  }

  std::string bytes;
  zip_stat_t stat;
  // The finished archive lives in target's buffer; opening it as a source reads it back from the
  // start.
  if (zip_source_open(target) != 0) {
    std::string text = sourceErrorText(target);
    zip_source_free(target);
    return fail(text);
  }
  if (zip_source_stat(target, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
    bytes.reserve(stat.size);
  }
  char buffer[1 << 16];
  zip_int64_t got;
  while ((got = zip_source_read(target, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<size_t>(got));
  }
  // A read of 0 ends the loop at the end of the data; a negative one is an error.
  std::string problem = got < 0 ? sourceErrorText(target) : "";
  zip_source_close(target);
  zip_source_free(target);
  if (!problem.empty()) {
    return fail(problem);
  }
  return bytes;
}

}  // namespace platform::xlsx
