# Debian/Ubuntu packages the project needs, and an idempotent installer for them.
# Sourced by tools/run.sh and tools/test.sh.

BUILD_PACKAGES="cmake g++ make pkg-config qt6-base-dev libxcb1-dev libxcb-shape0-dev libxcb-xfixes0-dev libpulse-dev
  libgtest-dev libgmock-dev libbenchmark-dev"
RUN_PACKAGES="qt6-qpa-plugins xdg-utils fonts-dejavu-core"
VIRTUAL_DISPLAY_PACKAGES="xvfb xauth openbox xcompmgr x11-xserver-utils x11-utils xdotool imagemagick"
TEST_PACKAGES="python3 xdotool pulseaudio pulseaudio-utils desktop-file-utils clang libclang-rt-dev
  xserver-xorg-core xserver-xorg-video-dummy"

# install_packages PACKAGE...: installs what is missing, as root or through sudo.
install_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Installing ${missing[*]} needs root: run this as root or with sudo." >&2; return 1; }
    as_root=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  # fontconfig's trigger can run before a font package has finished writing into its
  # folders (fonts-urw-base35 adds fonts.dir and fonts.scale to /usr/share/fonts/X11/Type1
  # afterwards), which leaves that folder's system cache stale: every program that uses
  # fonts, the window manager included, would then rescan it at each start.
  if command -v fc-cache >/dev/null; then "${as_root[@]}" fc-cache -s || true; fi
}
