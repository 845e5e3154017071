#!/usr/bin/env bash
# Usage: install-check.sh BUILD_DIR WITH_WINDOW(0|1)
# Installs BUILD_DIR into a temp prefix, then runs the installed morvanel-cli with its own HOME and XDG_DATA_HOME:
# the first run makes RODA.db in the user's data folder from the bundled history, the next ones reuse it.
set -euo pipefail
BUILD=$1
WITH_WINDOW=$2
TMP=$(mktemp -d /tmp/morvanel-install.XXXXXX)
trap 'rm -rf "$TMP"' EXIT
PREFIX=$TMP/prefix

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
expect_in() { # expect_in TEXT FRAGMENT WHAT
    grep -qF -- "$2" <<<"$1" || fail "$3: \"$2\" not in:"$'\n'"$1"
}
cli() { # cli HOME XDG_DATA_HOME(or -) ARGS...: the installed tool in a bare environment, output and errors together
    local home=$1 xdg=$2
    shift 2
    if [ "$xdg" = - ]; then
        env -i PATH=/usr/bin:/bin HOME="$home" "$PREFIX/bin/morvanel-cli" "$@" 2>&1
    else
        env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$xdg" "$PREFIX/bin/morvanel-cli" "$@" 2>&1
    fi
}

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
installed=(bin/morvanel-cli share/morvanel/xsmb.csv)
if [ "$WITH_WINDOW" = 1 ]; then
    installed+=(bin/morvanel share/applications/morvanel.desktop share/icons/hicolor/scalable/apps/morvanel.svg)
    desktop-file-validate "$PREFIX/share/applications/morvanel.desktop" || fail "the desktop entry is not valid"
fi
for f in "${installed[@]}"; do
    [ -f "$PREFIX/$f" ] || fail "cmake --install did not install $f"
done
[ ! -e "$PREFIX/bin/RODA.db" ] || fail "RODA.db was installed beside the programs"

# First start: RODA.db made in $XDG_DATA_HOME/morvanel from the whole bundled history.
DATA=$TMP/xdg/morvanel
out=$(cli "$TMP/home" "$TMP/xdg" info) || fail "first info failed: $out"
expect_in "$out" "First start: making $DATA/RODA.db from the bundled history $PREFIX/share/morvanel/xsmb.csv" \
    "first run"
expect_in "$out" "Data folder: $DATA (user data folder)" "first run"
expect_in "$out" "RODA có: 7,804 ngày" "first run"
[ "$(ls -A "$DATA")" = RODA.db ] || fail "the data folder holds more than RODA.db: $(ls -A "$DATA")"
[ ! -e "$TMP/home/.local" ] || fail "HOME was used although XDG_DATA_HOME is set"

# Later starts reuse the file: a day the user deleted stays deleted.
sqlite3 "$DATA/RODA.db" "DELETE FROM RODA WHERE Ngay = (SELECT MAX(Ngay) FROM RODA)"
out=$(cli "$TMP/home" "$TMP/xdg" info) || fail "second info failed: $out"
expect_in "$out" "RODA có: 7,803 ngày" "second run"
if grep -qF "First start" <<<"$out"; then fail "second run made RODA.db again: $out"; fi

# Without XDG_DATA_HOME the folder is ~/.local/share/morvanel; --dir overrides both.
out=$(cli "$TMP/home" - info) || fail "info with HOME only failed: $out"
expect_in "$out" "Data folder: $TMP/home/.local/share/morvanel (user data folder)" "HOME only"
expect_in "$out" "RODA có: 7,804 ngày" "HOME only"
out=$(cli "$TMP/home" "$TMP/xdg" info --dir "$TMP/home/.local/share/morvanel") || fail "info --dir failed: $out"
expect_in "$out" "Data folder: $TMP/home/.local/share/morvanel (given)" "--dir"

# A missing bundled history is named, and no RODA.db is left behind.
mv "$PREFIX/share/morvanel/xsmb.csv" "$TMP/xsmb.csv"
if out=$(cli "$TMP/home2" - info); then fail "info without the bundled history succeeded: $out"; fi
expect_in "$out" "The bundled history \"$PREFIX/share/morvanel/xsmb.csv\" is missing" "no bundled history"
[ -z "$(ls -A "$TMP/home2/.local/share/morvanel")" ] || fail "a file was left behind without the bundled history"
echo "install check passed"
