// The source format read into a compiled document: frames, inline links, definition lines,
// index terms, and the whole-file blocks of damaged documents. Every error of the file is
// collected; a source with errors gives no document.
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "docstore/frame_file.h"
#include "docstore/links.h"
#include "source/group.h"
#include "source/source.h"
#include "source/text.h"
#include "strings/strings.h"

namespace fv::source {

namespace {

using text::Unit;

constexpr size_t kMaxTerm = 60;

// The three forms of a link in braces: text|frame, text|!command and =description. ParseLinkBody
// tells them apart by a literal = in front or a literal ! after the bar.
enum class LinkKind { kText, kProgram, kDocument };

// One link as written, kept until its frame is finished. ParseLinkBody fills it without judging
// its target; BuildGroup does that, because only there is it known whether the frame gives its own
// definition lines.
struct Link {
  LinkKind kind = LinkKind::kText;
  std::string text;         // a document link's text is its description
  std::string target;       // a text link's frame number or name, as written
  std::string command;      // a program link's command
  bool has_target = false;  // a text link with "|target", a program link with a command
  bool bar_in_text = false;
  int line = 0, col = 0;
  int32_t target_frame = 0;  // resolved
};

// A frame, or the header, while its lines are read. The optional members are empty unless a
// directive set them; BuildRecord then works out the values.
struct FrameBuild {
  int line = 0;  // of its @frame or @header
  std::string name;
  std::vector<std::string> visible, hidden;
  // Once set it stays set for the rest of the frame: no directive goes back to visible lines.
  bool in_hidden = false;
  bool too_long_reported = false;
  std::optional<int16_t> line_count;
  std::optional<int32_t> prev, next;
  std::vector<Link> links;
  std::vector<std::string> explicit_lines;
  bool explicit_declared = false;  // "@links": the lines are given, even none
  int explicit_line = 0;           // the first @link
  std::vector<std::string> terms;
};

enum class RawKind { kNone, kLinkFile, kIndexFile, kLocationFile };

// The first character is never a digit, so a name cannot be mistaken for a frame number in @frame,
// @start or a link.
bool IsName(std::string_view s) {
  if (s.empty()) return false;
  const auto c0 = static_cast<unsigned char>(s[0]);
  if (!std::isalpha(c0) && c0 != '_') return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || u == '_' || u == '-' || u == '.';
  });
}

// The limit of ten digits keeps std::stoll from overflowing in the callers, as ten digits fit well
// in 64 bits.
bool IsDecimal(std::string_view s) {
  return !s.empty() && s.size() <= 10 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A signed 32-bit decimal, exactly as written.
std::optional<int64_t> ParseNumber(std::string_view s) {
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  if (!IsDecimal(s)) return std::nullopt;
  // Ten digits can exceed 32 bits: 9999999999 passes here, so each caller checks its own range.
  const int64_t v = std::stoll(std::string(s));
  return negative ? -v : v;
}

std::string Shown(std::string_view bytes) {
  return "\"" + text::Render(bytes, text::Context::kVerbatim) + "\"";
}

// Source lines are split before this, but an escape such as \x0D can still put a line end into a
// value, where it would break one line of a file into two.
bool HasLineEnd(std::string_view bytes) {
  return bytes.find('\r') != std::string_view::npos || bytes.find('\n') != std::string_view::npos;
}

bool HasLinkChar(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char c) { return text::IsLinkByte(static_cast<uint8_t>(c)); });
}

// Reads a source line by line in one of three ways. With options alone, frames stay in frames_
// until Finish builds them; with an outline and a sink, each frame is handed on when the next
// begins; Counting only numbers and names the frames. Line sorts the lines into raw blocks,
// directives and text, and errors gather in result_ until Finish.
class Parser {
 public:
  explicit Parser(const ParseOptions& options) : options_(options) {}
  // Frames handed to `sink` as they finish, numbered and resolved by `outline`.
  Parser(const ParseOptions& options, const SourceOutline* outline, const FrameSink* sink)
      : options_(options), outline_(outline), sink_(sink) {}
  // Only the frames, their names and whether there is a @raw block.
  static Parser Counting() {
    Parser p({});
    p.counting_ = true;
    return p;
  }
  ParseResult Run(std::string_view source);
  void Line(std::string_view line);
  ParseResult Finish();
  SourceOutline Outline() const { return {finished_, saw_raw_, names_}; }

