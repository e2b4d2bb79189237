// fvdoc html: the catalogue as a static site that needs nothing from outside its folder. One
// page per document, one section per frame; every byte of a frame is written as its glyph and
// escaped, so frame text can never become markup. Frames are read and written one at a time.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "docstore/catalogue.h"
#include "docstore/config.h"
#include "docstore/frame_file.h"
#include "docstore/index_file.h"
#include "docstore/links.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "source/install.h"
#include "source/source.h"
#include "strings/strings.h"

namespace fv::source {

namespace {

namespace stdfs = std::filesystem;

// The sixteen colours of the text screen.
constexpr const char* kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// Code page 437 bytes as escaped HTML text.
std::string Html(std::string_view bytes) {
  // The input is read once, so the ampersand of an entity just added is not escaped again. Quotes
  // are escaped too because the result also goes into double-quoted attributes.
  std::string out;
  out.reserve(bytes.size() + 8);
  for (const char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    switch (b) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // The code page's glyphs already show 0 as a blank and 255 as a no-break space.
        out += platform::Cp437ToUtf8(std::string_view(&ch, 1));
    }
  }
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A page name made of safe characters only (a base name may hold anything DOS allows).
std::string PageStem(const std::string& base) {
  // Lower case comes first so that names differing only in case give one stem, which HtmlCommand
  // then numbers apart; two such files would clash on a host that ignores case. MY$DOC becomes
  // my_doc.
  std::string out;
  for (const char c : Lower(base)) {
    out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  }
  return out.empty() ? "doc" : out;
}

// What the writer knows of one document. The title is also the key by which document links find
// it. last stays 0 and start unchecked until HtmlCommand has opened the frame file; SiteWriter
// relies on both being settled.
struct SiteDocument {
  DocumentFiles files;
  std::string title;  // code page 437
  std::string page;   // "tour.html"
  std::string index_page;
  int32_t start = 1;
  int32_t last = 0;
};

// The current section is the one the address's hash names, or else the start frame. A key looks
// there for a link with the matching data-move, so the names next, prev and start must stay the
// same here and in WriteFrame; with no such link the browser's own scrolling goes on.
constexpr char kScript[] =
    "<script>\n"
    "// PgDn and PgUp move through the ring as the reader does, Home goes to the start frame;\n"
    "// Tab already moves to the next link. The page works the same without this.\n"
    "(function () {\n"
    "  var start = document.body.getAttribute('data-start');\n"
    "  document.addEventListener('keydown', function (e) {\n"
    "    if (e.altKey || e.ctrlKey || e.metaKey) return;\n"
    "    var here = document.getElementById(location.hash.slice(1)) ||\n"
    "        document.getElementById(start);\n"
    "    if (!here || !here.classList.contains('frame')) return;\n"
    "    var move = {PageDown: 'next', PageUp: 'prev', Home: 'start'}[e.key];\n"
    "    var a = move && here.querySelector('a[data-move=\"' + move + '\"]');\n"
    "    if (!a) return;\n"
    "    e.preventDefault();\n"
    "    location.hash = a.getAttribute('href');\n"
    "  });\n"
    "})();\n"
    "</script>\n";

std::string Style(const docstore::Colors& c) {
  // The background colour is taken from bits 4 to 6 and bits 0 to 2, joined by or, so 0x10 and
  // 0x01 both give entry 1. The masks keep both indexes inside the palette: the text up to 15, the
  // background up to 7.
  const std::string fg = kPalette[c.text & 15],
                    bg = kPalette[(c.background & 0x70) >> 4 | (c.background & 7)];
  // The screen's 24em height at 1.2em a line is 20 rows, and overflow is hidden, so this must
  // change together with the number of rows that WriteFrame writes. Links show with the two
  // colours swapped.
  return "<style>\n"
         "body{font-family:monospace;background:#202020;color:#e0e0e0;margin:1em}\n"
         "a{color:inherit}\n"
         "section.frame{margin:0 0 2em 0}\n"
         "pre.screen{display:inline-block;margin:0;padding:0;width:80ch;height:24em;"
         "line-height:1.2em;overflow:hidden;white-space:pre;"
         "font-family:'DejaVu Sans Mono',monospace;font-size:16px;color:" +
         fg + ";background:" + bg +
         "}\n"
         "pre.screen a{text-decoration:none;background:" +
         fg + ";color:" + bg +
         "}\n"
         "pre.screen .dead{text-decoration:line-through}\n"
         "section.frame:target pre.screen{outline:2px solid " +
         fg +
         "}\n"
         "p.moves,ul.commands{margin:.3em 0}\n"
         "</style>\n";
}

std::string Head(const std::string& title, const docstore::Colors& colors) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" +
         Html(title) + "</title>\n" + Style(colors) + "</head>\n";
}

// Writes a page under a temporary name and puts it in place when it is whole.
class Page {
 public:
  explicit Page(stdfs::path path) : path_(std::move(path)), tmp_(path_.string() + ".tmp") {
    out_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    out_.open(tmp_, std::ios::binary | std::ios::trunc);
    if (!out_) throw platform::IoError(5, path_.string());
  }
  // Finds done_ unset when an exception leaves the page half written or Finish fails. The stream
  // is closed before the removal, since some hosts refuse to delete an open file, and the error
  // code form keeps the removal from throwing.
  ~Page() {
    if (!done_) {
      out_.close();
      std::error_code ec;
      stdfs::remove(tmp_, ec);
    }
  }
  std::ofstream& out() { return out_; }
  void Finish() {
    out_.flush();
    out_.close();
    // Tested after the close, because a write error such as a full disk may only show when the
    // last buffered bytes go out. done_ is set last, so a failed rename still has the temporary
    // file removed.
    if (!out_) throw platform::IoError(29, path_.string());
    std::error_code ec;
    stdfs::rename(tmp_, path_, ec);
    if (ec) throw platform::IoError(platform::DosErrorFromErrno(ec.value()), path_.string());
    done_ = true;
  }

