#!/usr/bin/env bash
# The launch soak: many launches played at real speed in a real window (under Xvfb), every
# one of which must end, and end within a few seconds of the doll coming to rest.
#
#   tools/launch-soak.sh [--game PATH] [--launches N] [--size WxH] [--loaded [--busy N]] [--out DIR]
#   tools/launch-soak.sh --report DIR     # the verdict on an earlier run's DIR/game.log
#
# It plays the Training Yard through the game's own buttons (a scenario it writes): on
# foot, on every vehicle, with every kit, at powers from low to full, with pauses in flight
# and the slow-motion switch on, while the house advert network fills every request and
# an advert is owed after every launch (it shows when the launch's results are left, and
# the soak closes it as a player would). With --loaded the game (and its X server) is
# pinned to one core beside N busy processes (--busy, 2 by default), so frames take longer
# than the physics steps a frame may run; the game's count of such slow frames is shown.
#
# The game writes one line per launch ("Launch ended: countdown after 12.31 s (real
# 12.40 s), at rest for 3.00 s (real 3.02 s)"); the soak reads them and fails when a launch
# did not end (the scenario times out), when fewer launches ended than were played, or when
# a count-down ended a launch more than 3 s of game time (plus one frame) after the doll
# came to rest. The rest moment is the doll's own (its hip slower than 7 units a second
# from then on); real seconds are reported beside, since a loaded machine slows the game.
#
# Not part of CI's run: it takes several minutes of real time and needs Xvfb
# (apt-get install xvfb). Exit status 0 when every launch passed, 1 otherwise, 2 for bad use.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
game=$here/build/release/tumbledoll
launches=50
size=1280x720
loaded=0
busyCount=2
out=
report=

while [ $# -gt 0 ]; do
  case $1 in
    --game) game=$2; shift 2 ;;
    --launches) launches=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --loaded) loaded=1; shift ;;
    --busy) busyCount=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --report) report=$2; shift 2 ;;
    -h|--help) sed -n '2,23p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "launch-soak: unknown option $1" >&2; exit 2 ;;
  esac
done
verdict() {
  grep -h "^Slow frames:" "$1/game.log" || true
  awk -v want="$launches" -v status="${2:-0}" '
    /^Launch ended:/ {
      n++
      reason = $3
      match($0, /after [0-9.]+ s \(real [0-9.]+ s\)/); split(substr($0, RSTART, RLENGTH), a, /[ ()]+/)
      total = a[2]; totalReal = a[5]
      rest = -1; restReal = -1
      if (match($0, /at rest for [0-9.]+ s \(real [0-9.]+ s\)/)) {
        split(substr($0, RSTART, RLENGTH), b, /[ ()]+/); rest = b[4]; restReal = b[7]
      }
      ok = 1
      # A count-down ends a launch 3 s of game time after rest; one frame (at most eight
      # physics steps) may pass before the routine sees it.
      if (reason == "countdown" && (rest < 0 || rest > 3.14)) ok = 0
      if (reason == "limit" && total < 89.9) ok = 0
      if (!ok) bad++
      counts[reason]++
      if (reason == "countdown") { if (rest > worst) worst = rest; if (restReal > worstReal) worstReal = restReal }
      printf "%3d %-9s %7.2f s (real %7.2f s)  at rest %5.2f s (real %5.2f s) %s\n", n, reason, total, totalReal, rest, restReal, ok ? "" : "  <-- FAILED"
    }
    END {
      printf "\nlaunches ended: %d of %d (countdown %d, limit %d, out %d); worst rest-to-end %.2f s of game time (real %.2f s)\n",
        n, want, counts["countdown"], counts["limit"], counts["out"], worst, worstReal
      if (status != 0) printf "the scenario failed (status %d): see game.log\n", status
      if (n < want || bad > 0 || status != 0) { print "launch-soak: FAILED"; exit 1 }
      print "launch-soak: passed"
    }' "$1/game.log"
}

if [ -n "$report" ]; then
  [ -f "$report/game.log" ] || { echo "launch-soak: no game.log in $report" >&2; exit 2; }
  verdict "$report" 0
  exit
fi
[ -n "$out" ] || out=$(mktemp -d /tmp/launch-soak.XXXXXX)
[ -x "$game" ] || { echo "launch-soak: no game at $game (build the release preset)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "launch-soak: needs xvfb-run (apt-get install xvfb)" >&2; exit 2; }
[[ $launches =~ ^[0-9]+$ ]] && [ "$launches" -gt 0 ] || { echo "launch-soak: --launches wants a count" >&2; exit 2; }
[[ $size =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "launch-soak: --size wants WxH" >&2; exit 2; }
w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]}

data=$out/data
mkdir -p "$data"
script=$out/soak.txt

# The advert settings beside the scenario: every request filled at once, the close button
# after 1 s; remote settings: 5 s between interstitials, a 5 s countdown interval.
cat > "$out/soak.services.json" <<EOF
{
  "ads": {"fillRate": 1, "latencySeconds": 0.1, "interstitialCloseAfterSeconds": 1, "rewardedSeconds": 2},
  "remoteSettings": {"url": "soak.remote.json", "timeoutSeconds": 5},
  "connectivityProbeUrl": ""
}
EOF
cat > "$out/soak.remote.json" <<EOF
{"game_rate_dialog": "0", "game_time_show_ad": 5, "spam_ads_time_check": 5, "to_setting_spam_ads": 1,
 "spam_ads_editor_time_check": 60, "crosspromotion_url_game": "", "image_url_game": ""}