 private:
  void Error(int line, int col, std::string message) {
    result_.errors.push_back({line, col, std::move(message)});
  }
  void Directive(std::string_view raw);
  void TextLine(std::string_view raw);
  // A text line's bytes added to the frame.
  void AddLine(FrameBuild& f, bool hidden, std::string bytes);
  static std::string TooLong(size_t bytes) {
    return "the line is " + std::to_string(bytes) +
           " columns long once its links are marked (at most 80)";
  }
  std::optional<Link> ParseLinkBody(const std::vector<Unit>& body, int col);
  std::string VerbatimArg(std::string_view arg, int col) { return text::Bytes(Scan(arg, col)); }
  // The header while it is being read, otherwise the latest frame; null before either. A pointer
  // into frames_ holds only until a frame is added or finished.
  FrameBuild* Current() {
    if (in_header_) return &*header_;
    return frames_.empty() ? nullptr : &frames_.back();
  }
  std::optional<int32_t> ResolveFrame(std::string_view target, int line, int col);
  // The document's last frame: this text's own, or the whole source's when it is one frame of
  // it.
  int32_t Last() const {
    if (options_.frame_total > 0) return options_.frame_total;
    if (outline_ != nullptr) return outline_->frames;
    return static_cast<int32_t>(frames_.size());
  }
  void FinishFrame();
  int32_t FirstNumber() const { return options_.frame_total > 0 ? options_.first_frame : 1; }
  docstore::FrameRecord BuildRecord(FrameBuild& f, int32_t number, int32_t last);
  std::vector<std::string> BuildGroup(FrameBuild& f, int32_t number);

  // Scans a piece of the current line; near forms, when asked for, are counted by line.
  std::vector<Unit> Scan(std::string_view piece, int col) {
    std::vector<Unit> units;
    ScanInto(piece, col, &units);
    return units;
  }
  void ScanInto(std::string_view piece, int col, std::vector<Unit>* units) {
    if (!options_.translit) {
      text::ScanInto(piece, line_no_, col, &result_.errors, nullptr, units);
      return;
    }
    const int64_t before = result_.near_forms;
    text::ScanInto(piece, line_no_, col, &result_.errors, &result_.near_forms, units);
    std::vector<int>& lines = result_.near_form_lines;
    // The count covers near forms throughout, but only the first five lines with one are noted,
    // and a line scanned in several pieces is noted once.
    if (result_.near_forms > before && lines.size() < kNearFormLines &&
        (lines.empty() || lines.back() != line_no_)) {
      lines.push_back(line_no_);
    }
  }
  static constexpr size_t kNearFormLines = 5;
  std::vector<Unit> units_;  // the text line being read, kept for the next one

  const ParseOptions options_;
  ParseResult result_;
  int line_no_ = 0;
  std::vector<FrameBuild> frames_;
  std::optional<FrameBuild> header_;
  bool in_header_ = false;
  std::map<std::string, size_t> names_;
  bool has_description_ = false;
  std::optional<std::pair<std::string, int>> start_;  // as written, with its line
  std::optional<bool> empty_hash_;
  int empty_hash_line_ = 0;
  RawKind raw_ = RawKind::kNone;
  int raw_line_ = 0;
  std::vector<std::string> raw_lines_;
  std::vector<std::pair<int, std::string>> index_raw_;
  const SourceOutline* outline_ = nullptr;
  const FrameSink* sink_ = nullptr;
  bool counting_ = false, saw_raw_ = false;
  int32_t finished_ = 0;  // frames handed on (or counted) and no longer held
  // Set when a group went to the sink: link_lines stays empty then, and Finish still has to know
  // that the document has links.
  bool handed_links_ = false;
};

// For a parser with a sink: frames_ holds just the frame that ended. Its links can name later
// frames because the outline already knows names and numbers. The number is taken before finished_
// is raised, so counting from 1 with 4 frames finished, this one is 5.
void Parser::FinishFrame() {
  FrameBuild& f = frames_.back();
  const int32_t n = FirstNumber() + finished_;
  const docstore::FrameRecord r = BuildRecord(f, n, Last());
  const std::vector<std::string> group = BuildGroup(f, n);
  handed_links_ = handed_links_ || !group.empty();
  for (const std::string& term : f.terms) {
    // Index lines are not handed to the sink but collected here, as TERM:12 for a term of frame
    // 12.
    result_.doc.index_lines.push_back(term + ":" + strings::NumberText(n));
  }
  (*sink_)(n, r, group);
  frames_.clear();
  ++finished_;
}

