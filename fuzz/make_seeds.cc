// Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/<name>) from the
// store's own encoders and the key names, so the seeds are valid inputs the fuzzer then
// damages. Run by hand after a format change:
//   make_fuzz_seeds fuzz/corpus docs/help/*.fvs
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/frame_renumbering.h"
#include "docstore/journal.h"
#include "docstore/links.h"
#include "docstore/records.h"
#include "docstore/renaming.h"
#include "editor/editor.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/renumber_fixture.h"
#include "platform/keys.h"
#include "source/source.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace {

namespace fs = std::filesystem;
using fv::testing::FixtureDocument;
using fv::testing::TestPlatform;

// Set once, in main, before the first seeding function runs; Seed reads it for each file. While it
// is empty, a seed would land below the current folder instead of the corpus folder.
fs::path out_dir;

// A target is a folder and a name is a file in it. Running the tool again replaces seeds of the
// same name, but a seed whose name is no longer produced stays behind. Two calls with the same
// target and name leave only the second one's bytes.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  const fs::path dir = out_dir / target;
  fs::create_directories(dir);
  // Binary mode matters because the seeds carry CR LF pairs, zero bytes and 0x1A, which have to
  // reach the fuzzer unchanged.
  std::ofstream f(dir / name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened also ends up here, since its stream is already in the failed
  // state and the write does nothing.
  if (!f) throw std::runtime_error("cannot write " + (dir / name).string());
}

// Puts the separator between sections only: n sections give n - 1 separators, so an empty section
// still keeps the place of those after it. Nothing is escaped, so a section must not contain the
// whole separator, or Sections would cut it in two.
std::string Join(const std::vector<std::string>& sections) {
  std::string out;
  for (size_t i = 0; i < sections.size(); ++i) {
    if (i > 0) out += fv::fuzz::kSeparator;
    out += sections[i];
  }
  return out;
}

// The inverse of KeysFromBytes, for key scripts written with key names.
std::string KeyBytes(const std::string& script) {
  std::string error;
  // A mistyped key name yields no keys and stops the whole tool through the exception below, which
  // main does not catch; the seeds written until then remain.
  const auto keys = fv::platform::ParseKeyScript(script, &error);
  if (!keys) throw std::runtime_error("bad key script: " + error);
  std::string out;
  for (const auto& k : *keys) {
    // The type-ahead mark goes out before the key's own bytes, because KeysFromBytes applies it to
    // the key that follows.
    if (k.typeahead) out += '\xFE';
    // Tested before the Alt flag, so an extended key pressed with Alt is written as zero and its
    // scan code, not as an Alt-keypad character.
    if (k.key.ch == 0) {
      out += '\0';
      out += static_cast<char>(k.key.scan);
    } else if (k.key.shift & fv::platform::kShiftAlt || k.key.ch >= 0xFE) {
      // Characters 0xFE and 0xFF need this form even without Alt: written bare they would be read
      // back as prefixes. Character 0xFF thus becomes the two bytes FF FF, and comes back with the
      // Alt flag set.
      out += '\xFF';
      out += static_cast<char>(k.key.ch);
    } else {
      out += static_cast<char>(k.key.ch);
    }
  }
  return out;
}

// The entry as it lies in the catalogue file, so that the result can be appended to the bytes of a
// catalogue.
std::string Record(const fv::docstore::CatalogueEntry& e) {
  const auto r = fv::docstore::EncodeEntry(e);
  return std::string(reinterpret_cast<const char*>(r.data()), r.size());
}

// The files of a small installation: document 1 with a text link, a program link, a
// document link to document 2, a frame marked for deletion and an index; document 2 plain.
struct Installation {
  // Each string is the content of one file. Document 2 has no index lines, hence no index member
  // for it.
  std::string catalogue, doc1, lnk1, loc1, ndx1, doc2, lnk2, loc2, config;
};

