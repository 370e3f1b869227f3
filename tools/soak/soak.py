#!/usr/bin/env python3
"""Random-kill soak: scripted play killed at random moments, the store checked after each kill.

Each round starts the game headless on one data folder with a scripted session of play
(launches that end in the results, purchases in the in-game shop, back to play), and ends it
with kill -9 or SIGTERM at a moment drawn from the round's seed:

  results   a short, random time after the results open ("Results: N coins paid"), mostly
            inside the count-up that shows the launch's coins
  purchase  a short, random time after a purchase ("Bought ITEM")
  anywhere  a random time after the start (start-up, play, loading, shutdown)

After every kill the store is checked from outside (SQLite's integrity check, every row of a
known kind, the last-good backup likewise, nothing set aside as damaged, the game's own
`prefs list` reads it) and the coins are audited: the balance moved by what was earned
(achievement 7, "coins earned", counts every increase) less the prices of the items that
became owned (mission rewards are free). A SIGTERM must end the run with status 143
(the game's watchdog ends it within 2 s; the soak waits up to 10 s, for a loaded machine).
The next round plays on from the store the kill left.

The schedule (signal, trigger, delay) follows from --seed alone; where a kill lands within
the game's work still depends on the machine's speed, which is the point of it.

  tools/soak/soak.py --game build/release/app/tumbledoll --rounds 40 --seed 7
  tools/soak/soak.py --game build/debug/tumbledoll --short        # what CI runs

Exit status 0 when every round held, 1 when one did not (its data folder is kept and named).
"""
import argparse
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

EARNED_KEY = "Achievement:7:3"  # "coins earned", the tier still counting (500 000)
START_COINS = 200000


def scenario(rounds_of_play, rng, owned_items, pools, prices):
    """A session of play: launches, the results, and purchases in the in-game shop."""
    lines = ["set timeout 600", "load Gameplay", "wait 10 frames"]
    owned_now = set(owned_items)
    for n in range(rounds_of_play):
        if n % 2 == 0:
            # A list of the in-game shop: a tap on a row buys it when it is not owned (a second
            # tap when it costs over 500), and the back key closes the list; a tap on an owned
            # one uses it, and the list closes. What is not owned yet is bought first, so the
            # purchases go on as long as the coins do.
            button, kind = rng.choice([("Vehicles", "VEHICLE"), ("Kits", "KIT")])
            ids = pools[kind]
            unowned = [i for i in ids if "%s%d" % (kind, i) not in owned_now]
            pick = rng.choice(unowned or ids)
            row = 'tap "SelectionList/Rows/Content/Item%d"' % pick
            item = "%s%d" % (kind, pick)
            lines += ["tap " + button, "wait 20 frames", row, "wait 10 frames"]
            if item not in owned_now:
                if prices.get(item, 0) > 500:
                    lines += [row, "wait 10 frames"]
                lines += ["key Escape"]
                owned_now.add(item)
            lines += ["wait 20 frames"]
        lines += ["hold Skeddle %.2f" % rng.uniform(0.5, 1.0),
                  'wait until shown "Endgame/Buttons/Again" timeout 300',
                  'tap "Endgame/Buttons/Again"', "wait 10 frames"]
    lines.append("quit")
    return "\n".join(lines) + "\n"


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)


class Store:
    """The store as a file, read from outside the game."""

    def __init__(self, path):
        self.path = path

    def check(self):
        """Problems with the file itself: a list of texts (empty when sound)."""
        if not os.path.exists(self.path):
            return []
        problems = []
        try:
            db = sqlite3.connect("file:%s?mode=ro" % self.path, uri=True, timeout=5)
            try:
                ok = db.execute("PRAGMA integrity_check").fetchone()[0]
                if ok != "ok":
                    problems.append("%s: integrity check says %r" % (self.path, ok))
                bad = db.execute("SELECT count(*) FROM prefs WHERE kind NOT IN ('int','float','text')").fetchone()[0]
                if bad:
                    problems.append("%s: %d rows of no known kind" % (self.path, bad))
            finally:
                db.close()
        except sqlite3.Error as e:
            problems.append("%s: cannot be read (%s)" % (self.path, e))
        return problems

    def values(self):
        db = sqlite3.connect("file:%s?mode=ro" % self.path, uri=True, timeout=5)
        try:
            return {k: (kind, v) for k, kind, v in db.execute("SELECT key, kind, value FROM prefs")}
        finally:
            db.close()