ParseResult Parser::Run(std::string_view source) {
  size_t start = 0;
  // A line end at the very end of the source starts no further line: a and b, each with its line
  // end, are two lines, as in EachLine.
  while (start < source.size()) {
    size_t nl = source.find('\n', start);
    if (nl == std::string_view::npos) nl = source.size();
    Line(source.substr(start, nl - start));
    start = nl + 1;
  }
  return Finish();
}

void Parser::Line(std::string_view line) {
  ++line_no_;
  // A byte order mark that an editor put in front says nothing about the document.
  if (line_no_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  const std::string_view raw = text::TrimLineEnd(line);
  if (counting_) {
    if (raw.substr(0, 2) == "@#" || raw.empty() || raw[0] != '@') return;
    const std::string_view name = raw.substr(1, raw.find(' ') - 1);
    if (name == "raw") saw_raw_ = true;
    if (name == "frame") Directive(raw);
    return;
  }
  {
    // Comes before the tests for @# and directives, so inside a block such lines are content; only
    // the two forms of @end close it.
    if (raw_ != RawKind::kNone) {
      if (raw == "@end" || raw == "@end unterminated") {
        const bool raw_unterminated = raw != "@end";
        std::string bytes;
        for (size_t i = 0; i < raw_lines_.size(); ++i) {
          bytes += raw_lines_[i];
          // The lines A and B become A CR LF B CR LF after @end, and A CR LF B after @end
          // unterminated: only the last line loses its end.
          if (i + 1 < raw_lines_.size() || !raw_unterminated) bytes += "\r\n";
        }
        if (raw_ == RawKind::kLinkFile) {
          result_.doc.raw_link_file = bytes;
        } else if (raw_ == RawKind::kIndexFile) {
          result_.doc.raw_index_file = bytes;
        } else {
          std::vector<int32_t> values;
          for (size_t i = 0; i < raw_lines_.size(); ++i) {
            const auto v = ParseNumber(raw_lines_[i]);
            if (!v || *v < INT32_MIN || *v > INT32_MAX) {
              Error(raw_line_ + 1 + static_cast<int>(i), 1, "a location record is a number");
              continue;
            }
            values.push_back(static_cast<int32_t>(*v));
          }
          result_.doc.raw_locations = values;
        }
        raw_lines_.clear();
        raw_ = RawKind::kNone;
        return;
      }
      raw_lines_.push_back(VerbatimArg(raw, 1));
      return;
    }
    if (raw.substr(0, 2) == "@#") return;
    if (!raw.empty() && raw[0] == '@') {
      Directive(raw);
      return;
    }
    if (Current() == nullptr) {
      if (!raw.empty()) Error(line_no_, 1, "text before the first @frame");
      return;
    }
    TextLine(raw);
  }
}

ParseResult Parser::Finish() {
  if (raw_ != RawKind::kNone) Error(raw_line_, 1, "this block has no @end");
  // The last frame has no following @frame to hand it on, so it is done here, before the errors
  // are sorted and the result is returned.
  if (sink_ != nullptr && !frames_.empty()) FinishFrame();

  const auto last = Last();
  if (frames_.empty() && finished_ == 0 && options_.frame_total == 0 && result_.errors.empty())
    Error(line_no_ == 0 ? 1 : line_no_, 1, "the document has no @frame");

  // Targets and groups need every frame's number and name.
  CompiledDocument& doc = result_.doc;
  doc.header = docstore::HeaderFrame();
  if (header_) doc.header = BuildRecord(*header_, 0, 0);
  for (size_t k = 0; k < frames_.size(); ++k) {
    FrameBuild& f = frames_[k];
    const int32_t n = FirstNumber() + finished_ + static_cast<int32_t>(k);
    doc.frames.push_back(BuildRecord(f, n, last));
    for (std::string& l : BuildGroup(f, n)) doc.link_lines.push_back(std::move(l));
    for (const std::string& term : f.terms)
      doc.index_lines.push_back(term + ":" + strings::NumberText(n));
  }
  // Lines given with @index-line go after the terms' lines, in the order in which they were
  // written.
  for (auto& [line, l] : index_raw_) doc.index_lines.push_back(l);
  if (start_) {
    // @start and its blank take seven columns, so its argument begins in column 8.
    if (auto n = ResolveFrame(start_->first, start_->second, 8)) doc.start_frame = *n;
  }
  if (empty_hash_) {
    doc.hash_when_empty = *empty_hash_;
    if (!doc.link_lines.empty() || handed_links_ || doc.raw_link_file) {
      Error(empty_hash_line_, 1, "@empty-link-file is for a document without links");
    }
  }
  // Link errors can be found after the errors of later lines, so the list is put in source order
  // here; the stable sort keeps the order of finding for one position.
  std::stable_sort(result_.errors.begin(), result_.errors.end(),
                   [](const Diagnostic& a, const Diagnostic& b) {
                     return a.line != b.line ? a.line < b.line : a.col < b.col;
                   });
  return std::move(result_);
}

void Parser::Directive(std::string_view raw) {
  const size_t blank = raw.find(' ');
  const std::string name(raw.substr(1, blank == std::string_view::npos ? raw.npos : blank - 1));
  const std::string_view arg = blank == std::string_view::npos ? "" : raw.substr(blank + 1);
  // The @, the name and a blank come before the argument: for @index that is 1 + 5 + 1, so it
  // begins in column 8, which is 5 + 3.
  const int arg_col = static_cast<int>(name.size()) + 3;
  // Points at the frame before this directive. The @frame branch finishes or adds frames, which
  // ends the pointer's validity, so it must not be used there.
  FrameBuild* f = Current();
  auto need_frame = [&]() {
    if (f == nullptr) Error(line_no_, 1, "@" + name + " belongs inside a frame");
    return f != nullptr;
  };
  auto number_arg = [&](int64_t lo, int64_t hi) -> std::optional<int64_t> {
    const auto v = ParseNumber(arg);
    if (!v || *v < lo || *v > hi) {
      Error(
          line_no_, arg_col,
          "@" + name + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi));
      return std::nullopt;
    }
    return v;
  };

  if (name == "frame") {
    in_header_ = false;
    FrameBuild nf;
    nf.line = line_no_;
    // Has to come before the new frame is pushed, since FinishFrame takes the last frame and then
    // clears the list.
    if (sink_ != nullptr && !frames_.empty()) FinishFrame();
    const int32_t number = FirstNumber() + finished_ + static_cast<int32_t>(frames_.size());
    std::string_view rest = arg;
    std::set<std::string> named_here;
    int col = arg_col;
    // The words after @frame are numbers or names. A number changes nothing; it is only compared
    // with the frame's place, so @frame 4 on the third frame is an error.
    while (!rest.empty()) {
      const size_t sp = rest.find(' ');
      const std::string_view word = rest.substr(0, sp);
      if (IsDecimal(word)) {
        if (std::stoll(std::string(word)) != number) {
          Error(line_no_, col,
                "this is frame " + std::to_string(number) + ", not " + std::string(word) +
                    " (frames are numbered in order)");
        }
      } else if (IsName(word)) {
        if (outline_ != nullptr) {
          // The outline holds each name's first frame; a name given twice on this line was
          // taken by its first.
          if (outline_->names.at(std::string(word)) != static_cast<size_t>(number) ||
              !named_here.insert(std::string(word)).second) {
            Error(line_no_, col, "another frame is already named " + std::string(word));
          } else {
            nf.name = word;
          }
        } else if (names_.count(std::string(word))) {
          Error(line_no_, col, "another frame is already named " + std::string(word));
        } else {
          names_[std::string(word)] = static_cast<size_t>(number);
          nf.name = word;
        }
      } else if (!word.empty()) {
        Error(line_no_, col, "a frame name begins with a letter and holds letters, digits, _ - .");
      }
      if (sp == std::string_view::npos) break;
      col += static_cast<int>(sp) + 1;
      rest = rest.substr(sp + 1);
    }
    frames_.push_back(std::move(nf));
    if (counting_) {
      frames_.clear();
      ++finished_;
    }
  } else if (name == "header") {
    if (!frames_.empty() || finished_ > 0 || header_) {
      Error(line_no_, 1, "@header comes once, before the first @frame");
      return;
    }
    header_.emplace();
    header_->line = line_no_;
    in_header_ = true;
  } else if (name == "description") {
    if (has_description_) Error(line_no_, 1, "a second @description");
    has_description_ = true;
    result_.doc.description = VerbatimArg(arg, arg_col);
  } else if (name == "start") {
    // Kept as written, because a name may belong to a frame that comes later; Finish resolves it.
    start_ = {std::string(arg), line_no_};
  } else if (name == "index") {
    if (!need_frame()) return;
    if (in_header_) {
      Error(line_no_, 1, "the header frame has no index terms");
      return;
    }
    const std::string term = strings::UpperCase(VerbatimArg(arg, arg_col));
    if (term.empty() || term.size() > kMaxTerm) {
      Error(line_no_, arg_col, "an index term has 1 to 60 characters");
    } else if (HasLineEnd(term)) {
      Error(line_no_, arg_col, "an index term cannot hold a line end");
    } else {
      f->terms.push_back(term);
    }
  } else if (name == "index-line") {
    const std::string line = VerbatimArg(arg, arg_col);
    if (HasLineEnd(line)) {
      Error(line_no_, arg_col, "an index line cannot hold a line end");
    } else {
      index_raw_.emplace_back(line_no_, line);
    }
  } else if (name == "link") {
    if (!need_frame()) return;
    if (in_header_) {
      Error(line_no_, 1, "the header frame has no links");
      return;
    }
    const std::string line = VerbatimArg(arg, arg_col);
    if (HasLineEnd(line)) {
      Error(line_no_, arg_col, "a definition line cannot hold a line end");
    } else if (line.size() > docstore::kMaxLinkLine) {
      Error(line_no_, arg_col, "a definition line has at most 255 characters");
    } else {
      if (f->explicit_lines.empty()) f->explicit_line = line_no_;
      f->explicit_lines.push_back(line);
    }
  } else if (name == "links") {
    if (!need_frame()) return;
    if (!arg.empty()) Error(line_no_, arg_col, "@links takes nothing after it");
    if (f->explicit_lines.empty()) f->explicit_line = line_no_;
    f->explicit_declared = true;
  } else if (name == "hidden") {
    if (need_frame()) f->in_hidden = true;
  } else if (name == "line-count") {
    if (!need_frame()) return;
    if (auto v = number_arg(INT16_MIN, INT16_MAX)) f->line_count = static_cast<int16_t>(*v);
  } else if (name == "prev" || name == "next") {
    if (!need_frame()) return;
    // Any 32-bit number is taken, even one that is no frame of the document; @line-count likewise
    // takes any 16-bit one.
    if (auto v = number_arg(INT32_MIN, INT32_MAX)) {
      (name == "prev" ? f->prev : f->next) = static_cast<int32_t>(*v);
    }
  } else if (name == "empty-link-file") {
    if (arg == "#" || arg == "0") {
      empty_hash_ = arg == "#";
      empty_hash_line_ = line_no_;
    } else {
      Error(line_no_, arg_col, "@empty-link-file is followed by # or 0");
    }
  } else if (name == "raw") {
    if (arg == "link-file") {
      raw_ = RawKind::kLinkFile;
    } else if (arg == "index-file") {
      raw_ = RawKind::kIndexFile;
    } else if (arg == "location-file") {
      raw_ = RawKind::kLocationFile;
    } else {
      Error(line_no_, arg_col, "@raw is followed by link-file, location-file or index-file");
      return;
    }
    // Reached only for a known kind. After an unknown one raw_ stays kNone, and the lines that
    // follow are read as ordinary source.
    raw_line_ = line_no_;
  } else if (name == "end") {
    Error(line_no_, 1, "@end without @raw");
  } else {
    Error(line_no_, 1, "unknown directive @" + name);
  }
}