// Lets the test fixtures write a real folder and reads the files back, so the links, locations and
// catalogue agree with the frames they describe.
Installation MakeInstallation() {
  using fv::testing::FixtureFrame;
  TestPlatform tp;
  FixtureDocument one;
  one.base_name = "1";
  one.frames = {
      FixtureFrame{{"Welcome to the " + fv::testing::TextLinkMarkup("guide") + ".",
                    "Run " + fv::testing::ProgramLinkMarkup("setup") + " first.",
                    "See also " + fv::testing::DocumentLinkMarkup("Second") + "."}},
      FixtureFrame{{"Frame two", "", "with three lines"}},
      FixtureFrame{{"\x14 marked for deletion"}},
      FixtureFrame{std::vector<std::string>(20, std::string(80, 'w'))},
  };
  // Keyed by frame number, which each link line repeats as its first argument; the two must agree.
  // The text links lead from frame 1 to frame 2 and back.
  one.links = {{1,
                {fv::docstore::TextLinkLine(1, "\x11guide", 2),
                 fv::docstore::ProgramLinkLine(1, "\xAEsetup", "echo setup"),
                 fv::docstore::DocumentLinkLine(1, "Second")}},
               {2, {fv::docstore::TextLinkLine(2, "\x11two", 1)}}};
  one.index_lines = {"FRAME:2", "GUIDE:1", "WELCOME:1"};
  const auto e1 = fv::testing::WriteDocument(tp, one, "First");
  FixtureDocument two;
  two.base_name = "2";
  two.frames = {FixtureFrame{{"The second document"}}};
  const auto e2 = fv::testing::WriteDocument(tp, two, "Second");
  fv::testing::WriteCatalogue(tp, {e1, e2});
  Installation in;
  in.catalogue = tp.ReadFile("docfiles.fv");
  in.doc1 = tp.ReadFile("1.DOC");
  in.lnk1 = tp.ReadFile("1.LNK");
  in.loc1 = tp.ReadFile("1.LOC");
  in.ndx1 = tp.ReadFile("1.NDX");
  in.doc2 = tp.ReadFile("2.DOC");
  in.lnk2 = tp.ReadFile("2.LNK");
  in.loc2 = tp.ReadFile("2.LOC");
  // The first byte is also the first byte of the separator, but 0x01 follows it rather than F, so
  // a joined session is not cut here.
  in.config = std::string("\x1E\x01", 2);
  return in;
}

void KeyDecoderSeeds() {
  const std::vector<std::string> sequences = {
      "a",
      "\x1b",
      "\x1b[A",
      "\x1b[1;5C",
      "\x1bOP",
      "\x1b[15~",
      "\x1b[5;5~",
      "\x1b[27;5;13~",
      "\x1b[13;5u",
      "\x1b[Z",
      "\xc3\xa9",
      "\xe2\x94\x80",
      "\x1b\x31\x1b\x37\x1b\x39x",
      "\x1bOp\x1bOq",
      "\x1b[[A",
      "\x1b[23~",
      "\x1b[1;3P",
      "\x7f\x08\x0d\x0a\x00",
      "\x1b\x1b[B",
      "\x1bx",
  };
  int n = 0;
  // Names come from the position in the list, seq1 to seq20, so a sequence added in the middle
  // shifts the names of those after it.
  for (const std::string& s : sequences) {
    // The leading control byte is built by count, because a "\0" literal taken as a C string would
    // be empty and the byte would be lost.
    Seed("key_decoder", "seq" + std::to_string(++n), std::string(1, '\0') + s);
  }
  Seed("key_decoder", "console", "\x01\x1b[23~\x1b[24~\x1b[[E");
  // Chunks: a byte of length and pause before each.
  Seed("key_decoder", "chunks", std::string("\0\x02\x1b[A\x30\x1b\x10[B\xf0\x1b\x01\x31", 14));
  // Mouse reports: SGR and X10, whole, broken and between keys.
  Seed("key_decoder", "mouse_sgr",
       std::string("\0\x1b[<0;10;5M\x1b[<32;11;5Mx\x1b[<0;300;1234m", 37));
  // The length is given because the literal starts with a zero byte, and it has to match the
  // literal: 1 control byte, three reports of 6 bytes and a 3-byte arrow key make 22.
  Seed("key_decoder", "mouse_x10", std::string("\0\x1b[M *%\x1b[M#*%\x1b[M`!!\x1b[A", 22));
  // The first report lacks one of its three numbers. The X10 report after it wants three more
  // bytes and finds the ESC [ B of an arrow key.
  Seed("key_decoder", "mouse_broken", std::string("\0\x1b[<0;10M\x1b[M\x1b[B\x1b[<35;1;1Ma", 26));
  // A made stream (bit 2): plain keys, then mouse reports of each form, then pieces.
  Seed("key_decoder", "mouse_stream",
       std::string("\x02\x00\x02\x80\x00\x09\x04\x01\x86\x21\x10\x20\x81\x00\x09\x04\x01"
                   "\x84\x03\x05\x05\x85\x00\x05\x05\x05",
                   26));
}

