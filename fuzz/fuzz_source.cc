// The document source format both ways. An input without a section separator is a source
// text: when it compiles, its files decompile to a source that compiles to the same files.
// An input with sections is a document's files (frame, link, location and index file; an
// empty section: no file): the check runs over it, and when the decompiler reports nothing
// it cannot give back, its source compiles to the very same bytes. A source text is also
// compiled with --translit, which must change nothing in one that compiles without it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/dos_error.h"
#include "source/source.h"

namespace {

using fv::fuzz::Check;
using fv::source::DocumentFiles;
using fv::testing::TestPlatform;

std::string HostBytes(const TestPlatform& tp, const std::string& relative, bool* exists) {
  *exists = tp.Exists(relative);
  return *exists ? tp.ReadFile(relative) : std::string();
}

// The files at `files` (host names A.*) and B.* after compiling `text` are the same.
void CheckSameFiles(const TestPlatform& tp, std::string_view first, std::string_view second,
                    const char* what) {
  for (const char* ext : {".DOC", ".LNK", ".LOC", ".NDX"}) {
    bool a_exists = false, b_exists = false;
    const std::string a = HostBytes(tp, std::string(first) + ext, &a_exists);
    const std::string b = HostBytes(tp, std::string(second) + ext, &b_exists);
    Check(a_exists == b_exists && a == b, what);
  }
}

// Decompiles the document `base`, compiles the source into `again` and compares.
void RoundTrip(TestPlatform& tp, std::string_view base, std::string_view again, bool need_clean) {
  auto& fs = tp.platform().fs;
  const fv::source::DecompileResult r =
      fv::source::Decompile(fs, fv::source::FilesFor("", base), nullptr);
  std::ostringstream streamed;
  Check(fv::source::DecompileTo(fs, fv::source::FilesFor("", base), nullptr, streamed) ==
                r.warnings &&
            streamed.str() == r.source,
        "decompiling a frame at a time gives another source");
  if (!r.warnings.empty() && need_clean) return;
  const fv::source::ParseResult parsed = fv::source::ParseSource(r.source);
  Check(parsed.errors.empty(), "a decompiled source does not compile");
  fv::source::WriteCompiled(fs, parsed.doc, fv::source::FilesFor("", again));
  if (r.warnings.empty()) CheckSameFiles(tp, base, again, "a round trip changed the files");
}

// Compiles `text` as fvdoc compile does a source without a @raw block, a frame at a time into
// `base`: its errors are the whole reading's, and without errors it writes the files.
void CompileAFrameAtATime(TestPlatform& tp, std::string_view text,
                          const fv::source::ParseResult& whole, std::string_view base) {
  std::istringstream in{std::string(text)};
  const fv::source::SourceOutline outline = fv::source::OutlineSource(in);
  if (outline.frames == 0 || outline.has_raw) return;
  std::istringstream again{std::string(text)};
  fv::source::StreamedWriter writer(tp.platform().fs, fv::source::FilesFor("", base));
  writer.Begin();
  const fv::source::ParseResult parsed = fv::source::ParseSourceStream(
      again, outline, {},
      [&](int32_t n, const fv::docstore::FrameRecord& r, const std::vector<std::string>& group) {
        writer.Frame(n, r, group);
      });
  bool same = parsed.errors.size() == whole.errors.size();
  for (size_t i = 0; same && i < parsed.errors.size(); ++i) {
    same = parsed.errors[i].line == whole.errors[i].line &&
           parsed.errors[i].col == whole.errors[i].col &&
           parsed.errors[i].message == whole.errors[i].message;
  }
  Check(same, "compiling a frame at a time gives other errors");
  if (parsed.errors.empty()) writer.Finish(parsed.doc, outline.frames);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fv::fuzz::PrepareProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto sections = fv::fuzz::Sections(input, 4);
  TestPlatform tp;
  auto& fs = tp.platform().fs;
  try {
    if (sections.size() == 1) {
      const fv::source::ParseResult parsed = fv::source::ParseSource(input);
      if (!parsed.errors.empty()) CompileAFrameAtATime(tp, input, parsed, "C");
      // Near forms only stand for characters the plain compile refuses: where it refuses none,
      // --translit compiles the same document and writes no near form.
      const fv::source::ParseResult near = fv::source::ParseSource(input, {.translit = true});
      if (!parsed.errors.empty()) return 0;
      Check(near.errors.empty() && near.near_forms == 0 && near.doc.frames == parsed.doc.frames &&
                near.doc.link_lines == parsed.doc.link_lines &&
                near.doc.index_lines == parsed.doc.index_lines,
            "--translit changes a source that needs no near form");
      fv::source::WriteCompiled(fs, parsed.doc, fv::source::FilesFor("", "A"));
      CompileAFrameAtATime(tp, input, parsed, "C");
      CheckSameFiles(tp, "A", "C", "compiling a frame at a time gives other files");
      RoundTrip(tp, "A", "B", false);
    } else {
      const char* names[] = {"A.DOC", "A.LNK", "A.LOC", "A.NDX"};
      for (size_t i = 0; i < 4; ++i) {
        fv::fuzz::WriteIfGiven(tp, names[i], fv::fuzz::SectionAt(sections, i));
      }
      if (!tp.Exists("A.DOC")) return 0;
      const std::vector<std::string> descriptions = {"First", "Second"};
      (void)fv::source::CheckDocument(fs, fv::source::FilesFor("", "A"), &descriptions);
      RoundTrip(tp, "A", "B", true);
    }
  } catch (const fv::platform::IoError&) {
    // A frame file that cannot be read is reported as such.
  }
  fv::fuzz::ForgetRunReports();
  return 0;
}