// body is what stands between the braces. Only a literal =, | or ! has a meaning, so an escaped
// one is text. Tour|5 gives the text Tour and the target 5, =TOUR a document link to TOUR. Returns
// nullopt, with the error already reported, when the text or command holds a forbidden byte.
std::optional<Link> Parser::ParseLinkBody(const std::vector<Unit>& body, int col) {
  Link link;
  link.line = line_no_;
  link.col = col;
  if (!body.empty() && body[0].literal && body[0].byte == '=') {
    link.kind = LinkKind::kDocument;
    link.text = text::Bytes(std::vector<Unit>(body.begin() + 1, body.end()));
    link.has_target = true;
  } else {
    const auto bar = std::find_if(body.begin(), body.end(),
                                  [](const Unit& u) { return u.literal && u.byte == '|'; });
    link.text = text::Bytes(std::vector<Unit>(body.begin(), bar));
    // An escaped bar is only noted here: BuildGroup refuses it when it makes the definition line
    // itself, but lets it pass in a frame with explicit lines.
    link.bar_in_text = link.text.find('|') != std::string::npos;
    if (bar != body.end()) {
      const std::vector<Unit> target(bar + 1, body.end());
      if (!target.empty() && target[0].literal && target[0].byte == '!') {
        link.kind = LinkKind::kProgram;
        link.command = text::Bytes(std::vector<Unit>(target.begin() + 1, target.end()));
        link.has_target = !link.command.empty();
        if (HasLineEnd(link.command) || HasLinkChar(link.command)) {
          Error(line_no_, target[0].col, "a command cannot hold a line end or a link marker");
          return std::nullopt;
        }
      } else {
        std::string t = text::Bytes(target);
        while (!t.empty() && t.front() == ' ') t.erase(t.begin());
        while (!t.empty() && t.back() == ' ') t.pop_back();
        link.target = t;
        // True even for an empty target, so that ResolveFrame can say that nothing follows the
        // bar.
        link.has_target = true;
      }
    }
  }
  if (HasLinkChar(link.text)) {
    Error(line_no_, col, "a link's text cannot hold a link marker");
    return std::nullopt;
  }
  if (HasLineEnd(link.text)) {
    Error(line_no_, col, "a link's text cannot hold a line end (\\x0D or \\x0A)");
    return std::nullopt;
  }
  return link;
}

