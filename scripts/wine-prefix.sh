# Sourced by the scripts that run Windows builds on Wine: starts a private Xvfb and sets up the
# project's Wine prefix below the build directory, with a 240 x 320 virtual desktop.
#   wine_dir=DIR wine_user=NAME; source scripts/wine-prefix.sh
# DIR holds the prefix (DIR/prefix) and the Xvfb log; NAME starts the script's messages.
# Exports DISPLAY, WINEPREFIX, WINEDEBUG, WINEARCH and WINEDLLOVERRIDES, and sets an EXIT trap
# that ends the Wine server and Xvfb.
for tool in wine wineserver wineboot Xvfb; do
  command -v "$tool" >/dev/null || { echo "$wine_user: $tool not found (run scripts/install-deps)"; exit 1; }
done
mkdir -p "$wine_dir"
export WINEPREFIX="$wine_dir/prefix" WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64
# No Mono or Gecko installers: they would ask through a dialog nobody answers.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
exec 3< <(Xvfb -displayfd 4 -screen 0 640x480x24 -nolisten tcp 4>&1 2>"$wine_dir/xvfb.log" & echo "pid $!")
read -r _ xvfb_pid <&3
read -r wine_display <&3
export DISPLAY=":$wine_display"
wine_cleanup() { wineserver -k 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true; }
trap wine_cleanup EXIT

if [ ! -f "$WINEPREFIX/.quorvel-ready" ]; then
  wine_started=$(date +%s)
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 240x320 /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.quorvel-ready"
  echo "$wine_user: made the Wine prefix in $(( $(date +%s) - wine_started )) s"
fi

# Puts the Windows build into the prefix where the phone has it: the program and coredll.dll in
# C:\Program Files\Quorvel, and the browser, when built, as C:\windows\iexplore.exe.
#   wine_install_app APP_DIR
wine_install_app() {
  local from=$1 program="$WINEPREFIX/drive_c/Program Files/Quorvel"
  mkdir -p "$program"
  cp -p "$from/quorvel.exe" "$from/coredll.dll" "$program/"
  if [ -f "$from/iexplore.exe" ]; then cp -p "$from/iexplore.exe" "$WINEPREFIX/drive_c/windows/"; fi
}
