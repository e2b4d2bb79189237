#include "source/grep.h"

#include <optional>
#include <string>

#include "docstore/catalogue.h"
#include "docstore/catalogue_search.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "strings/strings.h"

namespace fv::source {

namespace {

constexpr char kGrepUsage[] = "Usage: fvdoc grep [-s] TEXT\n";
// Output is gathered and written in pieces of about this size.
constexpr size_t kOutputPiece = 64 * 1024;

// The text as the documents store it: from UTF-8 on a UTF-8 host (each character in code
// page 437, the PC glyphs of the link markers too), else the bytes as given.
std::optional<std::string> StoredText(std::string_view typed, bool utf8) {
  if (!utf8) return std::string(typed);
  std::string out;
  while (!typed.empty()) {
    const platform::Utf8Char c = platform::DecodeUtf8(typed);
    if (c.kind != platform::Utf8Char::Kind::kChar) return std::nullopt;
    const std::optional<uint8_t> b = platform::UnicodeToCp437(c.code_point);
    if (!b) return std::nullopt;
    out.push_back(static_cast<char>(*b));
    typed.remove_prefix(c.length);
  }
  return out;
}

void AppendHost(std::string_view bytes, bool utf8, std::string* out) {
  if (utf8) {
    *out += platform::Cp437ToUtf8(bytes);
  } else {
    out->append(bytes);
  }
}

std::string FaultText(int code) {
  if (code == docstore::CatalogueSearch::kNotFrameFile) return "not a frame file";
  return platform::DosErrorText(code) + " (DOS error " + std::to_string(code) + ")";
}

}  // namespace

bool HostIsUtf8(const platform::Environment& env) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::optional<std::string> value = env.Get(name);
    if (!value || value->empty()) continue;
    std::string folded;
    for (char c : *value) {
      if (c != '-' && c != '_') folded.push_back(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return folded.find("UTF8") != std::string::npos;
  }
  return false;
}

int GrepCommand(const platform::DosFileSystem& fs, const platform::Environment& env,
                std::ostream& out, std::ostream& err, const platform::Args& args) {
  bool quiet_errors = false;
  std::optional<std::string> typed;
  bool options = true;
  for (size_t i = 1; i < args.size(); ++i) {
    if (options && args[i] == "--") {
      options = false;
    } else if (options && args[i] == "-s") {
      quiet_errors = true;
    } else if (options && args[i].size() > 1 && args[i][0] == '-') {
      err << "fvdoc: unknown option " << args[i] << "\n" << kGrepUsage;
      return 2;
    } else if (!typed) {
      typed = args[i];
    } else {
      err << kGrepUsage;
      return 2;
    }
  }
  if (!typed || typed->empty()) {
    err << kGrepUsage;
    return 2;
  }
  const bool utf8 = HostIsUtf8(env);
  const std::optional<std::string> text = StoredText(*typed, utf8);
  if (!text) {
    err << "fvdoc: grep: " << *typed << " holds a character that code page 437 lacks\n";
    return 2;
  }

  docstore::Catalogue catalogue;
  if (catalogue.OpenReadOnly(fs) != 0) {
    err << "fvdoc: no catalogue (docfiles.fv) in this folder\n";
    return 2;
  }
  bool found = false;
  bool failed = false;
  std::string piece;
  try {
    docstore::CatalogueSearch search(fs, catalogue, strings::UpperCase(*text));
    // The path of the document being searched, in the host's form, made once per document.
    int16_t path_record = 0;
    std::string path;
    while (true) {
      const docstore::CatalogueSearch::Step step = search.Next();
      if (step == docstore::CatalogueSearch::Step::kEnd) break;
      if (step == docstore::CatalogueSearch::Step::kFault) {
        failed = true;
        out << piece;
        piece.clear();
        if (!quiet_errors) {
          std::string name;
          AppendHost(search.frame_path(), utf8, &name);
          err << "fvdoc: grep: " << name << ": " << FaultText(search.fault_code()) << "\n";
        }
        continue;
      }
      const docstore::CatalogueHit& hit = search.hit();
      if (hit.record != path_record) {
        path_record = hit.record;
        path.clear();
        AppendHost(search.frame_path(), utf8, &path);
      }
      found = true;
      piece += path;
      piece += ':';
      piece += std::to_string(hit.frame);
      piece += ':';
      piece += std::to_string(hit.row);
      piece += ':';
      AppendHost(search.line(), utf8, &piece);
      piece += '\n';
      if (piece.size() >= kOutputPiece) {
        out << piece;
        piece.clear();
        // Output that cannot be written (a full disk) ends the search: what it prints is lost.
        if (!out) break;
      }
    }
  } catch (const platform::IoError& e) {
    out << piece;
    err << "fvdoc: grep: " << platform::DosErrorText(e.code()) << " (DOS error " << e.code()
        << ") on " << e.file() << "\n";
    return 2;
  }
  out << piece;
  out.flush();
  if (!out) {
    // As grep: a result that did not reach its file is an error, not a success.
    err << "fvdoc: grep: write error\n";
    return 2;
  }
  if (failed) return 2;
  return found ? 0 : 1;
}

}  // namespace fv::source