// Turns one source line into frame bytes by the cheapest way that fits: the line copied as it
// stands, its units copied, or its units read for links. A line with an error is still added, so
// that the frame's count of lines stays right.
void Parser::TextLine(std::string_view raw) {
  FrameBuild& f = *Current();
  const bool hidden = f.in_hidden;
  // Most lines are printable ASCII without braces or escapes: their bytes are the line as it
  // stands, each character one column.
  if (std::all_of(raw.begin(), raw.end(), [](char c) {
        const auto b = static_cast<uint8_t>(c);
        return b >= 0x20 && b < 0x7F && b != '\\' && b != '{' && b != '}';
      })) {
    if (raw.size() > static_cast<size_t>(docstore::kLineWidth)) {
      Error(line_no_, docstore::kLineWidth + 1, TooLong(raw.size()));
    }
    AddLine(f, hidden, std::string(raw));
    return;
  }
  ScanInto(raw, 1, &units_);
  const std::vector<Unit>& units = units_;
  std::string out;
  out.reserve(units.size());
  // Most lines hold no markup: their bytes are the units' as they stand.
  const bool plain = std::none_of(units.begin(), units.end(), [](const Unit& u) {
    return u.literal && (u.byte == '{' || u.byte == '}' || text::IsLinkByte(u.byte));
  });
  // cols[k] is the source column of out[k]. The two differ after an escape, where \x11 takes four
  // columns in the source and one in the frame.
  std::vector<int> cols;
  if (plain) {
    for (const Unit& u : units) out.push_back(static_cast<char>(u.byte));
  } else {
    cols.reserve(units.size());
  }
  auto put = [&](uint8_t b, int col) {
    out.push_back(static_cast<char>(b));
    cols.push_back(col);
  };
  for (size_t i = 0; i < (plain ? 0 : units.size()); ++i) {
    const Unit& u = units[i];
    if (u.literal && u.byte == '{') {
      size_t j = i + 1;
      while (j < units.size() &&
             !(units[j].literal && (units[j].byte == '}' || units[j].byte == '{')))
        ++j;
      if (j == units.size()) {
        Error(line_no_, u.col, "this link is not closed (a '}' is missing)");
        // The rest of the line is left unread, as where the link ends cannot be known.
        break;
      }
      if (units[j].byte == '{') {
        Error(line_no_, units[j].col, "'{' inside a link (write \\{ for the character)");
        break;
      }
      if (hidden || in_header_) {
        Error(line_no_, u.col,
              std::string(hidden ? "a hidden line" : "the header frame") +
                  " holds no links (write the markers as \\x11 ...)");
        i = j;
        continue;
      }
      const std::vector<Unit> body(units.begin() + static_cast<long>(i) + 1,
                                   units.begin() + static_cast<long>(j));
      std::optional<Link> link = ParseLinkBody(body, u.col);
      if (link) {
        uint8_t start = docstore::kTextLinkStart, end = docstore::kTextLinkEnd;
        if (link->kind == LinkKind::kProgram) {
          start = docstore::kProgramLinkStart;
          end = docstore::kProgramLinkEnd;
        } else if (link->kind == LinkKind::kDocument) {
          start = end = docstore::kDocumentLinkMarker;
        }
        put(start, u.col);
        // text_at is the unit of the text's first byte, past the brace and, for a document link,
        // the =. One unit gives one byte, so the k-th byte has the column of unit text_at + k.
        const size_t text_at = i + 1 + (link->kind == LinkKind::kDocument ? 1 : 0);
        for (size_t k = 0; k < link->text.size(); ++k) {
          put(static_cast<uint8_t>(link->text[k]), units[text_at + k].col);
        }
        put(end, units[j].col);
        f.links.push_back(std::move(*link));
      }
      i = j;
      continue;
    }
    if (u.literal && u.byte == '}') {
      Error(line_no_, u.col, "'}' outside a link (write \\} for the character)");
      continue;
    }
    if (u.literal && text::IsLinkByte(u.byte)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u.byte);
      Error(line_no_, u.col,
            std::string("a link marker character: write {...} for a link, or ") + buf +
                " for the byte itself");
      continue;
    }
    put(u.byte, u.col);
  }
  if (out.size() > static_cast<size_t>(docstore::kLineWidth)) {
    // With a width of 80, index 80 is the first byte too many; markers count, so a link of 79
    // characters is 81 columns. A plain line has no cols, but its units match out one to one.
    Error(line_no_, plain ? units[docstore::kLineWidth].col : cols[docstore::kLineWidth],
          TooLong(out.size()));
  }
  AddLine(f, hidden, std::move(out));
}

