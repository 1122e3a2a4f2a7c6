#!/usr/bin/env bash
# Fails on any C++ file git tracks that .clang-format would change, naming each one.
# --fix rewrites those files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

FORMAT=${CLANG_FORMAT:-}
if [ -z "$FORMAT" ]; then
  for f in clang-format-14 clang-format; do
    if command -v "$f" >/dev/null; then FORMAT=$f; break; fi
  done
fi
[ -n "$FORMAT" ] || { echo "check_format: clang-format not found (scripts/setup.sh installs it)" >&2; exit 1; }
export FORMAT

if [ "${1:-}" = --fix ]; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 -r -P "$(nproc)" -n 16 "$FORMAT" -i
  exit 0
fi

bad=$(git ls-files -z '*.cpp' '*.h' \
  | xargs -0 -r -P "$(nproc)" -n 1 sh -c '"$FORMAT" --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' sh \
  | sort)
if [ -n "$bad" ]; then
  echo "These files do not follow .clang-format (scripts/check_format.sh --fix rewrites them):" >&2
  echo "$bad" >&2
  exit 1
fi
