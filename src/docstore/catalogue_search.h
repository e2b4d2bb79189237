// The text search over every document of a catalogue, shared by the reader's search of all
// documents and `fvdoc grep`: the live entries in record order, each frame file read once,
// front to back, and every line that holds the text given as one small find.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/records.h"
#include "platform/dos_file.h"

namespace fv::docstore {

// A line that holds the text, by its place only: what it says is read again when it is
// shown, so a long list of finds costs these few bytes each.
struct CatalogueHit {
  int32_t frame = 0;
  int16_t record = 0;  // the document's catalogue record
  uint8_t row = 0;     // the line, 1..20
  uint8_t col = 0;     // where the text starts in it, 1..80
};
static_assert(sizeof(CatalogueHit) == 8);

// How an entry's frame file is reached: by default its directory and frame file name as they
// stand (FrameFilePath); the reader starts relative directories at the catalogue's folder.
using EntryPath = std::function<std::string(const CatalogueEntry&)>;

class CatalogueSearch {
 public:
  enum class Step {
    kHit,      // hit() is the next find
    kFault,    // a document could not be searched (fault_path(), fault_code()); go on
    kStopped,  // `stop` answered true; Next goes on from where it stood
    kEnd,      // every document has been searched
  };

  // `upper_text` as UpperCase makes it. The match rule is the reader's text search: lines
  // 1 to each frame's line count, the text found as it is stored (link markers included,
  // case ignored for a to z only), frames from 1 to the last of the file; the first place in
  // a line is its find. The catalogue must stay open while the search runs.
  CatalogueSearch(const platform::DosFileSystem& fs, Catalogue& catalogue,
                  std::string_view upper_text, EntryPath path = {});
  ~CatalogueSearch();
  CatalogueSearch(const CatalogueSearch&) = delete;
  CatalogueSearch& operator=(const CatalogueSearch&) = delete;

  // The next find. `stop` is asked between pieces of a frame file (a few dozen frames) and
  // between documents, never more often; the search keeps its place when it answers true.
  Step Next(const std::function<bool()>& stop = {});

  const CatalogueHit& hit() const { return hit_; }
  // The line of the last find as stored (its text, without the bytes after it); valid until
  // the next call of Next.
  std::string_view line() const;
  // The document of the last find or fault, as it stands in the catalogue.
  const CatalogueEntry& entry() const { return entry_; }
  const std::string& frame_path() const { return path_; }
  // For a fault: the DOS code (kNotFrameFile when the file is not a frame file).
  int fault_code() const { return fault_code_; }
  static constexpr int kNotFrameFile = -1;
  // The catalogue record being searched, for progress shown while it runs.
  int16_t record() const { return record_; }

 private:
  bool OpenNextDocument(Step* step);
  bool ReadChunk();
  bool FindInChunk();
  bool IsFind(size_t start);

  const platform::DosFileSystem& fs_;
  Catalogue& catalogue_;
  std::string text_;
  EntryPath entry_path_;
  int32_t records_ = 0;
  int16_t record_ = 0;  // the document being searched (0: none yet)
  CatalogueEntry entry_;
  std::string path_;
  FrameFile frames_;
  int32_t last_frame_ = 0;
  int32_t next_frame_ = 1;  // the first frame of the next piece to read
  // The piece read: frames chunk_first_ .. chunk_first_ + chunk_count_ - 1, and where in it
  // the scan goes on.
  platform::PageBuffer chunk_;
  int32_t chunk_first_ = 0;
  int32_t chunk_count_ = 0;
  size_t scan_at_ = 0;
  CatalogueHit hit_;
  int fault_code_ = 0;
  // The scan's probes: two places of the text, and for each the bit that folds its case
  // and the byte it must then be.
  size_t probe_a_ = 0, probe_b_ = 0;
  uint8_t fold_a_ = 0, want_a_ = 0, fold_b_ = 0, want_b_ = 0;
};

// The text of a find, read again: the document's description and the line of the frame as
// the reader shows it. Keeps the last document open, so a page of finds opens each once.
class CatalogueHitReader {
 public:
  CatalogueHitReader(const platform::DosFileSystem& fs, Catalogue& catalogue, EntryPath path = {});
  // False when the document or the frame is no longer there (the list shows the place only).
  bool Read(const CatalogueHit& hit, std::string* description, std::string* line);

 private:
  const platform::DosFileSystem& fs_;
  Catalogue& catalogue_;
  EntryPath entry_path_;
  int16_t record_ = 0;
  std::string description_;
  FrameFile frames_;
  bool open_ = false;
};

}  // namespace fv::docstore
