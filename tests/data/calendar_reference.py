#!/usr/bin/env python3
"""What the two half-year windows show for every year from 1753 to 2078, built
with Python's calendar module: the reference the year view tests check against.

For each year and half (first month 1 or 7) it prints a line "= year first-month",
then the 20 rows above the buttons of the window's client area, each 78 columns
wide. The calendars stand at the anchors below: the month name centred over the
19 columns of the weekday initials (Python's round() takes a half to the even
number), an empty row, the initials, then one row per week, Sunday first.

The terminal tests import picture() from here. With "layouts" it prints "year month weekday days" for every month instead
(weekday of the 1st: 1 = Sunday ... 7 = Saturday).
"""
import calendar
import sys

ANCHORS = [(3, 1), (29, 1), (54, 1), (3, 11), (29, 11), (54, 11)]
WIDTH, ROWS = 78, 20
INITIALS = "S  M  T  W  T  F  S"
# Fixed English names, so that no locale is involved.
MONTH_NAMES = ["January", "February", "March", "April", "May", "June", "July",
               "August", "September", "October", "November", "December"]

weeks_of = calendar.Calendar(firstweekday=calendar.SUNDAY).monthdayscalendar


def picture(year, first_month):
    rows = [[" "] * WIDTH for _ in range(ROWS)]

    def put(x, y, text):
        for i, ch in enumerate(text):
            rows[y][x + i] = ch

    for slot, (x, y) in enumerate(ANCHORS):
        month = first_month + slot
        name = MONTH_NAMES[month - 1]
        put(x, y, " " * round((len(INITIALS) - len(name)) / 2) + name)
        put(x, y + 2, INITIALS)
        for i, week in enumerate(weeks_of(year, month)):
            put(x, y + 3 + i, "".join("%-3s" % (d if d else "") for d in week))
    return ["".join(r) for r in rows]


def main():
    out = []
    if sys.argv[1:] == ["layouts"]:
        for year in range(1753, 2079):
            for month in range(1, 13):
                weekday, days = calendar.monthrange(year, month)  # weekday: 0 = Monday
                out.append("%d %d %d %d\n" % (year, month, (weekday + 1) % 7 + 1, days))
    else:
        for year in range(1753, 2079):
            for first in (1, 7):
                out.append("= %d %d\n" % (year, first))
                out.extend(row + "\n" for row in picture(year, first))
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
