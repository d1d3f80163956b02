"""The iCalendar export and import of 10,000 notes beside calcurse's export of the same
10,000 events (calcurse -D DIR -xical), measured in one run, interleaved.

    ical_bench.py BUILD_DIR [--runs N] [--verbose]

Each figure is the median wall time of a whole process, from its start to its exit:
  daylo export   daylo --notes CAL.DAT --export-ics FILE (written through a temporary
                 file, fsync and rename)
  daylo import   daylo --notes NEW.DAT --import-ics FILE into notes that do not exist yet
                 (the calendar DAYLO exported; the notes saved as at a quit)
  again          the same import once more into what it made: nothing added, nothing written
  calcurse       calcurse -D DIR -xical with the same notes as its appointments, to
                 /dev/null
  rules import   daylo --import-ics of a calendar of 1 MB holding 90 endless rules
                 (daily, weekly, monthly, yearly with BYDAY; all-day, in UTC and in
                 zones, each with an EXDATE in UTC and a moved occurrence, and the
                 attendees, alarm and 9 kB description that Exchange exports carry),
                 into notes that do not exist yet: up to 1,000 notes of each rule
  calcurse -i    calcurse's import of the same calendar into an empty directory
The goals: the export and the import each take at most half of calcurse's time; the
rules' import is stated beside calcurse's, with no goal (calcurse keeps a rule as a
rule, DAYLO writes its dates).

Then the import's cost against its input, each a whole process, the median of 3 runs:
  long line      one item whose SUMMARY is one unfolded line of 40 MB: at most 1 s
  shared days    N events of three days each, all on the same three days, for N of
                 10,000 and 40,000: the time grows with N (at most 6 times for 4 times
                 the events), not its square
  300,000        300,000 such events of ten days each (3,000,000 notes, past the
                 1,000,000 one import makes) under an 8 GiB address-space limit: ends
                 with status 1 and the bound named, not out of memory"""

import datetime
import os
import resource
import shutil
import statistics
import subprocess
import sys
import zoneinfo

from process_times import arguments, interleaved, print_medians, print_ratio_goal, timed, work_directory