void Parser::AddLine(FrameBuild& f, bool hidden, std::string bytes) {
  std::vector<std::string>& target = hidden ? f.hidden : f.visible;
  target.push_back(std::move(bytes));
  // Visible and hidden lines share the frame's slots: 15 and 6 are already too many. The flag
  // keeps each later line from repeating the message.
  if (f.visible.size() + f.hidden.size() > static_cast<size_t>(docstore::kFrameLines) &&
      !f.too_long_reported) {
    f.too_long_reported = true;
    Error(line_no_, 1, "a frame has at most 20 lines");
  }
}

// Digits are a frame number, anything else a name. Without an outline, names_ is complete only
// after the last line, so this must not be called earlier. Reports the error itself and returns
// nullopt.
std::optional<int32_t> Parser::ResolveFrame(std::string_view target, int line, int col) {
  const int32_t last = Last();
  if (IsDecimal(target)) {
    const int64_t n = std::stoll(std::string(target));
    if (n < 1 || n > last) {
      Error(line, col,
            "frame " + std::string(target) + " does not exist (the document has " +
                std::to_string(last) + (last == 1 ? " frame)" : " frames)"));
      return std::nullopt;
    }
    return static_cast<int32_t>(n);
  }
  const std::map<std::string, size_t>& names = outline_ != nullptr ? outline_->names : names_;
  const auto it = names.find(std::string(target));
  if (it == names.end()) {
    Error(line, col,
          target.empty() ? "the target frame is missing after '|'"
                         : "no frame is named " + Shown(target));
    return std::nullopt;
  }
  return static_cast<int32_t>(it->second);
}

