#!/usr/bin/env python3
"""Prints one line for every day from 1 January 1753 to 31 December 2078:

    serial year month day weekday weekday-name month-name

serial counts days from 30 December 1899 (day 0); weekday is 1 = Sunday ...
7 = Saturday. Python's datetime is the reference the date tests check against;
the names come from fixed English tables so that no locale is involved.
"""
import datetime
import sys

DAY_NAMES = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
MONTH_NAMES = ["January", "February", "March", "April", "May", "June", "July",
               "August", "September", "October", "November", "December"]

epoch = datetime.date(1899, 12, 30).toordinal()
day = datetime.date(1753, 1, 1)
last = datetime.date(2078, 12, 31)
one = datetime.timedelta(days=1)
out = []
while day <= last:
    iso = day.isoweekday()  # 1 = Monday ... 7 = Sunday
    out.append("%d %d %d %d %d %s %s\n" % (
        day.toordinal() - epoch, day.year, day.month, day.day, iso % 7 + 1,
        DAY_NAMES[iso - 1], MONTH_NAMES[day.month - 1]))
    day += one
sys.stdout.write("".join(out))
