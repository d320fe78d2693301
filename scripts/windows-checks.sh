# Checks of the Windows programs, sourced by the build and by the tests of
# the installer: what they import, their resources; and the project's version.

# The system DLLs the programs may import.
system_dlls='kernel32|user32|gdi32|advapi32|shell32|winmm|ole32|oleaut32|comdlg32|comctl32'
system_dlls+='|imm32|winspool|ws2_32|uxtheme|dwmapi|version|shlwapi|setupapi|netapi32|userenv'
system_dlls+='|mpr|crypt32|bcrypt|d3d9|d3d11|d3d12|dxgi|opengl32|msvcrt|rpcrt4|secur32|wtsapi32'
system_dlls+='|authz|iphlpapi|dnsapi|gdiplus|shcore|dwrite|d2d1|api-ms-win-[a-z0-9-]+'

# Only Windows' own DLLs: anything else (a MinGW runtime, Qt, zlib) would be
# missing on the user's machine.
check_imports() {
    local arch=$1 exe=$2 dlls foreign
    dlls=$("$arch-w64-mingw32-objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
    foreign=$(grep -viE "^($system_dlls)\.(dll|drv)$" <<<"$dlls" || true)
    if [ -n "$foreign" ]; then
        echo "$exe needs DLLs that are not Windows' own: $(tr '\n' ' ' <<<"$foreign")" >&2
        exit 1
    fi
}

# Each program carries the icon at every size Windows shows and version
# information in Portuguese (Brazil) with the product's name and version.
check_resources() {
    local exe=$1 listing version sizes
    listing=$(wrestool -l "$exe")
    grep -q 'type=group_icon.*' <<<"$listing" && grep -q 'language=1046 \[type=version' <<<"$listing" || {
        echo "$exe lacks its icon or its version information:" >&2
        echo "$listing" >&2
        exit 1
    }
    version=$(wrestool -x --raw --type=16 "$exe" | iconv -f UTF-16LE -t UTF-8 -c | tr -c '[:print:]§' ' ')
    for field in "ProductName  |§Velmorath§|" "ProductVersion $(project_version)"; do
        grep -qF -- "${field%% *}" <<<"$version" && grep -qF -- "${field#* }" <<<"$version" || {
            echo "$exe: no ${field%% *} ${field#* } in its version information: $version" >&2
            exit 1
        }
    done
    local icon
    icon=$(mktemp --suffix=.ico)
    # icotool reads the 256-pixel PNG entry from a file only.
    wrestool -x --type=14 "$exe" -o "$icon"
    sizes=$(icotool -l "$icon" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
    rm -f "$icon"
    [ "$sizes" = "16 24 32 48 64 128 256 " ] || {
        echo "$exe: icon sizes $sizes, not 16 24 32 48 64 128 256" >&2
        exit 1
    }
}

# The version in the project's CMakeLists.txt ($root: the checkout).
project_version() {
    sed -n 's/^project(velmorath VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"
}
