#!/usr/bin/env bash
# Checks that the C++ sources keep the one format of .clang-format (Debian 12's clang-format,
# version 14): prints each place that differs and fails. `clang-format -i FILE` mends a file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang-format
git ls-files -z -- 'src/*.h' 'src/*.cpp' 'apps/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp' \
                   'fuzz/*.h' 'fuzz/*.cpp' |
  xargs -0 clang-format --dry-run --Werror
echo "every C++ source keeps the format of .clang-format"