 private:
  stdfs::path path_, tmp_;
  // Declared before out_ so that it is destroyed after it: the stream still writes through this
  // buffer when it closes.
  std::vector<char> buffer_ = std::vector<char>(1 << 16);
  std::ofstream out_;
  bool done_ = false;
};

class SiteWriter {
 public:
  SiteWriter(const platform::DosFileSystem& fs, stdfs::path site, docstore::Colors colors,
             std::vector<SiteDocument> docs)
      : fs_(fs), site_(std::move(site)), colors_(colors), docs_(std::move(docs)) {
    // The map points into docs_, so that vector must not change after this. emplace keeps the
    // first of two equal titles, so links by that title lead to the earlier document.
    for (const SiteDocument& d : docs_) by_title_.emplace(d.title, &d);
  }

  // Takes the live catalogue entries, even those with no page in this site, and matches them by
  // description. Documents that match no entry follow under a heading of their own, opened only
  // when the first one turns up.
  void WriteIndex(const std::vector<docstore::CatalogueEntry>& catalogue) {
    Page page(site_ / "index.html");
    std::ofstream& o = page.out();
    o << Head("Folivane catalogue", colors_) << "<body>\n<h1>Catalogue</h1>\n";
    // A list holds at least one item.
    o << (catalogue.empty() ? "<p>The catalogue lists no documents.</p>\n" : "<ul>\n");
    for (const docstore::CatalogueEntry& e : catalogue) {
      const auto it = by_title_.find(e.description);
      if (it == by_title_.end()) {
        o << "<li>" << Html(e.description) << " (not in this site)</li>\n";
      } else {
        o << "<li><a href=\"" << it->second->page << "#f" << it->second->start << "\">"
          << Html(e.description) << "</a></li>\n";
      }
    }
    if (!catalogue.empty()) o << "</ul>\n";
    bool others = false;
    for (const SiteDocument& d : docs_) {
      if (std::none_of(catalogue.begin(), catalogue.end(), [&](const docstore::CatalogueEntry& e) {
            return e.description == d.title;
          })) {
        if (!others) o << "<h2>Other documents</h2>\n<ul>\n";
        others = true;
        o << "<li><a href=\"" << d.page << "#f" << d.start << "\">" << Html(d.title)
          << "</a></li>\n";
      }
    }
    if (others) o << "</ul>\n";
    o << "</body>\n</html>\n";
    page.Finish();
  }

