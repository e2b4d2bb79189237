// Where a document's folder lies against the installation (the folder of the catalogue,
// every program's current folder): stored relative to it, an installation can be moved or
// copied as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_fs.h"

namespace fv::docstore {

// Whether a stored folder names its place from a root or a drive ("\DOCS\", "C:\DOCS\",
// "/tmp/docs/") rather than from the installation.
bool IsAbsoluteFolder(std::string_view folder);

// The form in which a folder typed or given for a new document is stored: with backslashes
// only and a final one; inside the installation relative to it ("DOCS\", ".\" for the
// installation itself), elsewhere the full path.
std::string StoredFolder(const platform::DosFileSystem& fs, std::string_view folder);

// Whether a stored folder is absolute and lies outside the installation, so that the
// installation cannot be moved without it.
bool OutsideInstallation(const platform::DosFileSystem& fs, std::string_view folder);

// `folder` made relative when it is absolute and lies in `old_place` (where the installation
// was, in DOS or host form; names compared without regard to ASCII case); otherwise empty.
std::string RelocatedFolder(std::string_view folder, std::string_view old_place);

// The name under which a catalogue rewrite is written before it takes the catalogue's place.
extern const char kRelocatingName[];

// Makes every folder of the catalogue that lies in `old_place` relative to the installation.
// The new catalogue is written whole beside the old one, put on the disk and then takes its
// name in one step, under the catalogue lock: a failure or a kill leaves the old catalogue as
// it was. Returns the number of entries changed (nothing is written when none is), or
// kDocumentsInUse (nothing written) while a document is being edited: the session would
// write its entry into the catalogue replaced. Throws IoError (also when there is no
// catalogue).
constexpr int32_t kDocumentsInUse = -1;
int32_t RelocateCatalogue(const platform::DosFileSystem& fs, std::string_view old_place);

}  // namespace fv::docstore
