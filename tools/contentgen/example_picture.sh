#!/bin/sh
# Renders the example map's gallery picture (content/sprites/example_tumble_park.png, the
# sprite "ImageExample/Tumble Park"): a fresh data folder, the first editor visit writes the
# example, the map is opened and saved, and its thumbnail is kept. Run after editorgen.py
# changes the example: tools/contentgen/example_picture.sh [path/to/tumbledoll]
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
game=${1:-$root/build/release/tumbledoll}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/picture.txt" <<'SCRIPT'
load editor
wait until shown PanelGridLevel timeout 30
tap "Level1/EditLevel"
wait 20 frames
tap Button_Realize
wait until shown PanelMapname
SCRIPT
ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy "$game" --headless --data-dir "$work/data" --fresh-data \
    --script "$work/picture.txt" --screenshot-dir "$work/shots" > /dev/null
cp "$work/data/ScreenShotLevel1.png" "$root/content/sprites/example_tumble_park.png"
echo "wrote content/sprites/example_tumble_park.png"
