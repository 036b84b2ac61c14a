#!/usr/bin/env bash
# Installs a build into a temporary prefix (cmake --install), copies the prefix to another folder
# and removes the first, then checks the copy as a host and a user meet it:
# - the files as a Debian library lays them out: lib*/libkemtobank.so.0.1.0 with its soname link
#   libkemtobank.so.0 and the linker's libkemtobank.so, include/kemtobank.h, the pkg-config file
#   kemtobank.pc, bin/kemto-bank and share/kemto-bank/ (schema, demo, logos);
# - the library's soname (objdump -p) and its dynamic symbol table (dynamic_symbols.sh);
# - no file holds the path of the source or the build tree (but that a sanitizer build's
#   objects name their own sources there: GCC 12's sanitizers keep each source's path as it was
#   compiled, for their reports);
# - pkg-config gives the copy's header folder and library with no other .pc file to be found
#   (the -dev files of the libraries it links need not be there); the header compiles as C and
#   as C++, and a program links with what pkg-config gives;
# - the C example of README.md (its first C block) is compiled as README says, with the rpath of
#   the copy's library, and run on a demo database made by the copy's `kemto-bank db init`: it
#   sends payment 1 into the remittance folder it makes;
# - the C host (c_host.c) runs against the copy's library, which finds the copy's data;
# - with --demo: the copy's `kemto-bank demo` runs in a folder of its own, KEMTO_BANK_DATA unset.
# Usage: installed_prefix.sh BUILD_DIR SOURCE_DIR C_HOST [--demo]
# Tools from the environment: NM, OBJDUMP, CC, CXX (default nm, objdump, cc, c++); KB_SANITIZE=ON
# for a sanitizer build.
set -euo pipefail
[[ $# -ge 3 ]] || { echo "usage: installed_prefix.sh BUILD_DIR SOURCE_DIR C_HOST [--demo]" >&2; exit 2; }
build=$(realpath "$1") source=$(realpath "$2") c_host=$(realpath "$3") demo=${4:-}
nm_tool=${NM:-nm} objdump_tool=${OBJDUMP:-objdump} cc=${CC:-cc} cxx=${CXX:-c++}
here=$(dirname "$(realpath "$0")")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faults=0
fault() {
  echo "installed_prefix: $*" >&2
  faults=$((faults + 1))
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
cp -a "$work/prefix" "$work/copy"
rm -rf "$work/prefix"
copy=$work/copy

# The layout.
lib=$(find "$copy" -name libkemtobank.so.0 -type l | head -1)
[[ -n "$lib" ]] || { echo "installed_prefix: no libkemtobank.so.0 in the prefix" >&2; exit 1; }
libdir=$(dirname "$lib")
[[ "$(readlink "$lib")" == libkemtobank.so.0.1.0 && -f "$libdir/libkemtobank.so.0.1.0" ]] ||
  fault "libkemtobank.so.0 is not a link to libkemtobank.so.0.1.0"
[[ -L "$libdir/libkemtobank.so" && -e "$libdir/libkemtobank.so" ]] || fault "no libkemtobank.so link"
for f in include/kemtobank.h bin/kemto-bank share/kemto-bank/schema/10_kemto.sql \
         share/kemto-bank/demo/itau_retorno.ret share/kemto-bank/logos/itau.jpg; do
  [[ -f "$copy/$f" ]] || fault "$f is not installed"
done
[[ -x "$copy/bin/kemto-bank" ]] || fault "bin/kemto-bank is not executable"
[[ -f "$libdir/pkgconfig/kemtobank.pc" ]] || fault "no pkgconfig/kemtobank.pc beside the library"

# The soname and the dynamic symbol table.
soname=$("$objdump_tool" -p "$lib" | awk '$1 == "SONAME" {print $2}')
[[ "$soname" == libkemtobank.so.0 ]] || fault "the library's soname is '$soname'"
bash "$here/dynamic_symbols.sh" "$nm_tool" "$lib" "$source/src/exports/libkemtobank.map" >/dev/null ||
  fault "the installed library's dynamic symbols are not its export list"

# No path of the trees.
while IFS= read -r -d '' f; do
  while IFS= read -r text; do
    if [[ "${KB_SANITIZE:-}" == ON && "$text" == "$source"/src/* &&
          ( "$text" == *.cpp || "$text" == *.h ) && "$text" != "$build"/* ]]; then
      continue  # a sanitizer's name for the source it instrumented
    fi
    fault "${f#"$copy"/} holds the path of the source or build tree: $text"
  done < <(strings -a -n 6 "$f" | grep -F -e "$source" -e "$build" | sort -u | head -5)
done < <(find "$copy" -type f -print0)

# pkg-config, the header and a program linked with the library. The copy's folder is the only
# one pkg-config searches: the file names nothing a consumer of the shared library lacks.
export PKG_CONFIG_LIBDIR="$libdir/pkgconfig"
unset PKG_CONFIG_PATH
cflags=$(pkg-config --cflags kemtobank | xargs) || fault "pkg-config --cflags kemtobank fails"
libs=$(pkg-config --libs kemtobank | xargs) || fault "pkg-config --libs kemtobank fails"
[[ -z "$(pkg-config --print-requires-private kemtobank)" ]] ||
  fault "kemtobank.pc requires what its shared library's consumers need not have"
[[ "$cflags" == -I* && "$(realpath "${cflags#-I}")" == "$copy/include" ]] ||
  fault "pkg-config --cflags gives '$cflags'"
[[ "$libs" == -L*" -lkemtobank" ]] && libs_dir=${libs%% *} &&
  [[ "$(realpath "${libs_dir#-L}")" == "$libdir" ]] || fault "pkg-config --libs gives '$libs'"
echo '#include <kemtobank.h>' | "$cc" -fsyntax-only -std=c11 -Wall -Wextra -Werror -pedantic \
  $cflags -x c - || fault "kemtobank.h does not compile as C"
echo '#include <kemtobank.h>' | "$cxx" -fsyntax-only -std=c++17 -Wall -Wextra -Werror \
  $cflags -x c++ - || fault "kemtobank.h does not compile as C++"
printf '%s\n' '#include <kemtobank.h>' \
  'int main(void) { const char* m = 0; return LibLastResult(&m) == KB_RESULT_DONE && m ? 0 : 1; }' |
  "$cc" -std=c11 -Wall -Werror $cflags -x c - $libs -o "$work/linked" 2>"$work/link.log" ||
  { cat "$work/link.log" >&2; fault "a program does not link with $libs"; }
if [[ "${KB_SANITIZE:-}" != ON && -x "$work/linked" ]]; then
  # (A sanitizer build's library runs only in a program built with the sanitizers.)
  LD_LIBRARY_PATH=$libdir "$work/linked" || fault "the program linked with the library fails"
fi

# README's C example, built and run as README says.
sanitize=()
[[ "${KB_SANITIZE:-}" == ON ]] && sanitize=(-fsanitize=address,undefined)
mkdir "$work/example"
awk '/^```c$/ { inside = 1; next } /^```$/ { if (inside) exit } inside' "$source/README.md" \
  >"$work/example/host.c"
if ! grep -q 'int main' "$work/example/host.c"; then
  fault "README.md holds no C example with a main"
elif ! "$cc" -std=c11 -Wall -Wextra -Werror "${sanitize[@]}" "$work/example/host.c" $cflags $libs \
       -Wl,-rpath,"$(pkg-config --variable=libdir kemtobank)" -o "$work/example/host" \
       2>"$work/example/build.log"; then
  cat "$work/example/build.log" >&2
  fault "README's C example does not build"
elif ! (cd "$work/example" && env -u KEMTO_BANK_DATA "$copy/bin/kemto-bank" db init erp --demo &&
        env -u KEMTO_BANK_DATA ./host) >"$work/example/run.log" 2>&1; then
  cat "$work/example/run.log" >&2
  fault "README's C example fails"
elif ! compgen -G "$work/example/remessa/PG*.REM" >/dev/null; then
  fault "README's C example wrote no remittance file"
fi

# The C host against the copy's library and data.
"$c_host" "$lib" "$source/src/exports/libkemtobank.map" "$work/host" \
  "$copy/share/kemto-bank/demo/itau_retorno.ret" >"$work/c_host.log" 2>&1 ||
  { cat "$work/c_host.log" >&2; fault "the C host failed against the installed library"; }

# The copy's command, elsewhere, with the data it installed.
if [[ "$demo" == --demo ]]; then
  mkdir "$work/demo"
  (cd "$work/demo" && env -u KEMTO_BANK_DATA "$copy/bin/kemto-bank" demo >demo.log 2>&1) ||
    { tail -30 "$work/demo/demo.log" >&2; fault "the installed kemto-bank demo failed"; }
  [[ -f "$work/demo/kemto-demo/erp/main.db" ]] || fault "the demo made no database"
fi

if [[ $faults -gt 0 ]]; then
  echo "installed_prefix: $faults fault(s)" >&2
  exit 1
fi
echo "installed_prefix: $libdir/libkemtobank.so.0 and the copy's files as installed, README's C example run${demo:+, the demo run}"