// The sections of a seed are told apart by position alone, so each Join here keeps the section
// order its target expects, with an empty string where a file or text is absent.
void StoreSeeds(const Installation& in) {
  Seed("catalogue", "two_entries", in.catalogue);
  std::string with_deleted = in.catalogue;
  with_deleted += Record(fv::testing::MakeEntry(fv::docstore::kDeleted, "", "3"));
  with_deleted += Record(fv::testing::MakeEntry("Fourth", "C:\\DOCS\\", "4", 7));
  Seed("catalogue", "deleted_record", with_deleted);
  // The header takes up one record's length, so this is a catalogue without documents.
  Seed("catalogue", "header_only", in.catalogue.substr(0, fv::docstore::kCatalogueRecordSize));
  Seed("catalogue", "partial_tail", in.catalogue.substr(0, in.catalogue.size() - 100));
  Seed("catalogue", "marker",
       Record(fv::testing::MakeEntry("Gamma", "DOCS\\", "GAMMA")) + "FV00BEEF.TMP\r\n");

  Seed("frame_file", "document", Join({in.doc1, std::string("\x00guide", 6), in.loc1}));
  // The word is in capitals while frame 2 has it in small letters, so it matches only if case is
  // ignored.
  Seed("frame_file", "search_after",
       Join({in.doc1,
             "\x01"
             "WITH",
             in.loc1}));
  // Seven bytes short, the last frame is incomplete; w is the letter that fills its twenty lines,
  // so the damaged frame itself holds the text looked for.
  Seed("frame_file", "partial", Join({in.doc1.substr(0, in.doc1.size() - 7), "\x02w", ""}));

  Seed("link_files", "merge",
       Join({in.lnk1, in.loc1,
             "\x01" + fv::docstore::TextLinkLine(2, "\x11new", 3) + "\n" +
                 fv::docstore::TextLinkLine(3, "\x11more", 1),
             fv::docstore::TextLinkLine(1, "\x11guide", 2), "\x02",
             "Welcome to the " + fv::testing::TextLinkMarkup("guide")}));
  Seed("link_files", "fresh",
       Join({in.lnk1, in.loc1,
             std::string(1, '\0') + fv::docstore::ProgramLinkLine(1, "\xAErun", "ls"), "", "\x01",
             fv::testing::ProgramLinkMarkup("run") + fv::testing::DocumentLinkMarkup("D")}));
  Seed("link_files", "empty_links", Join({"0\r\n", std::string(8, '\0'), "", "", "", ""}));

  // The new terms are out of order and fall on every side of the existing ones: APPLE before
  // FRAME, INDEX between GUIDE and WELCOME, ZEBRA after WELCOME.
  Seed("index_file", "merge", Join({in.ndx1, "INDEX:3\nZEBRA:1\nAPPLE:2", "guide"}));
  Seed("index_file", "new_index", Join({"", "TERM:1\nOTHER:2", "term"}));
  // Terms out of order, one without a frame number, and three different line ends: CR LF, CR and
  // LF.
  Seed("index_file", "unsorted", Join({"ZED:1\r\nALPHA:2\rBETA\n", "MID:5", ":"}));

  Seed("state_files", "history",
       Join({"1.DOC\r\n2.DOC\r\n\r\n", "12\r\n0\r\n\r\n", std::string("\x1E\x01", 2)}));
  Seed("state_files", "no_links", Join({"A\r\nB\r\nC\r\n", "", "\x07"}));

  std::string paths;
  for (const char* p : {"C:\\DOCS\\Guide.doc", "docs\\sub\\..\\..\\README", "D:\\", "C:..\\x.",
                        "\\tmp\\", "E:\\x", ".\\a\\.\\b\\", "C:", "..", "D:Sub", "/DOCS/sub/"}) {
    // Appending the C string leaves out its terminator, so the zero byte is added by hand; it ends
    // each path, the last one included.
    paths += p;
    paths += '\0';
  }
  Seed("dos_path", "paths", paths);
}

