#!/usr/bin/env bash
# Drives the Windows program under Wine as a user would: a fresh Wine prefix
# on its own virtual X display, the program installed by its installer, keys
# and clicks through xdotool, the password tool from a pipe, screenshots kept
# for a person to look at, and the uninstall.
#
#   scripts/windows-smoke.sh [x86_64|i686]...   (default: both)
#
# Needs the Qt for Windows kit of each architecture, which
# scripts/windows-build.sh builds once into its cache folder (same
# VELMORATH_WINDOWS_CACHE). Without the kits it says so and exits with 77,
# which CTest counts as skipped: building Qt takes far longer than a test
# run. Missing tools are installed with apt-get, which needs root. The
# screenshots go to $VELMORATH_WINDOWS_OUT/smoke-<arch> (build-windows/).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${VELMORATH_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmorath-windows}
out=${VELMORATH_WINDOWS_OUT:-$root/build-windows}

arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(x86_64 i686)
if [ ${#arches[@]} -gt 1 ]; then
    # One architecture at a time; each run skipped counts as skipped only
    # when all are.
    results=()
    for arch in "${arches[@]}"; do
        status=0
        "$0" "$arch" || status=$?
        results+=("$status")
    done
    printf '%s\n' "${results[@]}" | grep -qvx -e 0 -e 77 && exit 1
    printf '%s\n' "${results[@]}" | grep -qx 0 && exit 0
    exit 77
fi
arch=${arches[0]}
shots=$out/smoke-$arch

for kit in qt-$arch sodium-$arch; do
    if [ ! -f "$cache/$kit/.velmorath-complete" ]; then
        echo "windows-smoke: SKIPPED: no $kit kit in $cache;" \
            "scripts/windows-build.sh builds it once (Qt: over an hour per architecture)"
        exit 77
    fi
done

wine64=/usr/lib/wine/wine64
# A 32-bit program runs under Wine's 32-bit loader in the same prefix.
[ "$arch" = i686 ] && wine64=/usr/lib/wine/wine
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
missing=()
for pair in xdotool:xdotool import:imagemagick Xvfb:xvfb iconv:libc-bin; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || missing+=("${pair#*:}")
done
[ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
[ "$arch" = x86_64 ] || [ -x /usr/lib/wine/wine ] || missing+=(wine32:i386)
command -v msiinfo >/dev/null 2>&1 || missing+=(msitools)
[ -d /usr/share/fonts/truetype/liberation2 ] || missing+=(fonts-liberation2)
[ -f /usr/share/wine/fonts/tahoma.ttf ] || missing+=(fonts-wine)
if [ "${#missing[@]}" -gt 0 ]; then
    sudo=
    [ "$(id -u)" = 0 ] || sudo=sudo
    if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        "${missing[@]}"
fi

# The program only: a kit built with other Qt patches is stale, and building
# it again takes far longer than a test run.
built=0
VELMORATH_WINDOWS_ARCHES=$arch "$root/scripts/windows-build.sh" --program || built=$?
if [ "$built" = 77 ]; then
    echo "windows-smoke: SKIPPED: the $arch kits in $cache are stale"
    exit 77
fi
[ "$built" = 0 ] || exit "$built"

work=$(mktemp -d -t velmorath-smoke.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No Gecko or Mono prompts, and no menu entries written to the real desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine takes the ANSI code page from the locale: C gives Windows-1252.
export LC_ALL=C.UTF-8
xvfb_pid=
cleanup() {
    [ -d "$WINEPREFIX" ] && "$wineserver" -k >/dev/null 2>&1 || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
display=$(cat "$work/display")
export DISPLAY=:$display

rm -rf "$shots"
mkdir -p "$shots"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

echo "== fresh Wine prefix"
started=$SECONDS
"$wine64" wineboot --init >/dev/null 2>&1
# As Windows 10, the oldest the installer accepts (Wine's default is 7).
"$wine64" winecfg -v win10 >/dev/null 2>&1
"$wineserver" -w
echo "== prefix made in $((SECONDS - started)) s"
# The faces the program asks for. This Wine does not offer the fonts it
# ships (MS Sans Serif, the windows' face, and Tahoma, Qt's dialog face) to a
# new prefix: only the host's fonts, where Qt's font matching falls back to
# the first family and its GDI engine draws line-edit text invisibly. Windows
# has them in its Fonts folder, so they are copied there, and so is Liberation,
# the metric-compatible stand-in for Arial, Times New Roman and Courier New.
cp /usr/share/wine/fonts/* /usr/share/fonts/truetype/liberation2/Liberation*.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/"
cat >"$work/fonts.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"Times New Roman"="Liberation Serif"
"Courier New"="Liberation Mono"
EOF
"$wine64" regedit "$work/fonts.reg" >/dev/null 2>&1

echo "== installing with the installer"
version=$(sed -n 's/^project(velmorath VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
"$wine64" msiexec /i "$out/velmorath-$version-$arch.msi" /qn >/dev/null 2>&1 ||
    fail "the installer failed"
"$wineserver" -w
user_dir=$WINEPREFIX/drive_c/users/${USER:-$(id -un)}
installed=$user_dir/AppData/Local/Programs/Velmorath
[ -f "$installed/velmorath.exe" ] || { fail "no velmorath.exe in $installed"; exit 1; }
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Velmorath.lnk"
if [ -f "$shortcut" ] && grep -aq 'velmorath.exe' "$shortcut"; then
    pass "the Start menu entry points at velmorath.exe"
else
    fail "no Start menu entry for velmorath.exe"
fi
# The installed-programs entry, in either hive (Wine keeps a per-user
# install's under the machine).
if cat "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | tr -d '\r' |
    grep -A20 'CurrentVersion\\\\Uninstall\\\\{' | grep -qx '"DisplayName"="Velmorath"'; then
    pass "the installed-programs list shows Velmorath"
else
    fail "no Velmorath in the installed-programs list"
fi
folder=$WINEPREFIX/drive_c/velmorath
mkdir -p "$folder"
printf 'conteúdo antigo' | iconv -f UTF-8 -t WINDOWS-1252 >"$folder/existente.txt"

# Waits for a visible window whose title matches; prints its id.
window() {
    timeout 60 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}
# Whether a picture is more than one flat colour (a window not painted yet
# shows black).
painted() {
    local deviation
    deviation=$(convert "$1" -colorspace Gray -format '%[fx:standard_deviation]' info:)
    awk -v d="$deviation" 'BEGIN { exit !(d > 0.02) }'
}
# A window as the screen shows it. Not `import -window`: Wine leaves the
# parts of a window that another window covers (a completion list) unpainted
# in that window, and such a picture shows them black.
picture() {
    local id=$1 file=$2 X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$id")" || return 1
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$file"
}
# Keeps a picture of a window once it is painted: Wine shows a new window
# before the program has painted it, black until then, and on a busy machine
# that takes seconds. Fails when it is still one flat colour after 30 s.
shoot() {
    local id=$1 name=$2 start=$SECONDS
    sleep 1
    until picture "$id" "$shots/$name.png" 2>/dev/null && painted "$shots/$name.png"; do
        if [ $((SECONDS - start)) -ge 30 ]; then
            fail "$name is one flat colour after 30 s ($shots/$name.png)"
            return
        fi
        sleep 0.5
    done
    pass "$name painted within $((SECONDS - start)) s ($shots/$name.png)"
}
# Whether what was typed shows: the window's picture before and after typing
# differs in more pixels than a blinking caret makes.
shows_typing() {
    local id=$1 name=$2 text=$3 changed
    picture "$id" "$work/$name-before.png"
    type_text "$text"
    sleep 1
    picture "$id" "$shots/$name.png"
    changed=$(compare -metric AE "$work/$name-before.png" "$shots/$name.png" null: 2>&1 || true)
    if [ "${changed%%[^0-9]*}" -gt 150 ] 2>/dev/null; then
        pass "$name shows what was typed ($changed pixels changed)"
    else
        fail "$name does not show what was typed ($changed pixels changed, $shots/$name.png)"
    fi
}
# Waits up to 30 s until a command succeeds.
eventually() {
    local start=$SECONDS
    until "$@"; do
        [ $((SECONDS - start)) -ge 30 ] && return 1
        sleep 0.5
    done
}
keys() { xdotool key --delay 80 "$@"; }
type_text() { xdotool type --delay 80 "$1"; }

echo "== starting velmorath.exe"
# Its exit status is written down when it ends: a crash is not an end.
(cd "$folder" && "$wine64" "$installed/velmorath.exe" >"$work/program.log" 2>&1
    echo $? >"$work/exit-status") &
# Ended with the prefix's Wine server at the end, not reported as killed.
disown
main=$(window 'Sem nome') || true
[ -n "$main" ] || { fail "the main window did not open"; exit 1; }
xdotool windowfocus --sync "$main"
shoot "$main" 01-main-window

# xdotool cannot type letters outside ASCII into Wine (it maps them to a spare
# key, which Wine's keyboard does not follow); the accents come from the
# Windows-1252 file the program opens and writes back.
echo "== Open, typing, Save onto the existing file"
keys ctrl+b
open=$(window '^Abrir$') || true
if [ -n "$open" ]; then
    shoot "$open" 02-open-dialog
    shows_typing "$open" 02-open-dialog-typed 'C:\velmorath\existente.txt'
    keys Return
    window 'existente' >/dev/null || fail "Open did not load the file"
else
    fail "the Open dialog did not open"
fi
# The focus starts in the font picker; a user clicks into the text first.
xdotool windowfocus --sync "$main"
xdotool mousemove --window "$main" 200 150 click 1
keys ctrl+End Return
type_text 'Linha nova, digitada.'
shoot "$main" 03-opened-and-typed
keys ctrl+s
save=$(window '^Salvar$') || true
if [ -n "$save" ]; then
    shoot "$save" 04-save-dialog
    # The name field's text, which Wine showed empty once.
    shows_typing "$save" 04-save-dialog-typed 'C:\velmorath\existente.txt'
    keys Return
    printf 'conteúdo antigo\r\nLinha nova, digitada.' | iconv -f UTF-8 -t WINDOWS-1252 \
        >"$work/expected.txt"
    expected=$(od -An -tx1 "$work/expected.txt")
    eventually cmp -s "$work/expected.txt" "$folder/existente.txt" || true
    actual=$(od -An -tx1 "$folder/existente.txt")
    if [ "$expected" = "$actual" ]; then
        pass "saved bytes are Windows-1252 with CR LF"
    else
        fail "saved bytes differ: $actual (expected $expected)"
    fi
else
    fail "the Save dialog did not open"
fi

echo "== New"
xdotool windowfocus --sync "$main"
keys ctrl+a
window 'Sem nome' >/dev/null || fail "New did not reset the title"

# The program's other visible window: the About window, once F1 opened it.
about_window() {
    timeout 30 bash -c 'until xdotool search --onlyvisible --name "Velmorath" |
        grep -vx "$1"; do sleep 0.5; done' about "$main" | head -n 1 || true
}

echo "== the About window (F1)"
xdotool windowfocus --sync "$main"
keys F1
about=$(about_window)
if [ -n "$about" ]; then
    shoot "$about" 05-about
    # It closes when its small picture (at 112, 176, 88 x 31) is clicked.
    xdotool mousemove --window "$about" 156 191 click 1
    eventually bash -c '! xdotool search --onlyvisible --name Velmorath | grep -qx "$1"' \
        closed "$about" || fail "clicking its picture did not close the About window"
else
    fail "the About window did not open"
fi

echo "== the password tool from a pipe"
settings=$user_dir/AppData/Local/velmorath/velmorath.conf
tool() { "$wine64" "$installed/velmorath-password.exe" "$@" 2>&1 >/dev/null | tr -d '\r'; }
said=$(printf 'curta\r\n' | tool) || true
[ "$said" = "A senha deve ter exatamente 7 caracteres." ] || fail "a short password: '$said'"
said=$(printf 'segredo\r\n' | tool) || true
if [ "$said" = "Senha gravada." ] && grep -q '^hash=' "$settings" 2>/dev/null; then
    pass "the tool stored the password's hash in $settings"
else
    fail "the tool said '$said'; settings: $(cat "$settings" 2>&1)"
fi

echo "== the password window with the password the tool set"
xdotool windowfocus --sync "$main"
# Its button is the first one in the bottom bar, 5 pixels in, 17 high.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" 17 $((HEIGHT - 15)) click 1
password=$(window '^Password:') || true
if [ -n "$password" ]; then
    shoot "$password" 06-password
    xdotool windowfocus --sync "$password"
    type_text 'segredo'
    accepted=$(timeout 30 bash -c 'until xdotool search --onlyvisible --name . |
        grep -vx -e "$1" -e "$2"; do sleep 0.5; done' accepted "$main" "$password" |
        head -n 1) || true
    if [ -n "$accepted" ]; then
        shoot "$accepted" 07-password-accepted
        xdotool windowfocus "$accepted" 2>/dev/null || true
        keys Return
        # Accepted, the password window closes itself once the message is
        # answered; refused ("Senha Inválida!"), it stays for another try.
        if eventually bash -c '! xdotool search --onlyvisible --name . | grep -qx -e "$1" -e "$2"' \
            gone "$accepted" "$password"; then
            pass "the password was accepted: the message and the password window closed"
        else
            fail "the password window stayed open after its message: the password was refused"
        fi
    else
        fail "the password window did not answer the password"
    fi
    wallpaper_values() {
        "$wine64" regedit /E "$work/desktop.reg" 'HKEY_CURRENT_USER\Control Panel\Desktop' \
            >/dev/null 2>&1
        values=$(iconv -f UTF-16 -t UTF-8 "$work/desktop.reg" | tr -d '\r')
        grep -qx '"Wallpaper"="C:\\\\windows\\\\nuvens.bmp"' <<<"$values" &&
            grep -qx '"TileWallpaper"="0"' <<<"$values"
    }
    if eventually wallpaper_values; then
        pass "the password window wrote Wallpaper and TileWallpaper"
    else
        fail "the registry lacks the wallpaper values:"$'\n'"$(grep -i wallpaper <<<"$values")"
    fi
else
    fail "the password window did not open"
fi

# Only the main window is left, and the screen shows nothing of the closed
# windows where they were.
others=$(xdotool search --onlyvisible --name . | grep -vx "$main" || true)
[ -z "$others" ] || fail "windows left open: $(xargs -r -n1 xdotool getwindowname <<<"$others")"
import -window root "$shots/08-screen.png"
eval "$(xdotool getwindowgeometry --shell "$main")"
# Outside the main window the screen is Xvfb's even background.
convert "$shots/08-screen.png" -fill black -draw "rectangle $X,$Y $((X + WIDTH)),$((Y + HEIGHT))" \
    "$work/outside.png"
if painted "$work/outside.png"; then
    fail "something stays drawn outside the main window ($shots/08-screen.png)"
else
    pass "nothing stays drawn where the closed windows were"
fi

echo "== Alt+F4 in the About window ends the program"
xdotool windowfocus --sync "$main"
keys F1
about=$(about_window)
if [ -n "$about" ]; then
    sleep 1
    keys alt+F4
    if eventually bash -c '! xdotool search --onlyvisible --name Velmorath | grep -q .' &&
        eventually test -s "$work/exit-status"; then
        status=$(cat "$work/exit-status")
        if [ "$status" = 0 ]; then
            pass "Alt+F4 ended the program with exit status 0"
        else
            fail "the program ended with exit status $status after Alt+F4"
        fi
    else
        fail "Alt+F4 in the About window left windows open:" \
            "$(xdotool search --onlyvisible --name Velmorath | xargs -r -n1 xdotool getwindowname)"
    fi
else
    fail "the About window did not open again"
fi
echo "== what the program left behind"
"$wineserver" -w
# Qt's dialogs keep their history in the registry unless kept from it. Qt's
# settings create the (empty) keys when they are only read; no value may be
# written.
"$wine64" regedit /E "$work/qt.reg" 'HKEY_CURRENT_USER\Software\QtProject' >/dev/null 2>&1 || true
qt_values=
[ -s "$work/qt.reg" ] && qt_values=$(iconv -f UTF-16 -t UTF-8 "$work/qt.reg" | tr -d '\r' | grep '^"' || true)
if [ -n "$qt_values" ]; then
    fail "Qt's dialogs wrote to HKEY_CURRENT_USER\Software\QtProject:"$'\n'"$qt_values"
else
    pass "no value under HKEY_CURRENT_USER\Software\QtProject"
fi

echo "== uninstalling"
"$wine64" msiexec /x "$out/velmorath-$version-$arch.msi" /qn >/dev/null 2>&1 ||
    fail "the uninstall failed"
"$wineserver" -w
[ ! -e "$installed" ] || fail "the uninstall left $(ls -A "$installed")"
[ ! -e "$shortcut" ] || fail "the uninstall left the Start menu entry"
[ -f "$settings" ] || fail "the uninstall removed the user's settings"

echo "== screenshots in $shots"
if [ "$failures" -gt 0 ]; then
    echo "== Windows smoke test: $failures failed; the program said:"
    cat "$work/program.log"
    exit 1
fi
echo "== Windows smoke test passed in $((SECONDS - started)) s after the build"