  // Only the frame file is required. Without a link file or a location file the page is still
  // written, but no definition line is found and its links are shown as dead.
  void WriteDocument(const SiteDocument& d) {
    docstore::FrameFile frames;
    if (const int rc = frames.Open(fs_, d.files.frame, false); rc != 0)
      throw platform::IoError(rc, d.files.frame);
    docstore::LinkFile links;
    const bool has_links = links.Open(fs_, d.files.link) == 0;
    docstore::LocationFile locations;
    const bool has_locations = locations.Open(fs_, d.files.location, false) == 0;
    const bool has_index = platform::FileExists(fs_, d.files.index);

    Page page(site_ / d.page);
    std::ofstream& o = page.out();
    o << Head(d.title, colors_) << "<body data-start=\"f" << d.start << "\">\n<header><h1>"
      << Html(d.title) << "</h1>\n<p><a href=\"index.html\">Catalogue</a>";
    if (has_index) o << " · <a href=\"" << d.index_page << "\">Index</a>";
    o << " · <a href=\"#f" << d.start << "\">Start frame</a></p>\n</header>\n<main>\n";
    for (int32_t n = 1; n <= d.last; ++n) {
      const docstore::FrameRecord f = frames.Read(n);
      std::vector<std::string> lines;
      if (has_links && has_locations) {
        // The location record gives where the frame's group begins in the link file; with zero or
        // less no lines are read. When ended_by_hash is set, an empty last line is dropped.
        const int32_t offset = locations.Read(n);
        bool ended_by_hash = false;
        if (offset > 0) {
          lines = links.FrameLinesReader(offset, 50, &ended_by_hash);
          if (ended_by_hash && !lines.empty() && lines.back().empty()) lines.pop_back();
        }
        // Lines of another frame's group are not this frame's links.
        std::erase_if(lines, [&](const std::string& l) { return docstore::SourceFrame(l) != n; });
      }
      WriteFrame(o, d, n, f, lines);
    }
    o << "</main>\n" << kScript << "</body>\n</html>\n";
    page.Finish();
    if (has_index) WriteIndexPage(d);
  }

 private:
  // Writes the screen a byte at a time: plain bytes as glyphs, a start marker together with its
  // text and end marker as one element. Rows from LineCount on are written blank, so lines a frame
  // holds beyond its count do not show.
  void WriteFrame(std::ofstream& o, const SiteDocument& d, int32_t n,
                  const docstore::FrameRecord& f, const std::vector<std::string>& lines) {
    std::vector<std::pair<std::string, std::string>> commands;  // marked text, command
    o << "<section class=\"frame\" id=\"f" << n << "\" aria-label=\"Frame " << n << "\">\n"
      << "<pre class=\"screen\">";
    const int count = docstore::LineCount(f);
    for (int k = 0; k < docstore::kFrameLines; ++k) {
      const std::string text = k < count ? f.lines[static_cast<size_t>(k)] : std::string();
      std::string row;
      size_t pos = 0;
      while (pos < text.size()) {
        const auto c = static_cast<uint8_t>(text[pos]);
        if (!docstore::IsStartMarker(c)) {
          row += Html(text.substr(pos, 1));
          ++pos;
          continue;
        }
        const std::string marked = docstore::MarkedText(text, static_cast<int>(pos) + 1);
        // The link as it shows: its markers and text.
        size_t shown = marked.size();
        // The end marker is shown with the link but is not part of marked, which is the key for
        // the definition line. With the text Tour, marked is 5 bytes and shown 6; a link without
        // an end marker keeps 5.
        if (pos + shown < text.size() &&
            docstore::IsEndMarker(static_cast<uint8_t>(text[pos + shown])))
          ++shown;
        const std::string glyphs = Html(text.substr(pos, shown));
        pos += shown;
        const int def = docstore::FindDefinitionLine(lines, marked);
        std::string href;
        std::string title;
        if (def >= 0) {
          const std::string& line = lines[static_cast<size_t>(def)];
          if (c == docstore::kTextLinkStart) {
            const int32_t target = strings::TextToNumber(docstore::LinkTarget(line));
            // A target outside the document leaves href empty, and the link is then written as
            // dead instead of pointing at a section that does not exist.
            if (target >= 1 && target <= d.last) href = "#f" + std::to_string(target);
          } else if (c == docstore::kProgramLinkStart) {
            title = docstore::LinkTarget(line);
            commands.emplace_back(text.substr(pos - shown, shown), title);
          } else {
            const auto it = by_title_.find(docstore::DocumentDescription(line));
            if (it != by_title_.end()) {
              href = it->second->page + "#f" + std::to_string(it->second->start);
            }
          }
        }
        if (!href.empty()) {
          row += "<a href=\"" + href + "\">" + glyphs + "</a>";
        } else if (c == docstore::kProgramLinkStart && def >= 0) {
          row +=
              "<span class=\"program\" title=\"runs: " + Html(title) + "\">" + glyphs + "</span>";
        } else {
          row += "<span class=\"dead\" title=\"a link that leads nowhere\">" + glyphs + "</span>";
        }
      }
      o << row;
      // The padding is counted on text and not on row, which also holds markup and entities: one
      // byte is one column, so 75 bytes get 5 blanks at a width of 80.
      if (text.size() < static_cast<size_t>(docstore::kLineWidth)) {
        o << std::string(static_cast<size_t>(docstore::kLineWidth) - text.size(), ' ');
      }
      if (k + 1 < docstore::kFrameLines) o << "\n";
    }
    o << "</pre>\n<p class=\"moves\">";
    // The keys' script finds the moves by data-move; rel only where HTML5 has the keyword.
    auto move = [&](int32_t target, const char* name, const char* label) {
      // A target outside the document gets no link, so the script finds nothing to follow for that
      // key. The previous and next frames are those of the record, not simply n - 1 and n + 1.
      if (target < 1 || target > d.last) return;
      o << "<a href=\"#f" << target << "\"";
      if (std::string_view(name) != "start") o << " rel=\"" << name << "\"";
      o << " data-move=\"" << name << "\">" << label << " (" << target << ")</a> ";
    };
    move(f.prev_frame, "prev", "PgUp previous");
    move(f.next_frame, "next", "PgDn next");
    move(d.start, "start", "Home start");
    o << "Frame " << n << " of " << d.last << "</p>\n";
    if (!commands.empty()) {
      o << "<ul class=\"commands\">\n";
      for (const auto& [marked, command] : commands) {
        o << "<li>" << Html(marked) << " runs <code>" << Html(command) << "</code></li>\n";
      }
      o << "</ul>\n";
    }
    o << "</section>\n";
  }