void ConvertSeeds() {
  std::string lines;
  for (int i = 1; i <= 45; ++i) lines += "Line " + std::to_string(i) + "\r\n";
  Seed("convert", "lines", lines);
  // The literal is split after the byte order mark because C, a and f are hex digits, which the
  // escape before them would otherwise take in.
  Seed("convert", "utf8",
       "\xEF\xBB\xBF"
       "Caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x80\nna\xC3\xAFve\n");
  // Covers each line end in one text, then a tab, a form feed, link marker characters, trailing
  // blanks and two 0x1A bytes, the DOS end-of-file character.
  Seed("convert", "mixed_ends",
       "one\rtwo\nthree\r\n\tfour\x0c\x11link\x10 \xAE\xAF\xF0  \r\n\x1A\x1A");
  // The first line is far wider than an 80-column screen; the second is 82 characters long but
  // only 79 once its trailing blanks are dropped.
  Seed("convert", "long_line", std::string(200, 'x') + "\n" + std::string(79, 'y') + "   \n");
  Seed("convert", "cp437", "\xB3\xC4\xDA\xBF\r\n\x80\x81\r\n");
  Seed("convert", "empty", "");
}

void SessionSeeds(const Installation& in) {
  // One scripted session: flags becomes the control byte in front of the key bytes for the reader
  // and editor targets.
  struct Script {
    const char* name;
    char flags;
    const char* keys;
  };
  const Script reader[] = {
      {"choose_and_page", 0, "1 Enter PgDn PgDn PgUp C-PgUp Esc"},
      {"follow_links", 1, "Tab Enter Esc Tab Tab Enter Shift-Tab Left Up Right Down Enter"},
      {"document_link", 1, "Tab Tab Tab Enter PgDn Esc A-F2 Enter Esc"},
      {"search_text", 1, "C-q f 'three' Enter C-q f Enter C-q C-f 'zzz' Enter ~Esc"},
      {"index", 1, "C-F10 'guide' Enter Enter A-F10 Down Enter Esc"},
      {"lists_and_help", 3, "C-F2 Down Enter F1 C-F1 A-F2 Esc"},
      {"start_frame", 9, "PgDn PgDn PgDn PgDn PgDn Esc"},
      {"catalogue_typing", 0, "'2' Enter Esc 'x' Backspace '1' Enter Esc Esc"},
  };
  // A flags value of 0 still yields a byte, so the key script starts at the second byte in every
  // seed. The files follow in a fixed order.
  for (const Script& s : reader) {
    Seed("reader_session", s.name,
         Join({std::string(1, s.flags) + KeyBytes(s.keys), in.catalogue, in.doc1, in.lnk1, in.loc1,
               in.ndx1, in.doc2, in.lnk2, in.loc2, in.config}));
  }

  // Every script but hang_up ends with F10 y. That one just stops after typing and leaving the
  // frame, so its keys run out in the middle of the session.
  const Script editor[] = {
      {"type_and_link", 0, "1 Enter Right Right F4 y Right F4 PgDn C-F5 y F10 y"},
      {"new_frame_link", 0, "1 Enter 'Hello' C-Enter F4 y Right Right F4 C-Enter F5 F10 y"},
      {"program_link", 0, "1 Enter Right Right F6 y 'ls' Enter F10 y"},
      {"delete_link", 0, "1 Enter Tab F9 y F10 y"},
      {"blocks", 0, "1 Enter Down C-k b Down Down C-k k c C-k c PgDn C-k v F10 y"},
      {"block_files", 0, "1 Enter C-k b Down C-k w 'OUT.TXT' Enter C-k r 'T.TXT' Enter F10 y"},
      {"index_terms", 0, "1 Enter C-F5 y '3' Enter Enter C-F6 y Enter C-F7 y F10 y"},
      {"search", 0, "1 Enter C-Q f 'three' Enter y F10 y"},
      {"frames", 0, "1 Enter PgDn PgDn C-F3 '2' Enter C-PgUp Ctrl-End Ins 'XY' Del F10 y"},
      {"menus", 0, "1 Enter Esc Right Right Enter Down Enter Esc Esc b Enter F10 y"},
      {"drawing", 0, "1 Enter F2 Right Right F2 F3 s Down Down F3 F10 y"},
      {"document_info", 0, "1 Enter A-F8 Enter 'OTHER' Enter F10 y"},
      {"hang_up", 0, "1 Enter 'typed but not saved' PgDn"},
      {"fvnew", 1, "'New document' Enter 'NEWDOC' Enter 'Some text' C-Enter F10 y"},
  };
  for (const Script& s : editor) {
    Seed("editor_session", s.name,
         Join({std::string(1, s.flags) + KeyBytes(s.keys), in.catalogue, in.doc1, in.lnk1, in.loc1,
               in.ndx1, in.config, "Imported line one\r\nline two\r\n"}));
  }

  const Script info[] = {
      {"rename", 0, "1 '1' Enter Enter Enter 'GUIDE.DOC' Enter Enter Enter x"},
      {"describe", 0, "1 '2' Enter 'New description' Enter Enter Enter Enter Enter x"},
      {"start_frame", 0, "1 '1' Enter Enter Enter Enter '3' Enter Enter x"},
      {"import", 0, "2 'Imported' Enter 'IMPORT.DOC' Enter x"},
      {"import_taken", 0, "2 'First' Enter '1.DOC' Enter x"},
      {"delete", 0, "3 '1' Enter y x"},
      {"delete_listed", 0, "3 Enter PgDn '2' Enter y x"},
  };
  // Here the first section is the key script alone: the flags of this table are all 0 and are not
  // written.
  for (const Script& s : info) {
    Seed("info_session", s.name,
         Join({KeyBytes(s.keys), in.catalogue, in.doc1, in.lnk1, in.loc1, in.ndx1, in.doc2}));
  }
}