def endless_rules(size=1_000_000, count=90):
    """A calendar of `count` endless rules, `size` octets long, as valid as a client
    writes it: each DTSTART one of its rule's dates, text escaped, lines folded."""
    zones = ["Europe/Berlin", "America/New_York", "Asia/Tokyo", None]
    # Each rule with its first three dates: the start, the one moved a day on, the
    # one excluded.
    rules = [("FREQ=DAILY", (2010, 1, 4), (2010, 1, 5), (2010, 1, 6)),
             ("FREQ=WEEKLY;BYDAY=MO,WE,FR", (2010, 1, 4), (2010, 1, 6), (2010, 1, 8)),
             ("FREQ=MONTHLY;BYDAY=2TU", (2010, 1, 12), (2010, 2, 9), (2010, 3, 9)),
             ("FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", (2010, 3, 28), (2011, 3, 27), (2012, 3, 25)),
             ("FREQ=WEEKLY;INTERVAL=2", (2010, 1, 4), (2010, 1, 18), (2010, 2, 1))]

    def date(d, days=0):
        return (datetime.date(*d) + datetime.timedelta(days=days)).strftime("%Y%m%d")

    def at(d, zone, hour, minute, prop, days=0):
        """The property of a time on day `d`: in the zone, else in UTC."""
        when = datetime.datetime.combine(datetime.date(*d) + datetime.timedelta(days=days), datetime.time(hour, minute))
        if zone:
            return f"{prop};TZID={zone}:{when:%Y%m%dT%H%M%S}"
        return f"{prop}:{when:%Y%m%dT%H%M%S}Z"

    def utc(d, zone, hour, minute):
        """An instant of the zone's wall time, written in UTC (as DAVx5 and Exchange write an EXDATE)."""
        when = datetime.datetime.combine(datetime.date(*d), datetime.time(hour, minute))
        if zone:
            when = when.replace(tzinfo=zoneinfo.ZoneInfo(zone)).astimezone(datetime.timezone.utc)
        return f"{when:%Y%m%dT%H%M%S}Z"

    events = []
    for n in range(count):
        zone = zones[n % len(zones)]
        rule, first, second, third = rules[n % len(rules)]
        if n % 6 == 5:
            start, moved = f"DTSTART;VALUE=DATE:{date(first)}", f"RECURRENCE-ID;VALUE=DATE:{date(second)}"
            new, ex = f"DTSTART;VALUE=DATE:{date(second, 1)}", f"EXDATE;VALUE=DATE:{date(third)}"
        else:
            start, moved = at(first, zone, 9, 30, "DTSTART"), at(second, zone, 9, 30, "RECURRENCE-ID")
            new, ex = at(second, zone, 11, 0, "DTSTART", 1), "EXDATE:" + utc(third, zone, 9, 30)
        events.append(f"BEGIN:VEVENT\r\nUID:rule-{n}@example.com\r\nDTSTAMP:20240101T000000Z\r\n{start}\r\n"
                      f"RRULE:{rule}\r\n{ex}\r\nSUMMARY:Rule {n}\r\nDESCRIPTION:@PAD@\r\n"
                      + "".join(f"ATTENDEE;CN=Person {a};ROLE=REQ-PARTICIPANT:mailto:p{a}@example.com\r\n" for a in range(20))
                      + "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
                      "END:VEVENT\r\n")
        events.append(f"BEGIN:VEVENT\r\nUID:rule-{n}@example.com\r\nDTSTAMP:20240101T000000Z\r\n{moved}\r\n{new}\r\n"
                      f"SUMMARY:Rule {n} moved\r\nEND:VEVENT\r\n")
    head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n"
    tail = "END:VCALENDAR\r\n"
    fixed = len(head) + len(tail) + sum(len(e) - len("@PAD@") for e in events)
    pad = max(0, (size - fixed) * 74 // 77 // count)  # a fold adds 3 octets to 74
    phrase = "Agenda and minutes of the meeting\\, "  # a comma is escaped in a TEXT value
    words = (phrase * (pad // len(phrase) + 1))[:pad].rstrip("\\")
    text = "".join(e.replace("@PAD@", words) for e in events)
    # folded at 75 octets, as clients write
    lines = []
    for line in text.split("\r\n")[:-1]:
        while len(line) > 75:
            lines.append(line[:75])
            line = " " + line[75:]
        lines.append(line)
    return head + "\r\n".join(lines) + "\r\n" + tail


def main():
    args, daylo, maker = arguments(__doc__, 11)
    calcurse = shutil.which("calcurse")

    work = work_directory("ical-bench-")
    try:
        caldat = os.path.join(work, "CAL.DAT")
        cdir = os.path.join(work, "calcurse")
        os.mkdir(cdir)
        subprocess.run([maker, "10k", caldat, os.path.join(cdir, "apts")], check=True)
        exported = os.path.join(work, "notes.ics")
        r = subprocess.run([daylo, "--notes", caldat, "--export-ics", exported], capture_output=True)
        if r.returncode != 0:
            print("daylo --export-ics failed:", r.stderr.decode(errors="replace"))
            return 1
        events = open(exported, "rb").read().count(b"BEGIN:VEVENT")

        fresh = os.path.join(work, "NEW.DAT")
        out = os.path.join(work, "out.ics")

        def export():
            return timed([daylo, "--notes", caldat, "--export-ics", out])

        def import_fresh():
            if os.path.exists(fresh):
                os.remove(fresh)
            return timed([daylo, "--notes", fresh, "--import-ics", exported])

        def import_again():
            return timed([daylo, "--notes", fresh, "--import-ics", exported])

        def calcurse_export():
            return timed([calcurse, "-D", cdir, "-xical"])

        rules = os.path.join(work, "rules.ics")
        with open(rules, "w", newline="") as f:
            f.write(endless_rules())
        rules_notes = os.path.join(work, "RULES.DAT")
        rules_dir = os.path.join(work, "calcurse-rules")

        def import_rules():
            if os.path.exists(rules_notes):
                os.remove(rules_notes)
            return timed([daylo, "--notes", rules_notes, "--import-ics", rules], env=dict(os.environ, TZ="Europe/Berlin"))

        def calcurse_import():
            shutil.rmtree(rules_dir, ignore_errors=True)
            os.mkdir(rules_dir)
            return timed([calcurse, "-D", rules_dir, "-q", "-i", rules])

        steps = [("daylo export", export, 0), ("daylo import", import_fresh, 0), ("again", import_again, 0),
                 ("rules import", import_rules, 0)]
        if calcurse:
            steps.append(("calcurse -xical", calcurse_export, 0))
            steps.append(("calcurse -i rules", calcurse_import, 0))
        else:
            print("calcurse is not installed (scripts/deps.sh bench installs it): left out")
        times, failed = interleaved(steps, args.runs, args.verbose)

        med = print_medians(f"iCalendar: {events:,} events ({os.path.getsize(exported) / 1e6:.2f} MB), "
                            f"median of {args.runs} interleaved runs", times, 20)

        print("\n== Goals")
        base = med.get("calcurse -xical")
        for name in ("daylo export", "daylo import"):
            print_ratio_goal(f"{name}, 10k", med.get(name), base, lambda r: f"{r:.2f}x",
                             "<= 0.5x calcurse -xical", 0.5)
        if "rules import" in med:
            size = os.path.getsize(rules) / 1e6
            other = med.get("calcurse -i rules")
            beside = f", calcurse -i {other:.1f} ms ({med['rules import'] / other:.2f}x)" if other else ""
            print(f"90 endless rules, {size:.2f} MB: daylo --import-ics {med['rules import']:.1f} ms{beside} (stated)")
        failed += import_costs(daylo, work)
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def shared_days(path, events, days):
    """`events` events of `days` days each, all from 1 January 2024."""
    with open(path, "w") as f:
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n")
        for i in range(events):
            f.write(f"BEGIN:VEVENT\r\nUID:e{i}\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=DAILY;COUNT={days}\r\n"
                    f"SUMMARY:event {i}\r\nEND:VEVENT\r\n")
        f.write("END:VCALENDAR\r\n")


def import_costs(daylo, work):
    """The import against its input (see the module's text): the number of failures."""
    notes = os.path.join(work, "COST.DAT")

    def median_import(ics, runs=3, limit=None):
        times, last = [], None
        for _ in range(runs):
            if os.path.exists(notes):
                os.remove(notes)
            pre = (lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit))) if limit else None
            ms, last = timed([daylo, "--notes", notes, "--import-ics", ics], preexec_fn=pre)
            times.append(ms)
        return statistics.median(times), last

    print("\n== The import against its input")
    failed = 0
    long_line = os.path.join(work, "long-line.ics")
    with open(long_line, "w") as f:
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\nBEGIN:VEVENT\r\nUID:long\r\n"
                "DTSTART;VALUE=DATE:20240101\r\nSUMMARY:" + "x" * (40 << 20) + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
    ms, r = median_import(long_line)
    failed += r.returncode != 0
    print(f"{'long line, 40 MB':34}{ms:>11.0f} ms  {'<= 1000 ms':28}{'met' if ms <= 1000 and r.returncode == 0 else 'NOT MET'}")
    os.remove(long_line)

    shared = {}
    for n in (10_000, 40_000):
        ics = os.path.join(work, f"shared-{n}.ics")
        shared_days(ics, n, 3)
        shared[n], r = median_import(ics)
        failed += r.returncode != 0
        print(f"{'shared days, ' + format(n, ',') + ' events':34}{shared[n]:>11.0f} ms")
        os.remove(ics)
    ratio = shared[40_000] / shared[10_000]
    print(f"{'shared days, 40k against 10k':34}{ratio:>13.1f}x  {'<= 6x (linear: 4x)':28}{'met' if ratio <= 6 else 'NOT MET'}")

    ics = os.path.join(work, "shared-300k.ics")
    shared_days(ics, 300_000, 10)
    ms, r = median_import(ics, runs=1, limit=8 << 30)
    bounded = r.returncode == 1 and b"one import makes at most 1,000,000 notes" in r.stderr
    print(f"{'300,000 events, 3,000,000 notes':34}{ms:>11.0f} ms  {'status 1, the bound said':28}"
          f"{'met' if bounded else 'NOT MET (status ' + str(r.returncode) + ')'}")
    os.remove(ics)
    return failed + (not bounded)


if __name__ == "__main__":
    sys.exit(main())
