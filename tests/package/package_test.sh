#!/usr/bin/env bash
# Builds the Debian package from this build folder, unpacks it into a scratch
# root (nothing is installed on this machine) and checks what an installation
# gets: the programs run from there, the settings folder is found as an
# installed program needs it, every library they link against comes from a
# declared dependency, the menu entry, icon and man pages are sound, and the
# systemd units call the installed program and stay off.
#
#   package_test.sh CPACK CPackConfig.cmake VERSION gui|nogui
set -uo pipefail

cpack=$1
config=$2
version=$3
with_gui=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/kel-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# expect_eq WHAT EXPECTED ACTUAL
expect_eq() {
  [[ $2 == "$3" ]] || fail "$1: expected '$2', got '$3'"
}

# ------------------------------------------------------------ the package
if ! "$cpack" --config "$config" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
shopt -s nullglob
debs=("$work"/out/*.deb)
shopt -u nullglob
if ((${#debs[@]} != 1)); then
  echo "FAIL: expected one .deb, got: ${debs[*]:-none}" >&2
  exit 1
fi
deb=${debs[0]}
arch=$(dpkg --print-architecture)
expect_eq "package file name" "geracao-arquivos_${version}_${arch}.deb" "$(basename "$deb")"
expect_eq "Package" geracao-arquivos "$(dpkg-deb -f "$deb" Package)"
expect_eq "Version" "$version" "$(dpkg-deb -f "$deb" Version)"
expect_eq "Architecture" "$arch" "$(dpkg-deb -f "$deb" Architecture)"

# Everything under /usr and owned by root; no /etc (no enabled units, no
# conffiles) and no maintainer script that could switch the timer on.
while read -r mode owner _ _ _ path _; do
  [[ $owner == root/root ]] || fail "$path is owned by $owner"
  [[ $path == ./ || $path == ./usr/* ]] || fail "$path lies outside /usr"
  [[ $mode == -* && $path == ./usr/bin/* && $mode != -rwxr-xr-x ]] && fail "$path has mode $mode"
done < <(dpkg-deb -c "$deb")
dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm; do
  [[ -e $work/control/$script ]] && fail "the package runs a $script script"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
shipped=(
  usr/bin/geracao-arquivos-cli
  usr/share/man/man1/geracao-arquivos-cli.1.gz
  usr/lib/systemd/system/geracao-arquivos-febrafar@.service
  usr/lib/systemd/system/geracao-arquivos-febrafar@.timer
  usr/share/doc/geracao-arquivos/copyright
  usr/share/doc/geracao-arquivos/README.md
)
if [[ $with_gui == gui ]]; then
  shipped+=(
    usr/bin/geracao-arquivos
    usr/share/man/man1/geracao-arquivos.1.gz
    usr/share/applications/geracao-arquivos.desktop
    usr/share/icons/hicolor/scalable/apps/geracao-arquivos.svg
  )
fi
for f in "${shipped[@]}"; do
  [[ -f $root/$f ]] || fail "the package lacks /$f"
done

# Installed executables carry no debug information (the build's do).
for exe in "$root"/usr/bin/*; do
  readelf -S "$exe" | grep -q '\.debug_info' && fail "$(basename "$exe") is not stripped"
done

# ------------------------------------------------------------ running the installed command line
cli=$root/usr/bin/geracao-arquivos-cli
expect_eq "--version" "$version" "$("$cli" --version 2>&1)"

# The settings folder as an installed program finds it: /usr/bin holds no
# sistema_kel.ini, so the user's folder, created owner-only on first use.
home=$work/home
mkdir -p "$home"
out=$(env -u XDG_CONFIG_HOME HOME="$home" "$cli" config-path 2>&1)
expect_eq "config-path without XDG_CONFIG_HOME" "$home/.config/geracao-arquivos" "$out"
[[ -d $home/.config/geracao-arquivos ]] || fail "config-path did not create $home/.config/geracao-arquivos"
expect_eq "mode of the new settings folder" 700 "$(stat -c %a "$home/.config/geracao-arquivos" 2>/dev/null)"
out=$(XDG_CONFIG_HOME="$work/xdg" HOME="$home" "$cli" config-path 2>&1)
expect_eq "config-path with XDG_CONFIG_HOME" "$work/xdg/geracao-arquivos" "$out"
help=$(XDG_CONFIG_HOME="$work/xdg" HOME="$home" "$cli" --help 2>&1)
[[ $help == *"$work/xdg/geracao-arquivos/"* ]] || fail "--help does not name the folder in use: $help"
out=$(XDG_CONFIG_HOME="$work/xdg" "$cli" --config-dir "$work/elsewhere" config-path 2>&1)
expect_eq "config-path with --config-dir" "$work/elsewhere" "$out"
# A copy that keeps its settings beside the executable goes on using them.
touch "$root/usr/bin/sistema_kel.ini"
out=$(XDG_CONFIG_HOME="$work/xdg" "$cli" config-path 2>&1)
expect_eq "config-path beside sistema_kel.ini" "$root/usr/bin" "$out"
rm "$root/usr/bin/sistema_kel.ini"

# ------------------------------------------------------------ declared dependencies
# Each library an executable asks for must come from a package that Depends
# names, or apt install on a clean machine leaves the program unable to start.
depends=$(dpkg-deb -f "$deb" Depends)
declare -A declared=()
IFS=',|' read -ra alternatives <<<"$depends"
for a in "${alternatives[@]}"; do
  name=$(sed -E 's/\(.*\)//; s/:.*//; s/[[:space:]]//g' <<<"$a")
  [[ -n $name ]] && declared[$name]=1
done
owner_of() {
  local candidates=("$1") p
  candidates+=("$(readlink -f "$1")")
  for p in "${candidates[@]}"; do
    [[ $p == /usr/* ]] && candidates+=("${p#/usr}") || candidates+=("/usr$p")
  done
  for p in "${candidates[@]}"; do
    dpkg -S "$p" 2>/dev/null | head -1 | cut -d: -f1 && return 0
  done
  return 1
}
for exe in "$root"/usr/bin/*; do
  [[ -x $exe ]] || continue
  ldd_out=$(ldd "$exe")
  while read -r soname; do
    path=$(awk -v so="$soname" '$1 == so && $2 == "=>" { print $3 }' <<<"$ldd_out")
    if [[ -z $path || $path == "not" ]]; then
      fail "$(basename "$exe") needs $soname, which is not found"
      continue
    fi
    pkg=$(owner_of "$path") || { fail "no package owns $path ($soname)"; continue; }
    [[ -n ${declared[$pkg]:-} ]] || fail "$(basename "$exe") needs $soname from $pkg, which Depends does not name: $depends"
  done < <(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done
if [[ $with_gui == gui ]]; then
  # The window cannot open without a platform plugin, which no library names.
  [[ -n ${declared[qt6-qpa-plugins]:-} ]] || fail "Depends lacks qt6-qpa-plugins: $depends"
fi

# ------------------------------------------------------------ menu entry and icon
if [[ $with_gui == gui ]]; then
  entry=$root/usr/share/applications/geracao-arquivos.desktop
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" >"$work/validate.log" 2>&1 || fail "desktop entry: $(cat "$work/validate.log")"
  else
    fail "desktop-file-validate is missing (package desktop-file-utils)"
  fi
  grep -qx 'Name=Geração de Arquivos' "$entry" || fail "the menu entry is not named Geração de Arquivos"
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  [[ -x $root/usr/bin/${exec_line%% *} ]] || fail "Exec=$exec_line is not a program of the package"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [[ -f $root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "Icon=$icon is not in the hicolor theme"
  python3 -c 'import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]); assert d.documentElement.tagName == "svg"' \
    "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" 2>"$work/svg.log" || fail "the icon is no SVG: $(cat "$work/svg.log")"
fi

# ------------------------------------------------------------ man pages
for page in "$root"/usr/share/man/man1/*.1.gz; do
  zcat "$page" | groff -k -man -ww -z -Tutf8 >"$work/groff.log" 2>&1
  [[ -s $work/groff.log ]] && fail "$(basename "$page"): $(cat "$work/groff.log")"
done
# Every command and option the help lists is in the man page.
man_text=$(zcat "$root/usr/share/man/man1/geracao-arquivos-cli.1.gz" | sed 's/\\-/-/g')
documented() { [[ $man_text == *"$1"* ]] || fail "the man page does not mention $1"; }
main_help=$("$cli" --help 2>&1)
mapfile -t commands < <(sed -n '/^subcommands:/I,/^$/ s/^  \([a-z][a-z-]*\).*/\1/p' <<<"$main_help")
((${#commands[@]} >= 5)) || fail "no commands read from --help: $main_help"
for c in "${commands[@]}"; do
  documented "$c"
  while read -r option; do documented "$option"; done < <("$cli" "$c" --help 2>&1 | grep -oE -- '--[a-z][a-z-]*' | sort -u)
done
while read -r option; do documented "$option"; done < <(grep -oE -- '--[a-z][a-z-]*' <<<"$main_help" | sort -u)

# ------------------------------------------------------------ systemd units
units=$root/usr/lib/systemd/system
service=$units/geracao-arquivos-febrafar@.service
timer=$units/geracao-arquivos-febrafar@.timer
expect_eq "service ExecStart" "ExecStart=/usr/bin/geracao-arquivos-cli --config-dir %f --quiet febrafar-catchup" \
  "$(grep '^ExecStart=' "$service")"
expect_eq "timer OnCalendar" "OnCalendar=hourly" "$(grep '^OnCalendar=' "$timer")"
expect_eq "timer WantedBy" "WantedBy=timers.target" "$(grep '^WantedBy=' "$timer")"
if command -v systemd-analyze >/dev/null; then
  # An instance for one settings folder, checked against this machine's
  # units; its ExecStart points into the scratch root, where the program is.
  instance=$(systemd-escape --path /etc/geracao-arquivos)
  mkdir -p "$work/units"
  sed "s|/usr/bin/geracao-arquivos-cli|$cli|" "$service" >"$work/units/geracao-arquivos-febrafar@$instance.service"
  cp "$timer" "$work/units/geracao-arquivos-febrafar@$instance.timer"
  if ! SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no "$work"/units/* >"$work/verify.log" 2>&1; then
    fail "systemd-analyze verify: $(cat "$work/verify.log")"
  fi
fi

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb") checked"
