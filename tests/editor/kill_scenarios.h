// What the kill and full-disk tests of the editor share: scripted sessions cut into the
// commands that change the document, an editor killed (its process ended without its session
// end), the next fvedit that finishes what the killed one left, and a check of the document's
// files afterwards: every link that was made is there and reachable, the ring is closed, no
// side file is left.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/catalogue.h"
#include "docstore/frame_file.h"
#include "docstore/index_file.h"
#include "docstore/links.h"
#include "editor/editor.h"
#include "editor/editor_scenario.h"
#include "platform/dos_file.h"
#include "source/source.h"
#include "support/docstore_fixtures.h"
#include "support/test_platform.h"

namespace fv::editor {

// A link as the files must show it: its definition line in the group of its frame and its
// marked text in the frame.
struct ExpectedLink {
  int32_t frame = 0;
  std::string line;
  std::string markup;
};

// One command of a session (its keys end where the key loop is back), and what the document
// holds once it has completed.
struct Step {
  std::string keys;
  std::vector<ExpectedLink> made{};
  std::vector<ExpectedLink> gone{};
  std::vector<std::string> terms{};  // index terms of frame 1
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

// The key-script tokens of `script` (a quoted text is one token).
inline std::vector<std::string> Tokens(std::string_view script) {
  std::vector<std::string> out;
  std::string token;
  bool quoted = false;
  for (const char c : script) {
    if (c == '\'') quoted = !quoted;
    if (c == ' ' && !quoted) {
      if (!token.empty()) out.push_back(token);
      token.clear();
      continue;
    }
    token += c;
  }
  if (!token.empty()) out.push_back(token);
  return out;
}

// The document every session starts from: three frames, frame 1 of ten lines; frame 1 links
// "Two" to frame 2, frame 3 links "Back" to frame 1.
inline const ExpectedLink kTwo{1, docstore::TextLinkLine(1, "Two", 2),
                               testing::TextLinkMarkup("Two")};
inline const ExpectedLink kBack{3, docstore::TextLinkLine(3, "Back", 1),
                                testing::TextLinkMarkup("Back")};

inline void InstallSweepDocument(testing::TestPlatform& tp) {
  std::vector<std::string> first = {"Go " + testing::TextLinkMarkup("Two") + " or Fresh",
                                    "Second line"};
  for (int i = 3; i <= 10; ++i) first.push_back("Line " + std::to_string(i) + " of frame one");
  InstallDocument(tp,
                  {testing::FixtureFrame{first}, testing::FixtureFrame{{"Frame two", "More"}},
                   testing::FixtureFrame{{testing::TextLinkMarkup("Back")}}},
                  {{1, {kTwo.line}}, {3, {kBack.line}}});
}

// What a session of `steps` has established once its first `done` steps have completed.
struct Established {
  std::vector<ExpectedLink> links;
  std::vector<ExpectedLink> gone;
  std::vector<std::string> terms;
};

inline Established After(const std::vector<Step>& steps, size_t done) {
  Established e;
  e.links = {kTwo, kBack};
  const auto drop = [](std::vector<ExpectedLink>& from, const ExpectedLink& l) {
    std::erase_if(from, [&](const ExpectedLink& x) { return x.line == l.line; });
  };
  for (size_t i = 0; i < done && i < steps.size(); ++i) {
    for (const ExpectedLink& l : steps[i].gone) {
      drop(e.links, l);
      e.gone.push_back(l);
    }
    for (const ExpectedLink& l : steps[i].made) {
      drop(e.gone, l);
      e.links.push_back(l);
    }
    for (const std::string& t : steps[i].terms) e.terms.push_back(t);
  }
  return e;
}

// The links of the starting document that no step of `steps` touches: they must survive any
// kill.
inline Established Untouched(const std::vector<Step>& steps) {
  Established e;
  for (const ExpectedLink& l : {kTwo, kBack}) {
    bool touched = false;
    for (const Step& s : steps) {
      for (const ExpectedLink& g : s.gone) touched = touched || g.line == l.line;
    }
    if (!touched) e.links.push_back(l);
  }
  return e;
}

// The catalogue's record 1 as it stands.
inline docstore::CatalogueEntry EntryOne(const testing::TestPlatform& tp) {
  const std::string bytes = tp.ReadFile(docstore::kCatalogueName);
  const size_t at = docstore::kCatalogueRecordSize;
  if (bytes.size() < at + docstore::kCatalogueRecordSize) return {};
  return docstore::DecodeEntry(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

// Lines of `bytes` from `offset` on, up to the next "#" line.
inline std::vector<std::string> GroupAt(const std::string& bytes, size_t offset) {
  std::vector<std::string> out;
  while (offset < bytes.size()) {
    const size_t end = bytes.find("\r\n", offset);
    const std::string line = bytes.substr(offset, end == std::string::npos ? end : end - offset);
    if (line == "#") break;
    out.push_back(line);
    if (end == std::string::npos) break;
    offset = end + 2;
  }
  return out;
}

// The platform creates a file under a hidden name (".fv" pid "." serial) and renames it onto
// its own at once; a kill between the two leaves that name behind, empty.
inline bool IsEmptyCreateTemp(const std::filesystem::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  if (name.rfind(".fv", 0) != 0 || !entry.is_regular_file() || entry.file_size() != 0) {
    return false;
  }
  const size_t dot = name.find('.', 3);
  return dot != std::string::npos && dot > 3 && name.find_first_not_of("0123456789", 3) == dot &&
         name.find_first_not_of("0123456789", dot + 1) == std::string::npos;
}

// What is wrong with the document of record 1 after the next editor has finished with it:
// empty when every link of `want` is there and reachable, none of want.gone is, the index
// holds want.terms, the document passes fvdoc's check, the ring closes and no side file is
// left over (`stray_creates`, when given, counts the empty create names of the kill instead).
inline std::string CheckDocument(testing::TestPlatform& tp, const Established& want,
                                 int* stray_creates = nullptr) {
  std::ostringstream wrong;
  const docstore::CatalogueEntry e = EntryOne(tp);
  const platform::DosFileSystem& fs = tp.platform().fs;
  const source::DocumentFiles files{docstore::FrameFilePath(e), docstore::LinkFilePath(e),
                                    docstore::LocationFilePath(e), docstore::IndexFilePath(e)};
  try {
    const std::vector<std::string> descriptions = {e.description};
    for (const std::string& f : source::CheckDocument(fs, files, &descriptions)) {
      wrong << "check: " << f << "; ";
    }
  } catch (const platform::IoError& err) {
    return std::string("check: ") + err.what();
  }

  // The ring as PgDn walks it, and PgUp back.
  docstore::FrameFile frames;
  if (frames.Open(fs, files.frame, false) != 0) return "no frame file";
  const int32_t last = frames.LastFrame();
  std::vector<docstore::FrameRecord> f(static_cast<size_t>(last + 1));
  for (int32_t n = 1; n <= last; ++n) f[static_cast<size_t>(n)] = frames.Read(n);
  frames.Close();
  int32_t at = 1;
  for (int32_t step = 0; step < last; ++step) {
    const int32_t next = f[static_cast<size_t>(at)].next_frame;
    if (next < 1 || next > last) {
      wrong << "frame " << at << " goes on to " << next << "; ";
      break;
    }
    if (f[static_cast<size_t>(next)].prev_frame != at) {
      wrong << "frame " << next << " goes back to " << f[static_cast<size_t>(next)].prev_frame
            << ", not " << at << "; ";
    }
    at = next;
  }
  if (at != 1) wrong << "the ring does not come back to frame 1; ";

  const std::string lnk = tp.Exists(files.link) ? tp.ReadFile(files.link) : "";
  const std::string loc = tp.Exists(files.location) ? tp.ReadFile(files.location) : "";
  if (loc.size() != static_cast<size_t>(last + 1) * 4) {
    wrong << "location file of " << loc.size() << " bytes for " << last << " frames; ";
  }
  for (const ExpectedLink& l : want.links) {
    const std::string where = "link " + l.line.substr(l.line.find('@') + 2) + ": ";
    if (l.frame > last) {
      wrong << where << "no frame " << l.frame << "; ";
      continue;
    }
    bool shown = false;
    const docstore::FrameRecord& fr = f[static_cast<size_t>(l.frame)];
    for (int k = 0; k < docstore::LineCount(fr); ++k) {
      shown = shown || fr.lines[static_cast<size_t>(k)].find(l.markup) != std::string::npos;
    }
    if (!shown) wrong << where << "marker not in frame " << l.frame << "; ";
    const size_t rec = static_cast<size_t>(l.frame) * 4;
    const int32_t offset =
        rec + 4 <= loc.size()
            ? docstore::DecodeInt32(reinterpret_cast<const uint8_t*>(loc.data() + rec))
            : 0;
    const std::vector<std::string> group =
        offset > 0 ? GroupAt(lnk, static_cast<size_t>(offset)) : std::vector<std::string>{};
    if (std::find(group.begin(), group.end(), l.line) == group.end()) {
      wrong << where
            << (lnk.find(l.line) == std::string::npos ? "no definition line"
                                                      : "not in its frame's group")
            << "; ";
    }
  }
  for (const ExpectedLink& l : want.gone) {
    if (lnk.find(l.line) != std::string::npos) {
      wrong << "deleted link " << l.line.substr(l.line.find('@') + 2) << " is back; ";
    }
  }
  const std::string ndx = tp.Exists(files.index) ? tp.ReadFile(files.index) : "";
  for (const std::string& t : want.terms) {
    size_t count = 0;
    for (size_t p = 0; (p = ndx.find(t, p)) != std::string::npos; p += t.size()) ++count;
    if (count != 1) wrong << "index term " << t << " " << count << " times; ";
  }

  // Nothing but the catalogue and the document's own files.
  std::set<std::string> allowed = {docstore::kCatalogueName};
  for (const std::string& path : {files.frame, files.link, files.location, files.index}) {
    allowed.insert(platform::DosFileSystem::SplitPath(path).name +
                   platform::DosFileSystem::SplitPath(path).ext);
  }
  for (const auto& entry : std::filesystem::directory_iterator(tp.dir())) {
    const std::string name = entry.path().filename().string();
    if (allowed.count(name)) continue;
    if (stray_creates != nullptr && IsEmptyCreateTemp(entry)) {
      ++*stray_creates;
      continue;
    }
    wrong << name << " left; ";
  }
  return wrong.str();
}

constexpr char kSessionFinished[] = "Interrupted Session Completed - Press A Key";

// The next fvedit on the document: record 1, Enter for the message about an interrupted
// session when it shows, and the session end. Its outcome as a table gives it.
inline std::string NextEdit(testing::TestPlatform& tp) {
  const bool journal = tp.Exists(docstore::JournalFilePath(EntryOne(tp)));
  bool message = false;
  int fed = 0;
  tp.Keys("1 Enter");
  tp.on_present = [&] {
    // An editor that will not end runs out of keys instead of looping.
    if (tp.KeysLeft() != 0 || ++fed > 3) return;
    if (!message && tp.ScreenHas(kSessionFinished)) {
      message = true;
      tp.Keys("Enter");
    } else {
      tp.Keys("F10 y");
    }
  };
  std::string outcome;
  try {
    const int rc = RunEdit(tp.platform(), {});
    outcome = rc == 0 ? "" : "fvedit ended with " + std::to_string(rc);
  } catch (const std::exception& err) {
    outcome = std::string("fvedit: ") + err.what();
  }
  tp.on_present = nullptr;
  if (!outcome.empty()) return outcome;
  if (message != journal) {
    return journal ? "a journal but no message" : "a message without a journal";
  }
  return message ? "finished" : "nothing to finish";
}

// Runs `body` in a child process, as fvedit would be run; the child ends with _exit (77
// when the body returns), so nothing of this process's own clean-up runs there. Returns the
// wait status.
inline int InChild(const std::function<void()>& body,
                   const std::function<void(pid_t)>& meanwhile = nullptr) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    try {
      body();
    } catch (...) {
    }
    _exit(77);
  }
  if (meanwhile) meanwhile(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// fvedit on record 1 and `keys`, killed when it waits for a key that the script does not
// hold: no unwinding, no session end.
inline void EditThenKill(testing::TestPlatform& tp, std::string_view keys) {
  InChild([&] {
    tp.Keys("1 Enter");
    tp.Keys(keys);
    tp.on_present = [&] {
      if (tp.KeysLeft() == 0) _exit(77);
    };
    RunEdit(tp.platform(), {});
  });
}

// The keys of a whole session and where each step ends, in keys read.
struct Script {
  std::string keys;                    // "1 Enter" first
  std::vector<std::string> tokens;     // of the steps
  std::vector<size_t> token_end_keys;  // keys read, "1 Enter" included, after token i
  std::vector<size_t> step_end_keys;   // keys read, "1 Enter" included, when step i is done
};

inline Script ScriptOf(const Scenario& sc) {
  Script s;
  s.keys = "1 Enter";
  testing::TestPlatform count;
  count.Keys("1 Enter");
  for (size_t i = 0; i < sc.steps.size(); ++i) {
    for (const std::string& t : Tokens(sc.steps[i].keys)) {
      s.tokens.push_back(t);
      s.keys += " " + t;
      count.Keys(t);
      s.token_end_keys.push_back(count.KeysLeft());
    }
    s.step_end_keys.push_back(count.KeysLeft());
  }
  return s;
}

}  // namespace fv::editor
