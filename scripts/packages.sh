# Sourced by the scripts that install Debian packages. install_packages WHO LOG PACKAGE...
# installs those of PACKAGE that are missing. As root directly; as a user through a sudo that
# works for this user (without asking, or asking on the terminal the user sits at); otherwise
# it prints the apt-get line to run as root and ends the script with status 3. With a LOG the
# install's output goes there and only its progress is shown. WHO starts its lines.
install_packages() {
  local who=$1 LOG=$2
  shift 2
  local p
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done

  if [ ${#missing[@]} -eq 0 ]; then
    echo "$who: all packages present"
    return 0
  fi

  # As a user, only through a sudo that works for this user: without asking, or asking on the
  # terminal the user sits at. Otherwise the line to run as root, and stop (status 3).
  cannot_install() {
    echo "$who: these packages are missing: ${missing[*]}" >&2
    echo "$who: this user cannot install them ($1). As root, run:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 3
  }
  local SUDO=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      cannot_install "not root, no sudo"
    elif sudo -n true 2>/dev/null; then
      SUDO=(sudo -n)
    elif { : </dev/tty; } 2>/dev/null; then
      # sudo asks for the password on the terminal; its own complaints are replaced by ours.
      echo "$who: installing ${missing[*]} needs root; sudo may ask for your password."
      if ! sudo -v </dev/tty 2>/dev/null; then cannot_install "sudo refused"; fi
      SUDO=(sudo -n)
    else
      cannot_install "sudo needs a password and there is no terminal to ask on"
    fi
  fi

  install_missing() {
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  }
  echo "$who: installing ${missing[*]}"
  if [ -n "$LOG" ]; then
    source "$(dirname "${BASH_SOURCE[0]}")/progress.sh"
    if ! run_with_progress installing "$LOG" install_missing; then
      echo "$who: installing failed; the end of $LOG:" >&2
      tail -n 20 "$LOG" >&2
      exit 1
    fi
  else
    install_missing
  fi
}
