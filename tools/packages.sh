# Debian/Ubuntu packages the project needs, and an idempotent installer for them.
# Sourced by tools/run.sh and tools/test.sh.

BUILD_PACKAGES="cmake g++ make pkg-config python3 qt6-base-dev libxcb1-dev libxcb-shape0-dev libxcb-xfixes0-dev
  libxcb-randr0-dev libxcb-screensaver0-dev libxcb-dpms0-dev libdbus-1-dev libglib2.0-dev libpulse-dev"
# Only the tests and the benchmarks link these.
TEST_BUILD_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev"
RUN_PACKAGES="qt6-qpa-plugins xdg-utils fonts-dejavu-core"
VIRTUAL_DISPLAY_PACKAGES="xvfb xauth openbox xcompmgr x11-xserver-utils x11-utils xdotool imagemagick"
# Other desktops the end-to-end tests try the figure on (each is skipped where it is missing).
DESKTOP_PACKAGES="dbus mutter xwayland python3-gi xfwm4 icewm i3-wm fluxbox kwin-x11 marco mate-settings-daemon-common metacity
  wmctrl"
TEST_PACKAGES="python3 xdotool pulseaudio pulseaudio-utils desktop-file-utils libglib2.0-bin libsm-dev libice-dev clang
  libclang-rt-dev xserver-xorg-core xserver-xorg-video-dummy"

# run_step TEXT COMMAND...: runs COMMAND as one line of progress; its output is shown only if
# it fails.
run_step() {
  local text=$1 log status=0
  shift
  log=$(mktemp)
  printf '%s... ' "$text"
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "done"
  else
    echo "failed:"
    sed 's/^/  /' "$log" >&2
  fi
  rm -f "$log"
  return "$status"
}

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
    sudo -v  # asks for the password now, not in the middle of a step
  fi
  echo "Missing packages: ${missing[*]}"
  # Waits for another installer (a desktop updater, a parallel run) instead of failing on its lock.
  local apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)  # sudo would drop an exported variable
  run_step "Updating the package lists" "${apt[@]}" update
  run_step "Installing them" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
  # fontconfig's trigger can run before a font package has finished writing into its
  # folders (fonts-urw-base35 adds fonts.dir and fonts.scale to /usr/share/fonts/X11/Type1
  # afterwards), which leaves that folder's system cache stale: every program that uses
  # fonts, the window manager included, would then rescan it at each start.
  if command -v fc-cache >/dev/null; then run_step "Refreshing the font cache" "${as_root[@]}" fc-cache -s || true; fi
}

# Making the Debian package (cpack runs dpkg-shlibdeps) and checking it (tests/packaging).
PACKAGING_PACKAGES="dpkg-dev lintian appstream desktop-file-utils man-db"

# The Windows build, cross-compiled and tested under Wine (tools/test-windows.sh).
WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix wine wine64 googletest wixl msitools"
