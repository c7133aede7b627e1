# Debian packages the build and the tests need; sourced by ./run and ./test.
TOLVANE_PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev
libgl-dev libsqlite3-dev zlib1g-dev libdeflate-dev libssl-dev libemf-dev libxlsxwriter-dev libgtest-dev
libbenchmark-dev mold fonts-noto-cjk fonts-arphic-uming fonts-wqy-zenhei fonts-dejavu-core poppler-utils xvfb xauth openbox xdotool x11-utils zip
unzip sqlite3 strace clang-format python3-openpyxl qt6-translations-l10n libreoffice-calc-nogui"

# Installs only what is missing; needs root (or sudo) only when something is.
tolvane_install_missing() {
    local missing=()
    for p in $TOLVANE_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
