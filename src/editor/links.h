// Text and program links: the session's definition lines, the pending text link, link
// deletion and the link part of the journal (links.cc).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "docstore/journal.h"
#include "docstore/links.h"

namespace fv::editor {

struct EditorState;

constexpr int kSessionLinkSlots = 125;
constexpr int kNewLinkLimit = 100;  // new links are refused from this many lines on
constexpr int kDeletedLinkSlots = 25;
constexpr int kDeletedLinkLimit = 24;

struct LinkSession;

// What a cancelled text link gives back: the session's links as they were before F4 began,
// taken again only when nothing changed them after the marking ended.
struct PendingLinkUndo {
  std::shared_ptr<const LinkSession> before;  // before F4's question was answered
  std::shared_ptr<const LinkSession> after;   // when the marking ended
};

// The links of the editing session.
struct LinkSession {
  // SessionLinks: slots 1..n hold definition lines; slot 0 is exchange space.
  std::array<std::string, kSessionLinkSlots + 1> session_links{};
  int session_link_count = 0;       // n
  std::string pending_link_record;  // PendingLinkRecord
  std::string pending_link_text;    // PendingLinkText
  bool link_pending = false;        // LinkPending
  bool links_changed = false;       // LinksChanged
  // DeletedLinks: slots 1..k; slot 0 is exchange space.
  std::array<std::string, kDeletedLinkSlots + 1> deleted_links{};
  int deleted_link_count = 0;      // k
  bool deletions_pending = false;  // DeletionsPending
  // Frames whose definition lines were taken into the session. Their location records read
  // as 0 for the session, but the file keeps the old offsets until the session end rewrites
  // it, so an editor that dies leaves every link reachable as before.
  std::set<int32_t> taken_frames;
  PendingLinkUndo undo;  // while link_pending
};

void TakeFrameLinks(EditorState& s, int32_t frame);
void MakeTextLink(EditorState& s);
void CompleteTextLink(EditorState& s);
// Gives up the pending text link (Ctrl-F4): its two markers leave the source frame, and the
// session's links are as before F4 unless another command changed them since.
void CancelPendingLink(EditorState& s);
void MakeProgramLink(EditorState& s);
void DeleteLink(EditorState& s);
// Sorts lines 1..n of a slot list by source frame, exchanging through slot 0.
template <size_t N>
void SortLinkRecords(std::array<std::string, N>& list, int n);
// The link part of the journal: the session's lines sorted as the link file gets them, with
// the old lines of frames the session has lines for but never took, and the deletions.
void JournalLinks(EditorState& s, docstore::SessionJournal& journal);
// Appends a definition line to SessionLinks (the caller checked the limit).
void AddSessionLink(EditorState& s, std::string line);
// A link made in the session: as AddSessionLink, but a line deleted earlier in the session
// is taken back from DeletedLinks instead of being added a second time.
void AddNewSessionLink(EditorState& s, std::string line);
// Whether a new link may be made; otherwise the two "Link Array is Full" messages are shown.
bool RoomForNewLink(EditorState& s);
// Whether TakeFrameLinks(frame) and then `new_lines` more lines fit in the 125 slots of
// SessionLinks; otherwise "Link Array is Full" and the advice to end the session are shown.
// A command that takes a frame's lines asks first, so that a refusal changes nothing.
bool RoomForFrameLinks(EditorState& s, int32_t frame, int new_lines);

template <size_t N>
void SortLinkRecords(std::array<std::string, N>& list, int n) {
  // A selection sort with the exchanges through slot 0: lines of one frame may change their
  // order, and that order is what the link file receives.
  for (int i = 1; i < n; ++i) {
    int j = i;
    int32_t smallest = docstore::SourceFrame(list[static_cast<size_t>(i)]);
    for (int k = i + 1; k <= n; ++k) {
      const int32_t f = docstore::SourceFrame(list[static_cast<size_t>(k)]);
      if (f < smallest) {
        smallest = f;
        j = k;
      }
    }
    if (j != i) {
      list[0] = list[static_cast<size_t>(i)];
      list[static_cast<size_t>(i)] = list[static_cast<size_t>(j)];
      list[static_cast<size_t>(j)] = list[0];
    }
  }
}

}  // namespace fv::editor
