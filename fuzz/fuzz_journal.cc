// The editing session's journal on any bytes: one that decodes encodes to one that decodes to
// the same; and carried out on a small document, as the next program to open it does, it
// never crashes, hangs or makes the files grow without bound, and the document still opens
// as a frame file. An input that does not begin as a journal is taken for a journal's body
// and given the head of one (the checksum would otherwise turn almost every input away).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/journal.h"
#include "docstore/links.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_error.h"
#include "support/docstore_fixtures.h"

namespace {

using fv::fuzz::Check;
using fv::testing::FixtureDocument;
using fv::testing::FixtureFrame;

constexpr std::string_view kMagic = "FVJOURNAL1\r\n";
// What a three-frame document may grow to: a session holds at most a few hundred frames'
// worth of lines, far below this.
constexpr uintmax_t kMaxFileBytes = 4u << 20;

std::string AsJournal(std::string_view input) {
  if (input.starts_with(kMagic)) return std::string(input);
  return fv::docstore::JournalOfBody(input);
}

FixtureDocument SmallDocument() {
  FixtureDocument d;
  d.base_name = "1";
  d.frames = {FixtureFrame{{"Go " + fv::testing::TextLinkMarkup("Two") + " or Fresh"}},
              FixtureFrame{{"Frame two"}}, FixtureFrame{{fv::testing::TextLinkMarkup("Back")}}};
  d.links[1] = {fv::docstore::TextLinkLine(1, "Two", 2)};
  d.links[3] = {fv::docstore::TextLinkLine(3, "Back", 1)};
  d.index_lines = {"BACK:3", "TWO:2"};
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fv::fuzz::PrepareProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  const std::string bytes = AsJournal(std::string_view(reinterpret_cast<const char*>(data), size));

  const auto journal = fv::docstore::DecodeJournal(bytes);
  if (journal) {
    const auto again = fv::docstore::DecodeJournal(fv::docstore::EncodeJournal(*journal));
    Check(again.has_value(), "an encoded journal does not decode");
    Check(*again == *journal, "an encoded journal decodes to another");
  }

  fv::testing::TestPlatform tp;
  const auto& fs = tp.platform().fs;
  const fv::docstore::CatalogueEntry entry = fv::testing::WriteDocument(tp, SmallDocument());
  fv::testing::WriteCatalogue(tp, {entry});
  tp.WriteFile(fv::docstore::JournalFilePath(entry), bytes);
  try {
    const bool finished = fv::docstore::CompleteInterruptedSession(fs, entry);
    Check(!finished || journal.has_value(), "a journal that does not decode was carried out");
    Check(!fv::docstore::JournalExists(fs, entry), "the journal stayed");
  } catch (const fv::platform::IoError&) {
    // A file that cannot be written keeps the journal for the next program: allowed.
  }
  for (const auto& file : std::filesystem::directory_iterator(tp.dir())) {
    std::error_code ec;
    const uintmax_t n = std::filesystem::file_size(file.path(), ec);
    Check(ec || n <= kMaxFileBytes, "a file of the document grew without bound");
  }
  fv::docstore::FrameFile frames;
  Check(frames.Open(fs, fv::docstore::FrameFilePath(entry), false) == 0, "the frame file is gone");
  Check(fv::docstore::LooksLikeFrameFile(frames), "the frame file no longer looks like one");
  frames.Close();
  fv::fuzz::ForgetRunReports();
  return 0;
}
