# Sourced by the scripts that run the Windows build under Wine: a prefix and a
# HOME inside build-win/, no menu entries or desktop files from Wine, and no
# Wine diagnostics in the programs' output.
export WINEPREFIX="$PWD/build-win/wine/prefix"
export HOME="$PWD/build-win/wine/home"
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export WINEDEBUG=-all
mkdir -p "$HOME" "$(dirname "$WINEPREFIX")"
