#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev
      libbenchmark-dev tmux ncurses-term locales clang libclang-rt-dev clang-format git
      # the checks of make test beside the compiler's
      clang-tidy shellcheck
      # the browser tests (chromium, node, html5lib, tidy), the package's (dpkg-shlibdeps, lintian)
      chromium nodejs dpkg-dev file lintian python3-html5lib tidy)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
