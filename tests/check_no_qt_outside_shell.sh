#!/bin/sh
# Qt belongs to the shell alone: everything else must build and run without it.
top=${1:-.}
hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)' \
  "$top/src" "$top/tests" --include='*.cpp' --include='*.h' \
  | grep -v -E "^$top/(src|tests)/shell/")
if [ -n "$hits" ]; then
  echo "Qt headers outside src/shell:"
  echo "$hits"
  exit 1
fi
echo "no Qt header outside the shell"
