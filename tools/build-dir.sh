# Picks the build directory for tools/run.sh and tools/test.sh. Sourced.

# build_dir NAME: prints the folder to build in: NAME, or NAME-USER when another user
# (root through sudo, say) has files in NAME, which this user could not overwrite and
# which root would leave behind as files this user cannot overwrite.
build_dir() {
  local dir=$1 user
  user=$(id -un)
  if [ -e "$dir" ] && [ -n "$(find "$dir" ! -user "$(id -u)" -print -quit 2>/dev/null)" ]; then
    echo "$dir holds files of another user; building in $dir-$user instead." >&2
    dir="$dir-$user"
  fi
  if ! mkdir -p "$dir" 2>/dev/null || [ ! -w "$dir" ]; then
    echo "Cannot build in $PWD/$dir: $user may not write there. Run this as the owner of the clone ($(stat -c %U .)) or in a clone of your own." >&2
    return 1
  fi
  echo "$dir"
}