// Sources: the help documents' own (given as arguments) and the decompiled installation;
// documents: the installation's files as sections.
void SourceSeeds(const Installation& in, const std::vector<std::string>& source_files) {
  // Only the stem of the path goes into the seed's name, so two sources with the same file name in
  // different folders would overwrite each other.
  for (const std::string& path : source_files) {
    std::ifstream f(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Seed("source", fs::path(path).stem().string() + "_source", text);
  }
  TestPlatform tp;
  tp.WriteFile("1.DOC", in.doc1);
  tp.WriteFile("1.LNK", in.lnk1);
  tp.WriteFile("1.LOC", in.loc1);
  tp.WriteFile("1.NDX", in.ndx1);
  const auto r = fv::source::Decompile(tp.platform().fs, fv::source::FilesFor("", "1"), nullptr);
  Seed("source", "installation_source", r.source);
  // Frame, link, location and index file, in the order the source target writes them out.
  Seed("source", "installation_files", Join({in.doc1, in.lnk1, in.loc1, in.ndx1}));
  Seed("source", "plain_files", Join({in.doc2, in.lnk2, in.loc2, ""}));
}

}  // namespace

// The journals an editor leaves when it dies in the middle of a session (a child that ends
// with _exit), on the document of the journal target; each as the whole file and as the
// body alone, which the target gives a head.
void JournalSeeds() {
  using fv::testing::FixtureFrame;
  const struct {
    const char* name;
    const char* keys;
  } sessions[] = {
      {"link_made",
       "1 Enter End Left Left Left Left Left F4 y Right Right Right Right Right F4 "
       "PgDn F5 Enter"},
      {"frame_appended", "1 Enter Ctrl-Enter 'Four' PgUp"},
      {"frame_edited", "1 Enter PgDn 'more' PgDn"},
      {"link_deleted", "1 Enter PgDn PgDn F9 y"},
  };
  // The head is the first 20 bytes of a journal. A shorter one would make substr throw, so no body
  // seed is ever made from an incomplete head.
  const auto seed = [](const std::string& name, const std::string& journal) {
    Seed("journal", name, journal);
    Seed("journal", name + "_body", journal.substr(20));
  };
  for (const auto& s : sessions) {
    // Each session gets a new folder and document, since the one before has left its edits and
    // journal in its own.
    TestPlatform tp;
    FixtureDocument d;
    d.base_name = "1";
    d.frames = {FixtureFrame{{"Go " + fv::testing::TextLinkMarkup("Two") + " or Fresh"}},
                FixtureFrame{{"Frame two"}}, FixtureFrame{{fv::testing::TextLinkMarkup("Back")}}};
    d.links[1] = {fv::docstore::TextLinkLine(1, "Two", 2)};
    d.links[3] = {fv::docstore::TextLinkLine(3, "Back", 1)};
    d.index_lines = {"BACK:3", "TWO:2"};
    const auto e = fv::testing::WriteDocument(tp, d);
    fv::testing::WriteCatalogue(tp, {e});
    // The child has its own copy of memory but works in the same folder on disk, which is how its
    // journal reaches the parent.
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork");
    if (pid == 0) {
      tp.Keys(s.keys);
      // Any exception has to stop here: let out, it would unwind through the child's copy of this
      // function and run the destructors that _exit is there to skip.
      try {
        fv::editor::RunEdit(tp.platform(), {});
      } catch (...) {
      }
      // Ends the child without destructors or exit handlers, so its copy of the test platform
      // cannot clean up the folder the parent is about to read.
      _exit(77);
    }
    int status = 0;
    // The journal may be read only once the child has ended. Its exit status is not looked at; the
    // presence of the journal file decides whether the session counts.
    waitpid(pid, &status, 0);
    if (!tp.Exists(fv::docstore::JournalFilePath(e))) {
      throw std::runtime_error(std::string("no journal after ") + s.name);
    }
    seed(s.name, tp.ReadFile(fv::docstore::JournalFilePath(e)));
  }
  // A journal built by hand to fill many fields at once. Its numbers fit together: the document
  // had three frames, and frame 4 is both the last and the first new one.
  fv::docstore::SessionJournal j;
  j.links_changed = j.index_changed = true;
  j.last_frame = 4;
  j.first_new_frame = 4;
  fv::docstore::FrameImage image;
  image.number = 4;
  image.frame.line_count = 1;
  image.frame.lines[0] = "new";
  // The new last frame follows frame 3 and leads round to frame 1.
  image.frame.prev_frame = 3;
  image.frame.next_frame = 1;
  j.frames = {image};
  j.links = {fv::docstore::TextLinkLine(1, "Two", 2), fv::docstore::TextLinkLine(4, "Four", 1)};
  j.deleted = {fv::docstore::TextLinkLine(3, "Back", 1)};
  // The frames that the links above belong to: 1 and 4 from the changed links, 3 from the deleted
  // one.
  j.taken_frames = {1, 3, 4};
  j.index_entries = {"FOUR:4", "NEW:4"};
  seed("everything", fv::docstore::EncodeJournal(j));
  fv::docstore::SessionJournal fresh;
  fresh.last_frame = 1;
  seed("new_document", fv::docstore::EncodeJournal(fresh));
}