  void WriteIndexPage(const SiteDocument& d) {
    platform::DosFile index;
    if (index.Open(fs_, d.files.index, platform::OpenMode::kRead) != 0) return;
    Page page(site_ / d.index_page);
    std::ofstream& o = page.out();
    o << Head(d.title + " - index", colors_) << "<body>\n<h1>" << Html(d.title)
      << ": index</h1>\n<p><a href=\"" << d.page << "#f" << d.start
      << "\">Back to the document</a> · <a href=\"index.html\">Catalogue</a></p>\n";
    std::string line;
    bool listed = false;
    while (index.ReadLine(&line)) {
      if (!listed) o << "<ul>\n";
      listed = true;
      bool has_colon = false;
      const int32_t target = docstore::IndexLineFrame(line, &has_colon);
      // The last colon parts the term from the frame number, so a term may hold colons itself:
      // A:B:3 gives the term A:B. A line without a usable frame is written whole, as plain text.
      const size_t colon = line.rfind(':');
      const std::string term =
          has_colon && colon != std::string::npos ? line.substr(0, colon) : line;
      if (has_colon && target >= 1 && target <= d.last) {
        o << "<li><a href=\"" << d.page << "#f" << target << "\">" << Html(term) << "</a> (frame "
          << target << ")</li>\n";
      } else {
        o << "<li>" << Html(line) << "</li>\n";
      }
    }
    o << (listed ? "</ul>\n" : "<p>The index has no terms.</p>\n") << "</body>\n</html>\n";
    page.Finish();
  }

  const platform::DosFileSystem& fs_;
  stdfs::path site_;
  docstore::Colors colors_;
  std::vector<SiteDocument> docs_;
  std::map<std::string, const SiteDocument*> by_title_;
};

}  // namespace