// The number 0 stands for the header. Visible lines fill the slots first and hidden ones follow;
// lines beyond the last slot are dropped, as AddLine has already reported them.
docstore::FrameRecord Parser::BuildRecord(FrameBuild& f, int32_t number, int32_t last) {
  docstore::FrameRecord r;
  size_t slot = 0;
  // The lines are moved: a frame's record is built once, when the frame is done.
  for (auto* part : {&f.visible, &f.hidden}) {
    for (std::string& l : *part) {
      if (slot < r.lines.size()) r.lines[slot++] = std::move(l);
    }
  }
  // Hidden lines are not counted: with 3 visible and 2 hidden the count is 3. A frame without
  // visible lines counts 1, unless @line-count says otherwise.
  r.line_count = f.line_count.value_or(static_cast<int16_t>(std::max<size_t>(f.visible.size(), 1)));
  if (number == 0) {
    r.prev_frame = f.prev.value_or(0);
    r.next_frame = f.next.value_or(0);
  } else {
    // By default the frames form a ring: of 5 frames, the first has 5 as previous and the last has
    // 1 as next. A single frame leads to itself both ways.
    r.prev_frame = f.prev.value_or(number == 1 ? last : number - 1);
    r.next_frame = f.next.value_or(number == last ? 1 : number + 1);
  }
  return r;
}