def number(values, key, default=0):
    kind, v = values.get(key, ("int", default))
    return int(v) if kind == "int" else None


def owned(values):
    kind, v = values.get("ShopItemOwned", ("text", "LEVEL0-DOLL0"))
    return list(dict.fromkeys(p for p in str(v).split("-") if p))  # repeats are allowed in the store


def earned(values):
    kind, v = values.get(EARNED_KEY, ("text", "0:0"))
    return int(str(v).split(":")[0])


class Catalogue:
    def __init__(self, game, data):
        doc = json.loads(run([game, "catalogue", "--json", "--data-dir", data]).stdout)
        self.price = {}
        self.pools = {kind: [item["id"] for item in items] for kind, items in doc["pools"].items()}
        for pool in doc["pools"].values():
            for item in pool:
                self.price[item["itemString"]] = item["price"]
        for level in doc["levels"]:
            self.price[level["itemString"]] = level["price"]
        # Items a level's mission gives away, with the key and count that mark it done.
        self.rewards = {}
        for level in doc["levels"]:
            m = level["mission"]
            if m["missionType"] != "None":
                self.rewards[m["unlockType"] + str(m["unlockSID"])] = (m["prefKey"], m["requireTime"])

    def spent(self, before, after, values):
        total, free = 0, []
        for item in after:
            if item in before:
                continue
            reward = self.rewards.get(item)
            if reward and (number(values, reward[0]) or 0) >= reward[1]:
                free.append(item)
                continue
            total += self.price.get(item, 0)
        return total, free


def audit(store, cat, before, game, data):
    """What is wrong with the store after a kill (empty when it holds)."""
    problems = store.check() + Store(store.path + ".bak").check()
    aside = [n for n in os.listdir(data) if "corrupt" in n or "damaged" in n]
    if aside:
        problems.append("the game set files aside: %s" % ", ".join(aside))
    listed = run([game, "prefs", "--data-dir", data, "list"])
    if listed.returncode != 0:
        problems.append("prefs list failed (%d): %s" % (listed.returncode, listed.stderr.strip()))
    if problems:
        return problems, before
    v = store.values()
    coin = number(v, "Coin")
    if coin is None or coin < 0:
        problems.append("the balance is %r" % (v.get("Coin"),))
        return problems, before
    items = owned(v)
    unknown = [i for i in items if i not in cat.price]
    if unknown:
        problems.append("owned items the catalogue does not know: %s" % unknown)
    if before is not None:
        spent, free = cat.spent(before["items"], items, v)
        expected = before["coin"] + (earned(v) - before["earned"]) - spent
        if coin != expected:
            problems.append("coins %d, expected %d (was %d, earned %d, spent %d on %s)" %
                            (coin, expected, before["coin"], earned(v) - before["earned"], spent,
                             [i for i in items if i not in before["items"] and i not in free]))
    return problems, {"coin": coin, "items": items, "earned": earned(v)}


