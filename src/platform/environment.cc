/*
 * Keeps NAME=VALUE strings in their given order and finds names by linear search. FromProcess
 * copies the strings out of environ, so a later Set changes this copy and not the running process.
 * Get and Set both settle on the first string with the exact name, so Get sees what Set wrote even
 * when a name occurs twice.
 */
#include "platform/environment.h"

#include <unistd.h>

#include "platform/ascii.h"

namespace fv::platform {

namespace {

// The name part of a NAME=VALUE string (the whole string when it has no '=').
std::string_view NameOf(std::string_view entry) {
  size_t eq = entry.find('=');
  return eq == std::string_view::npos ? entry : entry.substr(0, eq);
}

// Only the first '=' splits: "A=b=c" gives "b=c". Both "A=" and a bare "A" give an empty string.
std::string ValueOf(std::string_view entry) {
  size_t eq = entry.find('=');
  return eq == std::string_view::npos ? std::string() : std::string(entry.substr(eq + 1));
}

}  // namespace

Environment Environment::FromProcess() {
  std::vector<std::string> strings;
  for (char** p = environ; p != nullptr && *p != nullptr; ++p) strings.emplace_back(*p);
  return Environment(std::move(strings));
}

std::optional<std::string> Environment::Get(std::string_view name) const {
  for (const std::string& s : strings_) {
    if (NameOf(s) == name) return ValueOf(s);
  }
  return std::nullopt;
}

std::optional<std::string> Environment::GetIgnoreCase(std::string_view name) const {
  for (const std::string& s : strings_) {
    if (EqualIgnoreCase(NameOf(s), name)) return ValueOf(s);
  }
  return std::nullopt;
}

void Environment::Set(std::string_view name, std::string_view value) {
  std::string entry = std::string(name) + "=" + std::string(value);
  for (std::string& s : strings_) {
    if (NameOf(s) == name) {
      s = std::move(entry);
      return;
    }
  }
  strings_.push_back(std::move(entry));
}

}  // namespace fv::platform
