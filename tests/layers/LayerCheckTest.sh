#!/usr/bin/env bash
# Runs scripts/check-layers over a small tree of its own, once per case: the clean tree, then the
# tree with one line added to one file. Each case names the file, the line, and what the check
# must say (nothing for a pass).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check=$root/scripts/check-layers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

base=$work/base
mkdir -p "$base"/{scripts,core,table,register,app/window/grid,tests/table,tests/support}
cat >"$base/scripts/layers" <<'RULES'
core:
table:
register:       core table
app:            core register app/window/grid
app/window/grid: core table
tests/support:  core
tests/table:    @table tests/support
RULES
printf '#pragma once\n' >"$base/core/Core.h"
printf '#pragma once\n' >"$base/table/Table.h"
printf '#include "core/Core.h"\n#include <table/Table.h>\n#include <QString>\n' >"$base/register/Link.cpp"
printf '#include "app/window/grid/Grid.h"\n#include "register/Link.h"\n' >"$base/app/window/Window.cpp"
printf '#pragma once\n#include "table/Table.h"\n' >"$base/app/window/grid/Grid.h"
printf '#include "table/Table.h"\n#include "tests/support/Ui.h"\n#include <gtest/gtest.h>\n' >"$base/tests/table/TableTest.cpp"
printf '#pragma once\n#include "core/Core.h"\n' >"$base/tests/support/Ui.h"

# file | line added | what the check must print ("" = it passes)
cases=(
  '||'
  'table/Table.cpp|#include "register/Link.h"|table/Table.cpp: includes register/Link.h, but table/ may include only: its own folder'
  'table/Table.cpp|#include <register/Link.h>|table/Table.cpp: includes register/Link.h'
  'table/Table.cpp|  #  include   <register/Link.h>|table/Table.cpp: includes register/Link.h'
  'table/Table.cpp|#include <boost/asio.hpp>|'
  'register/Link.cpp|#include "app/window/Window.h"|register/Link.cpp: includes app/window/Window.h, but register/ may include only: core table'
  'app/window/grid/Grid.cpp|#include "register/Link.h"|app/window/grid/Grid.cpp: includes register/Link.h, but app/window/grid/ may include only: core table'
  'app/window/grid/Grid.cpp|#include "app/window/grid/Grid.h"|'
  'gadget/Gadget.cpp|#include "core/Core.h"|gadget/: a folder of C++ files that scripts/layers does not list'
  'core/Core.cpp|#include "gadget/Gadget.h"|core/Core.cpp: includes gadget/Gadget.h, a folder scripts/layers does not list'
  'tests/table/TableTest.cpp|#include "register/Link.h"|tests/table/TableTest.cpp: includes register/Link.h, but tests/table/ may include only: table tests/support'
  'tests/gadget/GadgetTest.cpp|#include "core/Core.h"|tests/gadget/: a folder of C++ files that scripts/layers does not list'
  'scripts/layers|http:|scripts/layers: http holds no C++ files'
  'scripts/layers|bench/table: @tabel|@tabel names no listed folder'
)

failures=0
n=0
for case in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$case"
  n=$((n + 1))
  tree=$work/case$n
  cp -r "$base" "$tree"
  if [ -n "$file" ]; then
    mkdir -p "$(dirname "$tree/$file")"
    printf '%s\n' "$line" >>"$tree/$file"
  fi
  git -C "$tree" init -q
  git -C "$tree" add -A
  status=0
  output=$("$check" "$tree" 2>/dev/null) || status=$?
  if [ -z "$expected" ]; then
    [ "$status" -eq 0 ] && [ -z "$output" ] && continue
    echo "FAIL case $n (${file:-clean tree}: $line): the check refused: $output"
  else
    [ "$status" -ne 0 ] && [[ $output == *"$expected"* ]] && continue
    echo "FAIL case $n ($file: $line): expected \"$expected\", got status $status: $output"
  fi
  failures=$((failures + 1))
done
echo "$n cases, $failures failed"
[ "$failures" -eq 0 ]
