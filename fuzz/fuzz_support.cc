/*
 * Turns one fuzz input into files and a key script for a test platform, and ends the process when
 * a check fails. SetUpSession chains the steps: the input is cut into sections, the first gives a
 * flag byte and the keys, and the others become files. Path characters are replaced in typed keys
 * and in the catalogue's path fields before either reaches the platform. PrepareProcess belongs
 * before the first input, ForgetRunReports after a run, since its state is process-wide.
 */
#include "fuzz/fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "docstore/records.h"
#include "platform/orderly_end.h"
#include "platform/program.h"

namespace fv::fuzz {

// The last section keeps any further separators: with a limit of 2, a, b and c joined by
// separators give a, then b and c still joined. The result has at least one element, and its views
// need the caller's buffer to stay alive.
std::vector<std::string_view> Sections(std::string_view data, size_t max_sections) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < max_sections) {
    const size_t at = data.find(kSeparator);
    if (at == std::string_view::npos) break;
    out.push_back(data.substr(0, at));
    data.remove_prefix(at + kSeparator.size());
  }
  out.push_back(data);
  return out;
}

std::string_view SectionAt(const std::vector<std::string_view>& sections, size_t i) {
  return i < sections.size() ? sections[i] : std::string_view();
}

// A marker byte as the very last byte is an ordinary character. 0xFE makes no key itself but flags
// the next one: 0xFE, 'a', 'b' give 'a' with typeahead and 'b' without.
std::vector<platform::ScriptedKey> KeysFromBytes(std::string_view bytes, size_t max_keys) {
  constexpr uint8_t kExtended = 0, kTypeahead = 0xFE, kAltCode = 0xFF;
  std::vector<platform::ScriptedKey> keys;
  bool typeahead = false;
  for (size_t i = 0; i < bytes.size() && keys.size() < max_keys; ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    const bool has_next = i + 1 < bytes.size();
    const auto next = has_next ? static_cast<uint8_t>(bytes[i + 1]) : uint8_t{0};
    platform::Key key;
    if (b == kTypeahead && has_next) {
      typeahead = true;
      continue;
    } else if (b == kExtended && has_next) {
      key.scan = next;
      ++i;
    } else if (b == kAltCode && has_next) {
      key.ch = next;
      key.shift = platform::kShiftAlt;
      ++i;
    } else {
      key.ch = b;
    }
    keys.push_back({key, typeahead});
    typeahead = false;
  }
  return keys;
}

namespace {

bool IsPathChar(uint8_t c) { return c == '\\' || c == '/' || c == ':'; }

}  // namespace

void KeepKeysInFolder(std::vector<platform::ScriptedKey>& keys) {
  for (auto& k : keys) {
    if (IsPathChar(k.key.ch)) k.key.ch = '_';
  }
}

// Replaces byte for byte, so record offsets stay put. The start frame is spared because one of its
// bytes may equal ':' by value; an incomplete last record is left as it is.
std::string CatalogueInFolder(std::string_view bytes) {
  // The description (a Str255, 256 bytes) comes first and the start frame (4 bytes) last;
  // the path fields lie between.
  constexpr size_t kPathsAt = 256, kPathsEnd = docstore::kCatalogueRecordSize - 4;
  std::string out(bytes);
  for (size_t record = 0; record + docstore::kCatalogueRecordSize <= out.size();
       record += docstore::kCatalogueRecordSize) {
    for (size_t i = record + kPathsAt; i < record + kPathsEnd; ++i) {
      if (IsPathChar(static_cast<uint8_t>(out[i]))) out[i] = '_';
    }
  }
  return out;
}

void PrepareProcess() {
  struct stat st;
  if (std::getenv("TMPDIR") == nullptr && stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) &&
      access("/dev/shm", W_OK) == 0) {
    setenv("TMPDIR", "/dev/shm", 1);
  }
}

void ForgetRunReports() {
  (void)platform::TakeEndReports();
  platform::ClearOrderlyEnd();
}

void WriteIfGiven(testing::TestPlatform& tp, std::string_view relative, std::string_view bytes) {
  if (!bytes.empty()) tp.WriteFile(relative, bytes);
}

// A file whose size cannot be read, such as a missing one, counts as whole, and so does an empty
// one. The size must not be 0.
bool WholeRecords(const testing::TestPlatform& tp, std::string_view relative, size_t size) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(tp.Path(relative), ec);
  return ec || bytes % size == 0;
}

// Aborting makes libFuzzer record the input as a crash.
void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// Section i + 1 belongs to files[i], and files[0] must be the catalogue. An empty control section
// gives flags 0 and no keys.
uint8_t SetUpSession(testing::TestPlatform& tp, std::string_view data,
                     const std::vector<const char*>& files, size_t max_keys) {
  const auto sections = Sections(data, 1 + files.size());
  const std::string_view control = SectionAt(sections, 0);
  for (size_t i = 0; i < files.size(); ++i) {
    std::string bytes(SectionAt(sections, i + 1));
    if (i == 0) bytes = CatalogueInFolder(bytes);
    WriteIfGiven(tp, files[i], bytes);
  }
  auto keys = KeysFromBytes(control.substr(control.empty() ? 0 : 1), max_keys);
  KeepKeysInFolder(keys);
  tp.RawKeys(keys);
  return control.empty() ? 0 : static_cast<uint8_t>(control[0]);
}

}  // namespace fv::fuzz
