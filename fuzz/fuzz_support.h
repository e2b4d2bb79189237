// What the fuzz targets share: one input cut into the files of an installation, key scripts
// from bytes, and program runs on the test platform that end when their keys run out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "support/test_platform.h"

namespace fv::fuzz {

// Between the sections of an input: rare in documents, and found by the fuzzer's comparison
// tracing.
inline constexpr std::string_view kSeparator =
    "\x1E"
    "FV\x1E";

// The input cut at each separator, at most `max_sections` pieces (the last keeps the rest).
std::vector<std::string_view> Sections(std::string_view data, size_t max_sections);
// Section i, empty when the input has fewer.
std::string_view SectionAt(const std::vector<std::string_view>& sections, size_t i);

// Keys from bytes, as the keyboard BIOS delivers them: 0 and a scan code is an extended key,
// 0xFF and a byte is that character with the Alt flag (an Alt-keypad code), 0xFE makes the
// key after it type-ahead; every other byte is that character. At most `max_keys` keys.
std::vector<platform::ScriptedKey> KeysFromBytes(std::string_view bytes, size_t max_keys);

// A program under fuzzing must not reach files outside its installation folder: path
// separators and drive colons typed into its prompts become '_', so every name it is given
// stays a name in the current folder.
void KeepKeysInFolder(std::vector<platform::ScriptedKey>& keys);
// The same for the path fields (directory, frame file, base name) of every whole record of
// a catalogue; the descriptions keep every byte.
std::string CatalogueInFolder(std::string_view bytes);

// Before the first run: temporary folders in memory when the machine has /dev/shm, so the
// runs' files and syncs cost no disk.
void PrepareProcess();

// After a program run: forgets what it left for the end-of-program report, which would
// otherwise pile up over millions of runs.
void ForgetRunReports();

// Writes `bytes` as `relative` in the platform's folder unless the section is empty (an
// empty section stands for a missing file).
void WriteIfGiven(testing::TestPlatform& tp, std::string_view relative, std::string_view bytes);

// Whether a file of the folder holds a whole number of records of `size` bytes (a missing
// file does).
// The set-up of a whole program session: the first section is a control byte and the key
// script, each further section the bytes of files[i] (the catalogue kept to the folder), the
// keys in the scripted platform. Returns the control byte (0 without one).
uint8_t SetUpSession(testing::TestPlatform& tp, std::string_view data,
                     const std::vector<const char*>& files, size_t max_keys);

bool WholeRecords(const testing::TestPlatform& tp, std::string_view relative, size_t size);

// Stops the run with a report when `condition` is false: a fault the sanitizers cannot see.
void Check(bool condition, const char* what);

}  // namespace fv::fuzz
