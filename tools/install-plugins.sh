#!/usr/bin/env bash
# Copies the built plug-ins into the folders where Linux hosts look for them:
#   VST3 -> ~/.vst3    LV2 -> ~/.lv2    VST2 (when that format is built) -> ~/.vst
# and the desktop widener's command with the filter chain it copies for the user (off until
# `brevane-desktop on`): ~/.local/bin/brevane-desktop, ~/.local/share/brevane/pipewire/.
# usage: tools/install-plugins.sh ARTEFACTS_DIR     (make install passes build/Brevane_artefacts/Release)
# The folders can be moved with VST3_DIR, LV2_DIR, VST_DIR, BIN_DIR and DATA_DIR.
set -euo pipefail

artefacts="${1:?usage: install-plugins.sh ARTEFACTS_DIR}"
vst3_dir="${VST3_DIR:-$HOME/.vst3}"
lv2_dir="${LV2_DIR:-$HOME/.lv2}"
vst_dir="${VST_DIR:-$HOME/.vst}"
bin_dir="${BIN_DIR:-$HOME/.local/bin}"
data_dir="${DATA_DIR:-$HOME/.local/share}"
installed=0

# Copy under a temporary name, then swap it in, so a host scanning meanwhile never loads half a bundle.
install_item() {
  local source="$1" folder="$2"
  local target="$folder/$(basename "$source")"
  mkdir -p "$folder"
  rm -rf "$target.installing"
  cp -R "$source" "$target.installing"
  rm -rf "$target"
  mv "$target.installing" "$target"
  echo "install: $target"
  installed=$((installed + 1))
}

shopt -s nullglob
for bundle in "$artefacts"/VST3/*.vst3; do install_item "$bundle" "$vst3_dir"; done
for bundle in "$artefacts"/LV2/*.lv2; do install_item "$bundle" "$lv2_dir"; done
for library in "$artefacts"/VST/*.so; do install_item "$library" "$vst_dir"; done

if [ "$installed" -eq 0 ]; then
  echo "install: no plug-ins in $artefacts; run 'make build' first" >&2
  exit 1
fi
echo "install: $installed plug-in(s) installed; rescan plug-ins in your host to find Brevane"

# The command finds the configuration through its own folder (bin/../share/brevane/pipewire).
desktop="$artefacts/Desktop"
if [ -f "$desktop/bin/brevane-desktop" ]; then
  install -D -m 644 "$desktop/share/brevane/pipewire/brevane-desktop.conf" "$data_dir/brevane/pipewire/brevane-desktop.conf"
  install -D -m 755 "$desktop/bin/brevane-desktop" "$bin_dir/brevane-desktop"
  echo "install: $bin_dir/brevane-desktop ('brevane-desktop on' widens everything the desktop plays)"
fi