// Returns 0 when the site is written and 2 on wrong usage, an unknown document or a file error.
int HtmlCommand(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
                const platform::Args& args) {
  std::string site;
  std::vector<std::string> named;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      site = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      err << "fvdoc: unknown option " << args[i] << "\n";
      site.clear();
      break;
    } else {
      named.push_back(args[i]);
    }
  }
  if (site.empty()) {
    err << "Usage: fvdoc html -o SITE [DOC...]\n";
    return 2;
  }
  std::vector<std::pair<int32_t, docstore::CatalogueEntry>> entries;
  docstore::Catalogue catalogue;
  const bool has_catalogue = catalogue.OpenReadOnly(fs) == 0;
  if (has_catalogue) {
    // The number is kept with the entry because deleted ones leave gaps: with 2 deleted, document
    // 3 is still 3 on the command line.
    for (int32_t n = 1; n < catalogue.Count(); ++n) {
      docstore::CatalogueEntry e = catalogue.Read(n);
      if (!docstore::IsDeleted(e)) entries.emplace_back(n, std::move(e));
    }
    catalogue.Close();
  }
  if (!has_catalogue && named.empty()) {
    err << "fvdoc: no catalogue (docfiles.fv) in this folder; name the documents\n";
    return 2;
  }
  auto files_of = [](const docstore::CatalogueEntry& e) {
    return DocumentFiles{docstore::FrameFilePath(e), docstore::LinkFilePath(e),
                         docstore::LocationFilePath(e), docstore::IndexFilePath(e)};
  };
  std::vector<SiteDocument> docs;
  // The name index is taken from the start, so a document INDEX becomes index-2.html and cannot
  // replace the catalogue page.
  std::set<std::string> pages = {"index"};
  auto add = [&](DocumentFiles files, const std::string& title, const std::string& base,
                 int32_t start) {
    SiteDocument d;
    d.files = std::move(files);
    d.title = title;
    std::string stem = PageStem(base);
    // insert tells whether the stem was free; two documents TOUR become tour and tour-2.
    for (int k = 2; !pages.insert(stem).second; ++k)
      stem = PageStem(base) + "-" + std::to_string(k);
    d.page = stem + ".html";
    d.index_page = stem + ".index.html";
    pages.insert(stem + ".index");
    d.start = start;
    docs.push_back(std::move(d));
  };
  if (named.empty()) {
    for (const auto& [n, e] : entries) add(files_of(e), e.description, e.base_name, e.start_frame);
  }
  for (const std::string& arg : named) {
    const bool digits = std::all_of(arg.begin(), arg.end(), ::isdigit);
    bool found = false;
    for (const auto& [n, e] : entries) {
      // An argument of digits is a catalogue number, compared as text, so 07 does not find
      // document 7. Anything else is taken as a frame file's name.
      const bool same =
          digits ? std::to_string(n) == arg : SameFile(fs, docstore::FrameFilePath(e), arg);
      if (!same) continue;
      add(files_of(e), e.description, e.base_name, e.start_frame);
      found = true;
      break;
    }
    if (found) continue;
    // Digits that match no catalogue number may still be the name of a file.
    if (digits && !platform::FileExists(fs, arg)) {
      err << "fvdoc: the catalogue has no document " << arg << "\n";
      return 2;
    }
    DocumentFiles files = FilesOfFrameFile(fs, arg);
    const platform::PathParts p = platform::DosFileSystem::SplitPath(files.frame);
    // A document outside the catalogue has no description or start frame, so its file name serves
    // as title and it starts at frame 1.
    add(files, p.name + p.ext, p.name, 1);
  }
  std::error_code ec;
  stdfs::create_directories(site, ec);
  if (ec) {
    err << "fvdoc: cannot make the folder " << site << "\n";
    return 2;
  }
  try {
    // Goes over the documents before a page is written, because a link into another document
    // carries that document's start frame. A start of 9 in a document of 5 frames becomes 1.
    for (SiteDocument& d : docs) {
      docstore::FrameFile frames;
      if (const int rc = frames.Open(fs, d.files.frame, false); rc != 0)
        throw platform::IoError(rc, d.files.frame);
      d.last = frames.LastFrame();
      frames.Close();
      if (d.start < 1 || d.start > d.last) d.start = 1;
    }
    std::vector<docstore::CatalogueEntry> listed;
    for (const auto& [n, e] : entries) listed.push_back(e);
    SiteWriter writer(fs, site, docstore::ReadConfig(fs), docs);
    for (const SiteDocument& d : docs) writer.WriteDocument(d);
    // The catalogue page comes last, so it is not replaced when a document fails; pages finished
    // before that stay.
    writer.WriteIndex(listed);
  } catch (const platform::IoError& e) {
    err << "fvdoc: " << ErrorText(e) << "\n";
    return 2;
  }
  out << "fvdoc: " << strings::Counted(static_cast<int64_t>(docs.size()), "document")
      << " written to " << site << "\n";
  return 0;
}

}  // namespace fv::source