// Markers of the rename target's installation (documents 1 and 2 in the folder, 3 in DOCS\),
// each after the byte that chooses its record.
void RenameMarkerSeeds() {
  using fv::testing::MakeEntry;
  const auto seed = [](const std::string& name, int32_t record,
                       const fv::docstore::CatalogueEntry& before,
                       const fv::docstore::CatalogueEntry& after, std::string letters) {
    fv::docstore::RenameMarkerContent c{before, after, {}};
    const auto all = fv::docstore::DocumentFileMoves(before, after);
    // A letter's position in FLONJ picks the move at the same index: F is 0, O is 2, J is 4. This
    // relies on DocumentFileMoves keeping that order, and a letter outside the five would index
    // past the end. No letters means a marker without moves.
    for (const char l : letters) c.moves.push_back(all[std::string("FLONJ").find(l)]);
    // Record numbers start at 1 but the choosing byte starts at 0, so record 3 is written as byte
    // 2.
    Seed("rename_marker", name,
         std::string(1, static_cast<char>(record - 1)) + fv::docstore::EncodeRenameMarker(c));
  };
  // The entries as the installation has them. In renamed_back such an entry is the after side, so
  // the marker describes a rename to the name the document already carries.
  const auto one = MakeEntry("One", "", "1"), two = MakeEntry("Two", "", "2");
  const auto three = MakeEntry("Three", "DOCS\\", "3");
  seed("renamed", 1, one, MakeEntry("One", "", "FIRST"), "FLON");
  seed("described", 2, two, MakeEntry("Second", "", "2"), "");
  seed("renamed_back", 2, MakeEntry("Two", "", "OLD"), two, "FLON");
  seed("in_folder", 3, three, MakeEntry("Three", "DOCS\\", "THIRD"), "FLONJ");
}

