#!/usr/bin/env bash
# Checks that every C++ source is formatted with the repository's .clang-format by
# clang-format 14 (other versions lay some constructs out differently). Lists the files
# that are not and fails; `clang-format -i FILE` formats one.
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ] || ! "$format" --version | grep -q 'version 14\.'; then
  echo "check-format: clang-format 14 is needed (bash scripts/install-deps.sh)" >&2
  exit 1
fi

mapfile -d '' files < <(find src tests bench tools fuzz -type f \( -name '*.cpp' -o -name '*.h' \) \
  -print0 | sort -z)
if ! report=$("$format" --dry-run -Werror "${files[@]}" 2>&1); then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<< "$report" | cut -d: -f1 | sort -u |
    sed 's/^/check-format: not formatted: /' >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