// Makes the definition lines of a frame's links, ordered by PlaceLink. When the lines are given by
// @link, @links or a raw link file, the links are only checked and the frame's own explicit lines
// returned.
std::vector<std::string> Parser::BuildGroup(FrameBuild& f, int32_t number) {
  const bool whole_file = result_.doc.raw_link_file.has_value();
  const bool explicit_group = !f.explicit_lines.empty() || f.explicit_declared || whole_file;
  if (whole_file && (!f.explicit_lines.empty() || f.explicit_declared)) {
    Error(f.explicit_line, 1, "the link file is given whole (@raw link-file): no @link lines");
  }
  std::vector<PlacedLine> placed;
  std::vector<const Link*> owners;  // the link of each placed line
  for (Link& link : f.links) {
    // A document link always carries its description, which is also its text, so it is allowed
    // beside explicit lines.
    const bool is_marker_only = link.kind == LinkKind::kDocument ? false : !link.has_target;
    if (explicit_group) {
      if (!is_marker_only && link.kind != LinkKind::kDocument) {
        Error(link.line, link.col,
              whole_file ? "the link file is given whole (@raw link-file), so links take no target"
                         : "this frame lists its definition lines with @link, so its links take "
                           "no target");
      }
      continue;
    }
    std::string line, marked;
    switch (link.kind) {
      case LinkKind::kText: {
        if (!link.has_target) {
          Error(link.line, link.col, "the link " + Shown(link.text) + " has no target frame");
          continue;
        }
        if (link.bar_in_text) {
          Error(link.line, link.col,
                "a link's text cannot hold '|' (the reader would take what follows as the target)");
          continue;
        }
        const auto n = ResolveFrame(link.target, link.line, link.col);
        if (!n) continue;
        line = docstore::TextLinkLine(number, link.text, *n);
        // The start marker is part of the key, so a text link and a program link with the same
        // text have different keys.
        marked = static_cast<char>(docstore::kTextLinkStart) + link.text;
        break;
      }
      case LinkKind::kProgram:
        if (!link.has_target) {
          Error(link.line, link.col, "the program link " + Shown(link.text) + " has no command");
          continue;
        }
        if (link.bar_in_text) {
          Error(
              link.line, link.col,
              "a link's text cannot hold '|' (the reader would take what follows as the command)");
          continue;
        }
        line = docstore::ProgramLinkLine(number, link.text, link.command);
        marked = static_cast<char>(docstore::kProgramLinkStart) + link.text;
        break;
      case LinkKind::kDocument:
        line = docstore::DocumentLinkLine(number, link.text);
        marked = static_cast<char>(docstore::kDocumentLinkMarker) + link.text;
        break;
    }
    if (line.size() > docstore::kMaxLinkLine) {
      Error(link.line, link.col, "its definition line would be longer than 255 characters");
      continue;
    }
    size_t other = 0;
    if (!PlaceLink(&placed, line, marked, &other)) {
      Error(link.line, link.col,
            "another link " + Shown(link.text) + " of this frame (line " +
                std::to_string(owners[other]->line) +
                ") leads elsewhere; the reader would follow the first for both");
      continue;
    }
    // other is the index the line took, so inserting there keeps owners in step with placed; the
    // message above relies on it to name the right line.
    owners.insert(owners.begin() + static_cast<long>(other), &link);
  }
  std::vector<std::string> lines;
  if (explicit_group) return f.explicit_lines;
  for (PlacedLine& p : placed) lines.push_back(std::move(p.line));
  return lines;
}

}  // namespace

ParseResult ParseSource(std::string_view text, const ParseOptions& options) {
  return Parser(options).Run(text);
}

namespace {

// Calls `line` with each line of `in` (without its line end), read in blocks.
template <typename F>
void EachLine(std::istream& in, F line) {
  std::string pending;
  std::vector<char> buf(1 << 16);
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // The last read usually fails for want of bytes, yet gcount still tells what it got; the loop
    // ends after that block.
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    std::string_view block(buf.data(), got);
    while (!block.empty()) {
      const size_t nl = block.find('\n');
      if (nl == std::string_view::npos) {
        pending.append(block);
        break;
      }
      if (pending.empty()) {
        // The view points into buf and is good only during the call, as the next read overwrites
        // it.
        line(block.substr(0, nl));
      } else {
        pending.append(block.substr(0, nl));
        line(std::string_view(pending));
        pending.clear();
      }
      block.remove_prefix(nl + 1);
    }
  }
  if (!pending.empty()) line(std::string_view(pending));
}

}  // namespace

// The first of two passes. It reports no errors, since Finish is not called, and reads the stream
// to its end, so the second pass needs it back at the start.
SourceOutline OutlineSource(std::istream& in) {
  Parser p = Parser::Counting();
  EachLine(in, [&](std::string_view l) { p.Line(l); });
  return p.Outline();
}

// The outline must come from the same text, as names and the last frame's number are taken from
// it. Frames reach the sink before later errors are found, so what the sink got counts only when
// the result has no errors.
ParseResult ParseSourceStream(std::istream& in, const SourceOutline& outline,
                              const ParseOptions& options, const FrameSink& sink) {
  Parser p(options, &outline, &sink);
  EachLine(in, [&](std::string_view l) { p.Line(l); });
  return p.Finish();
}

}  // namespace fv::source
