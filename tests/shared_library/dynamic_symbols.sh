#!/usr/bin/env bash
# Checks the shared library's dynamic symbol table against its export list (the version script):
# every name of the list is defined there, and the library defines nothing else (no function,
# object, template instance or typeinfo of its own code or of the standard library's templates).
# And the library registers no destructor of a thread-local object (it needs no
# __cxa_thread_atexit): the C++ runtime would run one at the thread's end, also after a host
# unloaded the library, in code that is gone.
# Usage: dynamic_symbols.sh NM LIBRARY EXPORT_LIST
set -euo pipefail
nm_tool=$1 library=$2 list=$3

# The names between "global:" and "local:", comments left out.
want=$(sed -e 's#/\*.*\*/##' -e '/\/\*/,/\*\//d' "$list" | sed -n '/global:/,/local:/p' |
       grep -v -e 'global:' -e 'local:' | tr -d ' \t;' | grep -v '^$' | sort)
have=$("$nm_tool" -D --defined-only "$library" | awk '{print $NF}' | sort)

missing=$(comm -23 <(echo "$want") <(echo "$have"))
extra=$(comm -13 <(echo "$want") <(echo "$have"))
status=0
if [[ -n "$missing" ]]; then
  echo "not exported by $library:" >&2
  echo "$missing" >&2
  status=1
fi
if [[ -n "$extra" ]]; then
  echo "defined by $library beside the export list ($(echo "$extra" | wc -l) symbols):" >&2
  echo "$extra" | head -50 >&2
  status=1
fi
if "$nm_tool" -D --undefined-only "$library" | grep -q '__cxa_thread_atexit'; then
  echo "$library registers destructors of thread-local objects (__cxa_thread_atexit)" >&2
  status=1
fi
[[ $status -eq 0 ]] && echo "$library: $(echo "$want" | wc -l) symbols defined, the export list"
exit $status