// Markers of real renumberings of the renumber target's document 1, taken at the moment the
// marker has its name.
void RenumberMarkerSeeds() {
  // Thrown from the hook only to leave RenumberFrames halfway; being a type of its own, it cannot
  // be confused with a real error, which passes the catch below and ends the tool.
  struct Stop {};
  const auto seed = [](const std::string& name, auto order_of) {
    TestPlatform tp;
    const auto entries = fv::fuzz::WriteRenumberInstallation(tp);
    fv::docstore::RenumberHooks hooks;
    hooks.after_operation = [](std::string_view op) {
      // Stopping at this operation leaves the marker on disk for the ReadFile below, before the
      // renumbering can go on to finish.
      if (op == "marker in place") throw Stop{};
    };
    try {
      fv::docstore::RenumberFrames(tp.platform().fs, entries[0], 1, order_of(), hooks);
    } catch (const Stop&) {
    }
    Seed("renumber_marker", name, tp.ReadFile("1.RNM"));
  };
  seed("deleted", [] { return fv::docstore::OrderWithout(4, {false, false, false, true, false}); });
  seed("inserted", [] { return fv::docstore::OrderWithInsertAfter(4, 2); });
  seed("moved", [] { return fv::docstore::OrderWithMove(4, 4, 1); });
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds CORPUS_DIR [SOURCE.fvs...]\n");
    return 2;
  }
  // Made absolute at once, so that a later change of the current folder cannot send seeds
  // elsewhere.
  out_dir = fs::absolute(argv[1]);
  const Installation in = MakeInstallation();
  KeyDecoderSeeds();
  StoreSeeds(in);
  ConvertSeeds();
  SessionSeeds(in);
  // The range is empty when no sources are given; the check of argc above guarantees that argv + 2
  // does not lie beyond argv + argc.
  SourceSeeds(in, std::vector<std::string>(argv + 2, argv + argc));
  JournalSeeds();
  RenameMarkerSeeds();
  RenumberMarkerSeeds();
  return 0;
}
