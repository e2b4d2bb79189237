// The writers of the link file and the location file: the "#" groups, the merge of an
// editing session into the old file, the deletion pass, and the session end that puts the
// new link file and location file in place so that a kill at any moment leaves both old or
// both new (or a leftover that the next editor start completes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/records.h"
#include "platform/dos_fs.h"

namespace fv::docstore {

// Temporary files beside the document's files.
std::string MergeFilePath(const CatalogueEntry& e);        // directory + base name + ".MRG"
std::string DeletionFilePath(const CatalogueEntry& e);     // directory + "d.lnk"
std::string NewLocationFilePath(const CatalogueEntry& e);  // directory + base name + ".NLO"

enum class DeletionResult {
  kApplied,
  kNotALinkFile,  // the first line is not "#": nothing removed ("ERROR in Link File")
};

// Every writer below creates its output anew, writes it completely and syncs it to the
// disk. On a failure the output file is removed and the IoError is passed on; the files it
// reads are never changed.

// "#", then `sorted_lines` with a "#" line wherever the text before the first "@" changes.
void WriteLinkGroups(const platform::DosFileSystem& fs, std::string_view out_path,
                     const std::vector<std::string>& sorted_lines);
// The old link file's groups with the session's: a frame that has session lines gets those
// instead of its old group, every other group is copied unchanged, in ascending frame order.
void WriteMergedLinks(const platform::DosFileSystem& fs, std::string_view old_path,
                      std::string_view out_path, const std::vector<std::string>& sorted_lines);
// The deletion pass: lines equal to an entry of `deleted` and lines equal to the line
// written before them are dropped, and the "#" lines are set again between frames.
DeletionResult WriteLinksWithoutDeleted(const platform::DosFileSystem& fs, std::string_view in_path,
                                        std::string_view out_path,
                                        const std::vector<std::string>& deleted);
// A copy of the location file with the records of `cleared_frames` set to 0 and the groups
// of the link file at `link_path` rebuilt into it.
void WriteRebuiltLocations(const platform::DosFileSystem& fs, std::string_view link_path,
                           std::string_view location_path, std::string_view out_path,
                           const std::vector<int32_t>& cleared_frames);

// The same passes as whole operations on the link file: the output is written to the
// temporary file and then takes the link file's name in one atomic step.
void WriteLinkFile(const platform::DosFileSystem& fs, std::string_view link_path,
                   std::string_view temp_path, const std::vector<std::string>& sorted_lines);
void MergeLinkFile(const platform::DosFileSystem& fs, std::string_view link_path,
                   std::string_view merge_path, const std::vector<std::string>& sorted_lines);
// On kNotALinkFile the link file stays as it was and no temporary file is left.
DeletionResult ApplyLinkDeletions(const platform::DosFileSystem& fs, std::string_view link_path,
                                  std::string_view temp_path,
                                  const std::vector<std::string>& deleted);
// The link file of a document without links: the single line "0".
void WriteEmptyLinkFile(const platform::DosFileSystem& fs, std::string_view link_path,
                        std::string_view temp_path);

// What an editing session hands to its end.
struct LinkSessionEnd {
  std::vector<std::string> lines;     // the session's definition lines, sorted
  std::vector<std::string> deleted;   // DeletedLinks
  std::vector<int32_t> taken_frames;  // frames whose old lines the session took
  bool merge = false;                 // merge into the old link file instead of writing it anew
};

// The link-file rewrite of a session end. The new link file is built in ".MRG" (merge or
// fresh write, then the deletion pass through "d.lnk"), the new location records in ".NLO",
// both complete on disk before the link file is replaced, then the location file is
// replaced. A kill before the link file's replace leaves both old files; a kill between
// the two replaces leaves ".NLO" alone, which RecoverLinkFiles puts in place. An IoError
// is passed on; before the link file's replace the temporary files are removed first. Each
// step is named to the file system's step hook just before it runs.
DeletionResult RewriteLinkFiles(const platform::DosFileSystem& fs, const CatalogueEntry& e,
                                const LinkSessionEnd& session);

// Completes or discards what an interrupted RewriteLinkFiles left, before the editor opens
// the document's link files: ".NLO" without ".MRG" is put in place as the location file;
// with ".MRG" the rewrite never reached the link file and both are removed.
void RecoverLinkFiles(const platform::DosFileSystem& fs, const CatalogueEntry& e);

}  // namespace fv::docstore