EOF

# A player who owns everything, with slow motion on, who has started the game before.
owned=LEVEL0-LEVEL1
for i in 0 1 2 3 4 5 6; do owned+=-DOLL$i; done
for i in 0 1 2 3 4 5 6 7 8 9 10; do owned+=-VEHICLE$i; done
for i in 0 1 2; do owned+=-KIT$i; done
"$game" prefs --data-dir "$data" set ShopItemOwned text "$owned" >/dev/null
"$game" prefs --data-dir "$data" set Slow int 1 >/dev/null
"$game" prefs --data-dir "$data" set Sound int 0 >/dev/null
"$game" prefs --data-dir "$data" set AppStarts int 1 >/dev/null
# The rate dialog would sit over the results every fifth launch: answered long ago.
"$game" prefs --data-dir "$data" set RateTheGame int 1 >/dev/null

# Where the house advert's close button is: on its card's title bar.
closeX=$(awk -v w="$w" -v h="$h" 'BEGIN { u = h / 1080; printf "%d", w / 2 + 620 * u - 5 * u - 40 * u }')
closeY=$(awk -v h="$h" 'BEGIN { u = h / 1080; printf "%d", h / 2 - 330 * u + 5 * u + 40 * u }')

powers=(0.4 0.5 0.6 0.9 1.0 0.45)
{
  echo "# Written by tools/launch-soak.sh: $launches launches."
  echo "set timeout 30"
  echo "set limit $((launches * 400 + 120))"
  echo "load Gameplay"
  echo "wait until shown Skeddle timeout 60"
  # The app-open advert of a returning player, if it came.
  echo "wait 3 real"
  echo "tap at $closeX $closeY"
  echo "wait 1 real"
  for ((i = 0; i < launches; i++)); do
    doll=$((i % 7))
    # On foot every third launch, otherwise the vehicles in turn.
    if ((i % 3 == 0)); then vehicle=-1; else vehicle=$(((i / 3 + i) % 11)); fi
    if ((i % 4 == 1)); then kit=$(((i / 4) % 3)); else kit=-1; fi
    power=${powers[$((i % ${#powers[@]}))]}
    echo "# launch $((i + 1)): doll $doll, vehicle $vehicle, kit $kit, power $power"
    echo "log soak launch $((i + 1)) doll $doll vehicle $vehicle kit $kit power $power"
    for pick in "Dolls $doll" "Vehicles $vehicle" "Kits $kit"; do
      set -- $pick
      echo "tap $1"
      echo "wait until shown \"SelectionList/Rows/Content/Item$2\""
      echo "wait 0.3 real"
      echo "tap \"SelectionList/Rows/Content/Item$2\""
      echo "wait until hidden SelectionList"
      echo "wait 0.2 real"
    done
    # The power bar fills in about 0.56 s: hold for the power wanted.
    hold=$(awk -v p="$power" 'BEGIN { printf "%.2f", p / 1.8 }')
    echo "hold Skeddle $hold real"
    # A hold too short for the bar is only a tap: the launch must have started.
    echo "wait until hidden Skeddle timeout 10"
    if ((i % 5 == 2)); then
      echo "wait 0.6 game"
      echo "tap PauseButton"
      echo "wait until shown \"Hud/Pause\""
      echo "wait 2 real"
      echo "tap \"Hud/Pause/Panel/Resume\""
    fi
    echo "wait until shown \"Endgame/Buttons/Again\" timeout 400"
    echo "wait 1.5 real"
    echo "tap \"Endgame/Buttons/Again\""
    # The owed interstitial shows as the results are left; its close button comes after
    # a second. With none showing the tap lands on nothing of the game's.
    echo "wait 1.5 real"
    echo "tap at $closeX $closeY"
    echo "wait 0.8 real"
    echo "wait until shown Skeddle timeout 30"
  done
} > "$script"

[[ $busyCount =~ ^[0-9]+$ ]] || { echo "launch-soak: --busy wants a count" >&2; exit 2; }
busy=()
cleanup() { for p in "${busy[@]}"; do kill "$p" 2>/dev/null || true; done; busy=(); }
trap cleanup EXIT
pin=()
if [ "$loaded" = 1 ]; then
  core=$(($(nproc) - 1))
  # Busy loops that end by themselves after two hours at most.
  for ((b = 0; b < busyCount; b++)); do
    taskset -c "$core" bash -c 'end=$((SECONDS + 7200)); while [ $SECONDS -lt $end ]; do :; done' &
    busy+=($!)
  done
  pin=(taskset -c "$core")
fi

echo "launch-soak: $launches launches at $size$([ "$loaded" = 1 ] && echo ", pinned to one core beside $busyCount busy processes"); output in $out"
set +e
ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy "${pin[@]}" xvfb-run -a -s "-screen 0 $((w + 64))x$((h + 64))x24" \
  "$game" --window "$size" --data-dir "$data" --script "$script" --mute > "$out/game.log" 2>&1
status=$?
set -e
cleanup

verdict "$out" "$status"
