// The process environment as an ordered list of NAME=VALUE strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fv::platform {

class Environment {
 public:
  Environment() = default;
  explicit Environment(std::vector<std::string> strings) : strings_(std::move(strings)) {}
  static Environment FromProcess();

  const std::vector<std::string>& Strings() const { return strings_; }
  // Value of the first string whose name equals `name` exactly.
  std::optional<std::string> Get(std::string_view name) const;
  // As Get, but the name is compared without regard to ASCII case.
  std::optional<std::string> GetIgnoreCase(std::string_view name) const;
  void Set(std::string_view name, std::string_view value);
  // NAME=VALUE strings for a child's environment (execve form).
  std::vector<std::string> ToVector() const { return strings_; }

 private:
  std::vector<std::string> strings_;
};

}  // namespace fv::platform
