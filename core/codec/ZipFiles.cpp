/*
 * Packs files from disk into a zip assembled in memory, then hands the finished bytes to
 * WriteFileAtomic. A mask is first expanded to a list, so both entry points meet in ZipFileList.
 * libzip produces the bytes when the archive is closed, so the buffer source is read back only
 * after zip_close and has to outlive it.
 */
#include "core/codec/ZipFiles.h"

#include <sys/stat.h>
#include <zip.h>

#include "core/base/FolderUtils.h"
#include "core/base/PathText.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

namespace rv {
namespace {

// The archive libzip built in its buffer source, as bytes.
std::string ReadZipSource(zip_source_t* source) {
  std::string bytes;
  if (zip_source_open(source) != 0) return bytes;
  char buffer[65536];
  for (;;) {
    const zip_int64_t n = zip_source_read(source, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  zip_source_close(source);
  return bytes;
}

// The buffer source and the error record, released on every way out.
struct TZipBuffer {
  zip_error_t error;
  zip_source_t* source = nullptr;
  TZipBuffer() {
    zip_error_init(&error);
    source = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The archive takes over one reference and drops it on zip_close or zip_discard; this second
    // one keeps the buffer readable until the destructor.
    if (source) zip_source_keep(source);
  }
  ~TZipBuffer() {
    if (source) zip_source_free(source);
    zip_error_fini(&error);
  }
  TZipBuffer(const TZipBuffer&) = delete;
  TZipBuffer& operator=(const TZipBuffer&) = delete;
};

}  // namespace

void ZipFileList(const std::vector<std::string>& files, const std::string& zipFileName, unsigned mode) {
  const auto failed = [&](const std::string& why) { return EStreamError(zipFileName + ": " + why); };
  TZipBuffer buffer;
  if (!buffer.source) throw failed(zip_error_strerror(&buffer.error));
  zip_t* archive = zip_open_from_source(buffer.source, ZIP_TRUNCATE, &buffer.error);
  if (!archive) throw failed(zip_error_strerror(&buffer.error));
  const auto fail = [&](const std::string& why) {
    // why already holds its own copy of zip_strerror's text, which belongs to the archive
    // discarded here.
    zip_discard(archive);
    throw failed(why);
  };
  for (const std::string& file : files) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) continue;
    zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
    if (!source) fail(file + ": " + zip_strerror(archive));
    // Entries carry bare names, so of a/x.txt and b/x.txt only the later one remains.
    const zip_int64_t index =
        zip_file_add(archive, Norv_ExtractFileName(file).c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
    if (index < 0) {
      // Only a successful add hands the source over to the archive.
      zip_source_free(source);
      fail(file + ": " + zip_strerror(archive));
    }
    zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), st.st_mtime, 0);
  }
  // File contents are read here, not when added, so a read error can surface this late; a failed
  // close still leaves the archive to discard.
  if (zip_close(archive) != 0) fail(zip_strerror(archive));
  std::string bytes = ReadZipSource(buffer.source);
  // libzip writes nothing for an empty archive: an empty zip is 22 bytes.
  if (bytes.empty()) bytes = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  WriteFileAtomic(zipFileName, bytes, mode);
}

void ZipFiles(const std::string& mask, const std::string& zipFileName, unsigned mode) {
  std::vector<std::string> files;
  Norv_FindFiles(mask, files, ffFullPaths);
  ZipFileList(files, zipFileName, mode);
}

}  // namespace rv
