/*
 * Builds a small demo installation from documents held in the code as text with link markup. The
 * command line is checked first and the target folder made current, since the paths used after
 * that are relative to it. Each document is then parsed line by line into visible text with marker
 * bytes and into link definitions, from which its frame, link, location and index files are
 * written. Documents that have a description also get a catalogue record; the help text has none
 * and exists just as files. Failures while writing are thrown as exceptions and are not caught
 * here.
 */
#include "demo/demo.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/index_file.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "strings/strings.h"

namespace fv::demo {

namespace {

// The reader redraws its frame as soon as a program link's command ends, so every demo
// command waits for Enter to let its output be read.
const std::string kPause = "; echo; printf 'Press Enter to go back to the reader '; read answer";

// Builds the target of a program link. The leading "!" is what ParseMarkup looks for to tell a
// command from a frame number, so Run("date") gives "!date" followed by the pause. A command must
// not hold a closing brace, which would end the markup early; a "|" is fine, as the markup is
// split at the first one.
std::string Run(std::string_view command) { return "!" + std::string(command) + kPause; }

// Link targets are frame numbers counted from 1 in the order of the list below, so inserting or
// moving a frame means renumbering the links and the index lines. A link written with "=" names
// the other document by its description, which has to stay the same in both places.
DemoDocument Tour() {
  DemoDocument d;
  d.description = "Welcome to Folivane";
  d.directory = "DOCS\\";
  d.frame_file = "TOUR.DOC";
  d.base_name = "TOUR";
  d.frames = {
      {
          "                          Welcome to Folivane",
          "                          ===================",
          "",
          "A document is a ring of frames, one screen page each. The text between two",
          "arrow markers is a link; the highlighted one is the link under the cursor.",
          "",
          "  Tab, Right, Down        move to the next link",
          "  Shift-Tab, Left, Up     move to the previous link",
          "  Enter                   follow the link",
          "  PgDn, PgUp              next and previous frame",
          "  Esc                     back from another document, or leave the reader",
          "",
          "Start here:  {How links work|2}   {Searching the text|3}   {The index|4}",
          "             {History and other keys|5}",
          "",
          "A program link runs a shell command:   {Show today's date|" + Run("date") + "}",
          "A document link opens another one:     {=The Lighthouse Keeper}",
          "                                       {=Program Link Corner}",
          "",
          "F1 shows the reader's help at any time.",
      },
      {
          "How links work",
          "--------------",
          "",
          "There are three kinds of links:",
          "",
          "  {A text link|3} leads to another frame of the same document.",
          "  A program link runs a shell command and comes back:  {Say hello|" +
              Run("echo Hello from a program link") + "}",
          "  A document link opens another document:  {=Program Link Corner}",
          "",
          "Esc returns from a document opened by a document link, to the frame you",
          "left it from.",
          "",
          "Every link you follow is kept in the history: Alt-F2 lists it and Enter",
          "on an entry takes you there again. Ctrl-F2 lists the links of a frame.",
          "",
          "{Back to the start|1}                                         {Next page|3}",
      },
      {
          "Searching the text",
          "------------------",
          "",
          "Ctrl-Q then F asks for a text and shows the first frame, from frame 1 on,",
          "that holds it in any case; the cursor stands on the text found. Ctrl-Q F",
          "and Enter again (the same text) goes on with the next frame that holds it.",
          "",
          "Try it: search for  lantern  -- it is on this frame and on frame 5.",
          "",
          "Esc stops a long search; Esc in the prompt only leaves the prompt.",
          "",
          "{Back to the start|1}                                         {Next page|4}",
      },
      {
          "The index",
          "---------",
          "",
          "A document may carry an index of terms, each of which names a frame.",
          "",
          "  Alt-F10    lists the index; Up and Down choose a term, Enter goes to",
          "             its frame, Esc closes the list.",
          "  Ctrl-F10   asks for a term and goes to the frame of the first index",
          "             line that holds it. Try  history  or  search.",
          "",
          "{Back to the start|1}                                         {Next page|5}",
      },
      {
          "History and other keys",
          "----------------------",
          "",
          "  Alt-F2     the links you followed in this document",
          "  Ctrl-F2    the link lines of this frame",
          "  Ctrl-PgUp  back to the frame the document opened at",
          "  Ctrl-F1    a shell; type exit to come back",
          "  F1         the reader's help",
          "",
          "The keeper's lantern is mentioned here too, for the repeated search.",
          "",
          "{Back to the start|1}",
      },
  };
  // Each line is a term, a colon and its frame. LANTERN stands twice because the word is on frames
  // 3 and 5, as the search page tells the user; HISTORY and SEARCH must stay, since the index page
  // suggests trying them.
  d.index_lines = {"WELCOME:1",        "LINKS:2",   "TEXT LINKS:2", "PROGRAM LINKS:2",
                   "DOCUMENT LINKS:2", "SEARCH:3",  "LANTERN:3",    "LANTERN:5",
                   "INDEX:4",          "HISTORY:5", "SHELL:5",      "HELP:5"};
  return d;
}

// The target of the tour's link "=The Lighthouse Keeper"; its own first frame links back by the
// tour's description, so a change to either description has to be made in both documents.
DemoDocument Lighthouse() {
  DemoDocument d;
  d.description = "The Lighthouse Keeper";
  d.directory = "DOCS\\";
  d.frame_file = "LIGHT.DOC";
  d.base_name = "LIGHT";
  d.frames = {
      {
          "The Lighthouse Keeper",
          "=====================",
          "",
          "On a rock at the edge of the chart stood a lighthouse, and in it lived a",
          "keeper who had not spoken to anyone for a year. Every evening he climbed",
          "the hundred and twelve steps, trimmed the wick and lit the lantern.",
          "",
          "One night a small boat came out of the fog.",
          "",
          "{Turn the page|2}",
          "",
          "",
          "Esc takes you back to the document you came from:  {=Welcome to Folivane}",
      },
      {
          "The boat held a girl with a basket of letters, every one addressed to the",
          "lighthouse. \"Nobody knew who to give them to,\" she said, \"so I brought",
          "them all.\"",
          "",
          "The keeper read them by the lantern until morning.",
          "",
          "{Turn the page|3}                                      {The beginning|1}",
      },
      {
          "In the morning he wrote one answer to all of them and gave it to the girl.",
          "It said: the light is on, every night, for everyone.",
          "",
          "                                   THE END",
          "",
          "{The beginning|1}",
      },
  };
  d.index_lines = {"BOAT:1", "KEEPER:1", "LETTERS:2", "ANSWER:3"};
  return d;
}

// Has no index lines, so no index file is written for it. The link with the missing command still
// waits for Enter, because the pause is joined with ";" and the shell goes on to it after a
// failure.
DemoDocument Programs() {
  DemoDocument d;
  d.description = "Program Link Corner";
  d.directory = "DOCS\\";
  d.frame_file = "PROGRAMS.DOC";
  d.base_name = "PROGRAMS";
  d.frames = {
      {
          "Program Link Corner",
          "===================",
          "",
          "Each of these links runs a harmless shell command and waits for Enter",
          "before the reader comes back:",
          "",
          "  {Show today's date|" + Run("date") + "}",
          "  {Say hello|" + Run("echo Hello from a program link") + "}",
          "  {List the installation folder|" + Run("ls -l") + "}",
          "  {Name this machine|" + Run("uname -a") + "}",
          "",
          "A command that fails comes back as well:  {Try a missing command|" +
              Run("no-such-command-here") + "}",
          "",
          "{More about program links|2}",
          "",
          "Back to the tour:  {=Welcome to Folivane}",
      },
      {
          "More about program links",
          "------------------------",
          "",
          "The command of a program link runs through the command interpreter named",
          "by COMSPEC, or your SHELL, in the installation folder. The history (Alt-F2)",
          "shows program links with their own marker; Enter on one runs it again.",
          "",
          "{Back to the list|1}",
      },
  };
  return d;
}

// Description and directory stay empty on purpose: without a description WriteDemo gives the
// document no catalogue record, and without a directory its files land in the installation folder
// itself, beside the catalogue.
DemoDocument ReaderHelp() {
  DemoDocument d;
  d.frame_file = "fvread.doc";
  d.base_name = "fvread";
  d.frames = {
      {
          "Folivane Reader Help                                      Esc leaves the help",
          "====================",
          "",
          "  Tab, Right, Down       next link of the frame",
          "  Shift-Tab, Left, Up    previous link of the frame",
          "  Enter                  follow the highlighted link",
          "  Esc                    back from a document link; at the first document",
          "                         it leaves the reader",
          "  PgDn                   next frame",
          "  PgUp                   previous frame",
          "  Ctrl-PgUp              the frame the reader started at",
          "",
          "{More keys|2}",
      },
      {
          "Folivane Reader Help, more keys",
          "===============================",
          "",
          "  Ctrl-Q F               search the text of the document (again: next frame)",
          "  Ctrl-F10               search the index",
          "  Alt-F10                the index list",
          "  Alt-F2                 the links followed so far (the history)",
          "  Ctrl-F2                the link lines of the frame",
          "  Ctrl-F1                a shell; exit returns to the reader",
          "  F1                     this help",
          "",
          "Letters for terminals that keep function keys for themselves:",
          "  Space b  next, previous frame   / n  search, the same search again",
          "  i I      index search, list     h l  history, the frame's links",
          "  ! ?      shell, help            q    quit at once (after a question)",
          "  Home     the start frame        Ctrl-L  paint the screen anew",
          "",
          "{Back to the first keys|1}",
      },
  };
  return d;
}

// Creates the host folder for a DOS directory, parents included. The name has to end with a
// backslash, since its last character is cut off before the translation: "DOCS\" becomes "DOCS". A
// folder that already exists is no error, so several documents can share one.
void MakeFolder(const platform::DosFileSystem& fs, const std::string& dos_dir) {
  if (dos_dir.empty()) return;
  std::string host;
  const int rc = fs.ToHost(dos_dir.substr(0, dos_dir.size() - 1), &host);
  if (rc != 0) throw platform::IoError(rc, dos_dir);
  // The overload with an error code does not throw for a file system error, so the failure can be
  // turned into the same IoError, with a DOS error number, as the other failures here.
  std::error_code ec;
  std::filesystem::create_directories(host, ec);
  if (ec) throw platform::IoError(platform::DosErrorFromErrno(ec.value()), dos_dir);
}

}  // namespace

// Turns one line of markup into the text shown on the screen and the definitions for the link
// file. On frame 2, "{Next page|3}" becomes "Next page" between the two text link markers, plus a
// definition that leads from frame 2 to frame 3. Definitions come out in the order of the links on
// the line. There is no escape for an opening brace, so plain text cannot hold one; broken markup
// throws std::invalid_argument.
ParsedLine ParseMarkup(std::string_view line, int32_t frame) {
  ParsedLine out;
  size_t i = 0;
  while (i < line.size()) {
    const size_t open = line.find('{', i);
    // No further link: the rest of the line is plain text and is copied as it stands.
    if (open == std::string_view::npos) {
      out.text += line.substr(i);
      break;
    }
    const size_t close = line.find('}', open);
    if (close == std::string_view::npos) throw std::invalid_argument("unclosed link markup");
    out.text += line.substr(i, open - i);
    const std::string_view body = line.substr(open + 1, close - open - 1);
    // A document link has no separate target: the description is both the text shown and the name
    // looked for. It is tested before the search for "|", which such a link does not have. The
    // same marker byte opens and closes it, unlike the other two kinds.
    if (!body.empty() && body[0] == '=') {
      const std::string_view description = body.substr(1);
      out.text += static_cast<char>(docstore::kDocumentLinkMarker);
      out.text += description;
      out.text += static_cast<char>(docstore::kDocumentLinkMarker);
      out.definitions.push_back(docstore::DocumentLinkLine(frame, description));
    } else {
      // Splits at the first "|", so the link text cannot hold one while a command after it can, as
      // in a shell pipe.
      const size_t bar = body.find('|');
      if (bar == std::string_view::npos) throw std::invalid_argument("link without target");
      const std::string_view text = body.substr(0, bar), target = body.substr(bar + 1);
      // The "!" picks the program link and is cut off before the command goes into the definition;
      // any other target is read as a frame number.
      if (!target.empty() && target[0] == '!') {
        out.text += static_cast<char>(docstore::kProgramLinkStart);
        out.text += text;
        out.text += static_cast<char>(docstore::kProgramLinkEnd);
        out.definitions.push_back(docstore::ProgramLinkLine(frame, text, target.substr(1)));
      } else {
        out.text += static_cast<char>(docstore::kTextLinkStart);
        out.text += text;
        out.text += static_cast<char>(docstore::kTextLinkEnd);
        out.definitions.push_back(
            docstore::TextLinkLine(frame, text, strings::TextToNumber(target)));
      }
    }
    // Goes on right behind the closing brace, so a line can hold several links with text between
    // them.
    i = close + 1;
  }
  return out;
}

// The order decides the catalogue record numbers: the tour gets record 1, the lighthouse 2 and the
// program links 3. The reader help gets none.
std::vector<DemoDocument> DemoDocuments() {
  return {Tour(), Lighthouse(), Programs(), ReaderHelp()};
}

// Writes the files of one document below the current folder of fs. The order matters: parsing the
// frames collects the link definitions, the link file is written from these, and the location file
// is rebuilt from the finished link file.
void WriteDemoDocument(const platform::DosFileSystem& fs, const DemoDocument& doc) {
  MakeFolder(fs, doc.directory);
  const int32_t last = static_cast<int32_t>(doc.frames.size());
  // Link definitions by frame number. The map keeps the frames in ascending order, and a frame
  // without links gets no entry.
  std::map<int32_t, std::vector<std::string>> groups;

  docstore::FrameFile frames;
  const std::string frame_path = doc.directory + doc.frame_file;
  if (const int rc = frames.Create(fs, frame_path); rc != 0)
    throw platform::IoError(rc, frame_path);
  // Frame numbers start at 1 but the vector at 0, hence the n - 1 below.
  for (int32_t n = 1; n <= last; ++n) {
    const auto& lines = doc.frames[static_cast<size_t>(n - 1)];
    if (lines.size() > static_cast<size_t>(docstore::kFrameLines)) {
      throw std::invalid_argument("a demo frame has more than 20 lines");
    }
    docstore::FrameRecord f;
    for (size_t k = 0; k < lines.size(); ++k) {
      ParsedLine parsed = ParseMarkup(lines[k], n);
      // Measured after parsing, as the markup does not count: "{Next page|3}" is 13 characters in
      // the source but takes 11 in the frame, nine for the text and one for each marker.
      if (parsed.text.size() > static_cast<size_t>(docstore::kLineWidth)) {
        throw std::invalid_argument("a demo line is longer than 80 characters");
      }
      f.lines[k] = parsed.text;
      for (auto& d : parsed.definitions) groups[n].push_back(std::move(d));
    }
    // A frame without lines is still stored with a count of 1.
    f.line_count = static_cast<int16_t>(lines.empty() ? 1 : lines.size());
    // Closes the ring: with five frames, frame 1 has 5 before it and frame 5 has 1 after it. A
    // single frame is its own neighbour on both sides.
    f.prev_frame = n == 1 ? last : n - 1;
    f.next_frame = n == last ? 1 : n + 1;
    frames.Write(n, f);
  }
  frames.Close();

  const std::string link_path = doc.directory + doc.base_name + ".LNK";
  platform::DosFile links;
  if (const int rc = links.Create(fs, link_path); rc != 0) throw platform::IoError(rc, link_path);
  // A document without links gets a link file with the single line "0" instead of an empty one.
  if (groups.empty()) {
    links.WriteLine("0");
  } else {
    // Each frame with links starts a group with "#", followed by its definitions. The program link
    // document gives "#" and seven lines for frame 1, then "#" and one line for frame 2.
    for (const auto& [frame, lines] : groups) {
      links.WriteLine("#");
      for (const auto& l : lines) links.WriteLine(l);
    }
  }
  links.Close();

  const std::string location_path = doc.directory + doc.base_name + ".LOC";
  docstore::LocationFile locations;
  if (const int rc = locations.Create(fs, location_path); rc != 0) {
    throw platform::IoError(rc, location_path);
  }
  // Entry 0 is included, so that a frame's number is also its position: five frames give six zero
  // entries.
  for (int32_t n = 0; n <= last; ++n) locations.Append(0);
  locations.Close();
  // Both files are closed by now, as the rebuild works from their paths and needs the link file
  // complete.
  docstore::RebuildLocationFile(fs, link_path, location_path);

  // The index is merged into an existing one; a rerun must not double its lines.
  const std::string index_path = doc.directory + doc.base_name + ".NDX";
  // Done before the check for index lines, so a document that no longer has any also loses the
  // index left by an earlier run.
  platform::EraseFile(fs, index_path);
  if (!doc.index_lines.empty()) {
    if (const int rc = docstore::WriteIndexFile(fs, index_path, doc.index_lines); rc != 0) {
      throw platform::IoError(rc, index_path);
    }
  }
}

// Expects the installation folder to be the current one already, as the catalogue is created
// without a path.
void WriteDemo(const platform::DosFileSystem& fs) {
  const std::vector<DemoDocument> docs = DemoDocuments();
  docstore::Catalogue catalogue;
  if (const int rc = catalogue.Create(fs); rc != 0) {
    throw platform::IoError(rc, docstore::kCatalogueName);
  }
  // Goes up only when a record is written, so a document without a description leaves no gap in
  // the numbering.
  int32_t record = 1;
  for (const DemoDocument& doc : docs) {
    WriteDemoDocument(fs, doc);
    if (doc.description.empty()) continue;
    docstore::CatalogueEntry e;
    e.description = doc.description;
    e.directory = doc.directory;
    e.frame_file = doc.frame_file;
    e.base_name = doc.base_name;
    e.start_frame = 1;
    catalogue.Write(record++, e);
  }
  catalogue.Close();
}

// Returns 0 when the demo is written, 1 when the folder cannot be used or already holds a
// catalogue, and 2 for a wrong command line.
int RunDemo(platform::DosFileSystem& fs, std::ostream& out, std::ostream& err,
            const platform::Args& args) {
  bool force = false;
  std::vector<std::string> folders;
  for (const std::string& a : args) {
    if (a == "--force") {
      force = true;
    } else {
      // Anything but --force counts as a folder, so "--forse DEMO" makes two folders and ends with
      // the usage line.
      folders.push_back(a);
    }
  }
  if (folders.size() != 1) {
    err << "usage: fvdemo [--force] FOLDER\n";
    return 2;
  }
  const std::string& folder = folders[0];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The folder has to exist before it can become the current one; if creating it failed, the
  // change is not tried.
  if (ec || fs.ChangeDir(folder) != 0) {
    err << "fvdemo: cannot use the folder " << folder << "\n";
    return 1;
  }
  // Somebody's installation must not be replaced by the demo unasked.
  if (!force && platform::FileExists(fs, docstore::kCatalogueName)) {
    err << "fvdemo: " << folder << " already holds a catalogue (docfiles.fv); "
        << "--force writes the demo over it\n";
    return 1;
  }
  WriteDemo(fs);
  out << "Demo installation written to " << folder << "\n";
  return 0;
}

}  // namespace fv::demo
