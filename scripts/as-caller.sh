# Sourced by the scripts that build and run: started through sudo, they install as root and
# then go on as the user who called sudo, so the build, recordings, settings and log are
# that user's. Usage: run_as_caller "$0" "$@"
run_as_caller() {
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    exec sudo -u "$SUDO_USER" -H bash "$@"
  fi
}

# A build folder left by another user (an earlier run as root) cannot be built into.
check_build_folder() {
  if [ -e build ] && [ ! -w build ]; then
    echo "The folder $(pwd)/build belongs to another user; remove it first (for example: sudo rm -rf build)." >&2
    exit 1
  fi
}