def one_round(game, data, script, plan, log):
    """Runs the game until the planned moment and kills it; returns (problems, what happened)."""
    env = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy")
    p = subprocess.Popen([game, "--headless", "--data-dir", data, "--script", script], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, bufsize=1, env=env)
    trigger = {"results": "Results: ", "purchase": "Bought "}.get(plan["trigger"])
    fired = threading.Event()
    seen = []

    def reader():
        for line in p.stdout:
            seen.append(line)
            if trigger and line.startswith(trigger) and not fired.is_set():
                fired.set()
        fired.set()  # the game ended on its own

    t = threading.Thread(target=reader, daemon=True)
    t.start()
    start = time.monotonic()
    if trigger:
        fired.wait(timeout=plan["limit"])
    time.sleep(plan["delay"])
    what = plan["trigger"]
    if p.poll() is not None:
        what += ", but the game had ended (%d)" % p.returncode
        t.join(5)
        log.writelines(seen)
        failed = [l.strip() for l in seen if l.startswith("scenario failed")]
        if failed:
            return ["the scripted play stopped: " + failed[0]], what
        return [] if p.returncode == 0 else ["the game ended with %d" % p.returncode], what
    sig = signal.SIGKILL if plan["signal"] == "KILL" else signal.SIGTERM
    p.send_signal(sig)
    problems = []
    # The game's own watchdog ends a SIGTERM'd run within 2 s; the wait allows for a loaded
    # machine (a sanitizer build on two shared cores) and still catches a run that goes on.
    try:
        rc = p.wait(timeout=10)
        if sig == signal.SIGTERM and rc != 128 + signal.SIGTERM:
            problems.append("SIGTERM ended the run with %d, not %d" % (rc, 128 + signal.SIGTERM))
    except subprocess.TimeoutExpired:
        problems.append("%s did not end the run within 10 s" % ("SIGTERM" if sig == signal.SIGTERM else "SIGKILL"))
        p.kill()
        p.wait()
    t.join(5)
    what += " +%.2fs, %s at %.1fs" % (plan["delay"], plan["signal"], time.monotonic() - start)
    log.writelines(seen)
    return problems, what


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--game", required=True, help="the tumbledoll binary")
    ap.add_argument("--rounds", type=int, default=30)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--short", action="store_true", help="8 rounds (what CI runs)")
    ap.add_argument("--keep", help="folder for the data folder and logs (default: a temporary one)")
    a = ap.parse_args()
    rounds = 8 if a.short else a.rounds
    rng = random.Random(a.seed)
    work = a.keep or tempfile.mkdtemp(prefix="tumbledoll-soak-")
    data = os.path.join(work, "data")
    os.makedirs(data, exist_ok=True)
    for name in os.listdir(data):
        path = os.path.join(data, name)
        shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
    # Coins for every purchase, and the rate dialog already answered (it would cover the results).
    for key, kind, value in (("Coin", "int", str(START_COINS)), ("RateTheGame", "int", "1")):
        if run([a.game, "prefs", "--data-dir", data, "set", key, kind, value]).returncode != 0:
            sys.exit("cannot set up the store in %s" % data)
    cat = Catalogue(a.game, data)
    store = Store(os.path.join(data, "prefs.db"))
    problems, state = audit(store, cat, None, a.game, data)
    failed = 0
    with open(os.path.join(work, "soak.log"), "w") as log:
        for n in range(1, rounds + 1):
            plan = {"signal": rng.choice(["KILL", "TERM"]),
                    "trigger": rng.choice(["results", "results", "purchase", "anywhere"])}
            # A headless run is not paced: the results' count-up (1.3 s of play) takes a few
            # hundredths of a second, so the delays after a trigger are that short.
            plan["delay"] = {"results": rng.uniform(0, 0.15), "purchase": rng.uniform(0, 0.02),
                             "anywhere": rng.uniform(0.1, 4)}[plan["trigger"]]
            plan["limit"] = 240
            script = os.path.join(work, "round%d.txt" % n)
            with open(script, "w") as f:
                f.write(scenario(6, rng, state["items"] if state else [], cat.pools, cat.price))
            log.write("== round %d: %s\n" % (n, plan))
            kill_problems, what = one_round(a.game, data, script, plan, log)
            problems, state = audit(store, cat, state, a.game, data)
            problems = kill_problems + problems
            status = "ok" if not problems else "FAILED"
            print("round %2d  %-60s %s  coins %s, %d items" %
                  (n, what, status, state["coin"] if state else "?", len(state["items"]) if state else 0), flush=True)
            for pr in problems:
                print("          " + pr, flush=True)
            if problems:
                failed += 1
                keep = os.path.join(work, "failed-round%d" % n)
                shutil.copytree(data, keep, dirs_exist_ok=True)
                print("          the store as the kill left it: %s" % keep, flush=True)
                if state is None:
                    break
    print("%d passed, %d failed" % (rounds - failed, failed))
    if not a.keep and failed == 0:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
