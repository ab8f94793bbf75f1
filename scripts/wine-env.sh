# Sourced by the scripts that run the Windows build under Wine: a prefix and a
# HOME inside build-win/, no menu entries or desktop files from Wine, and no
# Wine diagnostics in the programs' output.
export WINEPREFIX="$PWD/build-win/wine/prefix"
export HOME="$PWD/build-win/wine/home"
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export WINEDEBUG=-all
mkdir -p "$HOME" "$(dirname "$WINEPREFIX")"

# Makes the prefix when there is none, and keeps one wineserver running until
# the calling script exits: each program then starts in a tenth of a second
# instead of over a second.
start_wine() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: making the Wine prefix in $WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    # Windows without a display: the tests make hidden windows of their own,
    # which Wine's null driver serves without an X server.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
  fi
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
  # Wine starts its background services with the first program, and they
  # keep that program's output open: let that happen now, on /dev/null,
  # rather than on the pipe of a test or a benchmark.
  wine cmd /c exit >/dev/null 2>&1
}
