#!/usr/bin/python3
"""The built-in public holidays of every country and region, every year 1970-2078,
against Debian's python3-holidays (0.10) as an independent oracle (it has every
country and region built in). It is from 2020 and wrong in places: every difference
must be one of EXCEPTIONS below, each with the law or the official source of the
right date, and every exception must still be needed (so a fixed oracle or a
changed rule shows).

Usage: holidays_oracle.py HOLIDAY_DUMP"""

import datetime
import subprocess
import sys
import warnings
from collections import defaultdict

warnings.simplefilter("ignore")
import holidays  # noqa: E402

FIRST, LAST = 1970, 2078


def easter(y, offset=0):
    a, b, c = y % 19, y // 100, y % 100
    d, e = b // 4, b % 4
    f = (b + 8) // 25
    g = (b - f + 1) // 3
    h = (19 * a + b - d - g + 15) % 30
    i, k = c // 4, c % 4
    l_ = (32 + 2 * e + 2 * i - h - k) % 7
    m = (a + 11 * h + 22 * l_) // 451
    n = h + l_ - 7 * m + 114
    return datetime.date(y, n // 31, n % 31 + 1) + datetime.timedelta(days=offset)


def oracle(code, region, year):
    """The oracle's days of (code, region) in year, as a set of dates."""
    kw = {"years": [year]}
    if code == "GB":
        cls = {"-": holidays.England, "ENG": holidays.England, "WLS": holidays.Wales,
               "SCT": holidays.Scotland, "NIR": holidays.NorthernIreland}[region]
        return set(cls(**kw).keys())
    if code == "FR":
        kw["prov"] = "Métropole" if region == "-" else "Alsace-Moselle"
        return set(holidays.France(**kw).keys())
    if code in ("NO", "SE"):
        kw["include_sundays"] = False
    if code == "CA":
        # Its observed days put a Saturday's New Year and Christmas on the Friday
        # before; the days in lieu are checked in EXCEPTIONS below.
        kw["observed"] = False
        kw["prov"] = "ON" if region == "-" else region
        return set(holidays.CA(**kw).keys())
    if code == "ES":
        # Its codes of the communities are its own.
        spain = {"AN": "AND", "AR": "ARG", "AS": "AST", "CB": "CAN", "CL": "CAL", "CM": "CAM", "CN": "ICA",
                 "CT": "CAT", "EX": "EXT", "GA": "GAL", "IB": "IBA", "MC": "MUR", "MD": "MAD", "NC": "NAV",
                 "PV": "PVA", "RI": "RIO", "VC": "CVA"}
        if region != "-":
            kw["prov"] = spain[region]
        return set(holidays.ES(**kw).keys())
    if code == "MX":
        # The Ley Federal del Trabajo (art. 74) moves no holiday off a weekend.
        kw["observed"] = False
    if code == "HU":
        # Its "observed" days are the bridge days that a decree sets each year
        # (with a Saturday worked instead) and Christmas Eve, which its own source
        # says is no official holiday: none is a public holiday.
        kw["observed"] = False
    cls = getattr(holidays, code)
    if region != "-":
        if region in (getattr(cls, "PROVINCES", None) or []):
            kw["prov"] = region
        else:
            kw["state"] = region
    return set(cls(**kw).keys())


def every_year(month, day, first=FIRST, last=LAST):
    return lambda y: [datetime.date(y, month, day)] if first <= y <= last else []


def on_easter(offset, first=FIRST, last=LAST):
    return lambda y: [easter(y, offset)] if first <= y <= last else []


def on_date(*dates):
    ds = [datetime.date.fromisoformat(d) for d in dates]
    return lambda y: [d for d in ds if d.year == y]


def weekday_on_or_after(month, day, weekday, first=FIRST, last=LAST):
    def f(y):
        if not first <= y <= last:
            return []
        d = datetime.date(y, month, day)
        return [d + datetime.timedelta(days=(weekday - d.weekday()) % 7)]
    return f


def canada_in_lieu(y):
    """The days in lieu of New Year's Day, Christmas and Boxing Day on a weekend (the
    next working days), and of Canada Day on a Sunday (2 July)."""
    out = []
    jan1 = datetime.date(y, 1, 1)
    if jan1.weekday() >= 5:
        out.append(jan1 + datetime.timedelta(days=7 - jan1.weekday()))
    free = [datetime.date(y, 12, 27) + datetime.timedelta(days=i) for i in range(5)]
    free = [d for d in free if d.weekday() < 5]
    for d in (datetime.date(y, 12, 25), datetime.date(y, 12, 26)):
        if d.weekday() >= 5:
            out.append(free.pop(0))
    if datetime.date(y, 7, 1).weekday() == 6:
        out.append(datetime.date(y, 7, 2))
    return out


def sunday_next(month, day, first=FIRST):
    return lambda y: ([datetime.date(y, month, day + 1)]
                      if y >= first and datetime.date(y, month, day).weekday() == 6 else [])


def argentina_moves(y):
    """Argentina's movable holidays of year y: (the date, the day it is kept)."""
    def monday(d):  # Ley 23.555 art. 2, Ley 27.399 art. 6
        wd = d.weekday()
        return d - datetime.timedelta(days=wd) if wd in (1, 2) else (
            d + datetime.timedelta(days=7 - wd) if wd in (3, 4) else d)

    def nth_monday(n, month):
        return weekday_on_or_after(month, 1 + 7 * (n - 1), 0)(y)[0]
    out = []
    if y >= 2016:
        out.append((datetime.date(y, 6, 17), monday(datetime.date(y, 6, 17))))
    for month, day, n in ((8, 17, 3), (10, 12, 2)):
        d = datetime.date(y, month, day)
        if 1988 <= y <= 2010 or y >= 2017:
            out.append((d, monday(d)))
        elif 2011 <= y <= 2016:
            out.append((d, nth_monday(n, month)))
    d = datetime.date(y, 11, 20)
    if 2010 <= y <= 2016:
        out.append((d, nth_monday(4, 11)))
    elif y >= 2017:
        out.append((d, monday(d)))
    return [(a, b) for a, b in out if a != b]


# (country, regions ("*" for all, else blank-separated, "-" the code alone),
#  "+" only ours / "-" only the oracle's, the days (a function of the year), why).
EXCEPTIONS = [
    ("DE", "*", "+", lambda y: [datetime.date(y, 1, 1) + datetime.timedelta(days=i) for i in range(366)]
     if y <= 1990 else [],
     "the oracle has no German holidays before 1991 (only 3 October 1990); before then the holiday laws of "
     "the West German Länder and the federal law of 17 June (Gesetz über den Tag der deutschen Einheit, 4.8.1953)"),
    ("DK", "*", "-", on_easter(26, first=2024),
     "Store bededag abolished from 2024: Lov nr. 1 af 06/01/2023 (lov om afskaffelse af store bededag)"),
    ("DE", "BE", "+", on_date("2025-05-08"),
     "Berlin: 8 May 2025 a public holiday once (Gesetz über Sonn- und Feiertage, Änderung vom 2024)"),
    ("DE", "MV", "+", every_year(3, 8, first=2023),
     "Mecklenburg-Vorpommern: Internationaler Frauentag since 2023 (Feiertagsgesetz M-V, Änderung 2023)"),
    ("GB", "*", "+", on_date("2002-06-04", "2012-06-04"),
     "gov.uk / Banking and Financial Dealings Act 1971 proclamations: Spring bank holiday moved to 4 June "
     "in 2002 and 2012, the Jubilee holiday the day after"),
    ("GB", "*", "-", on_date("2002-05-27"),
     "proclamation of 2002: no Spring bank holiday on 27 May 2002 (moved to 4 June)"),
    ("GB", "SCT", "+", lambda y: every_year(1, 1, last=1973)(y) + on_date("1972-01-03")(y),
     "Scotland: New Year's Day a bank holiday since the Bank Holidays Act 1871 (the 1974 order added it "
     "for England, Wales and Northern Ireland)"),
    ("GB", "SCT", "-", every_year(11, 30, last=2006),
     "St Andrew's Day a bank holiday only since the St Andrew's Day Bank Holiday (Scotland) Act 2007"),
    ("GB", "SCT", "+", lambda y: [d for d in (datetime.date(y, 12, 1), datetime.date(y, 12, 2))
                                  if y >= 2007 and datetime.date(y, 11, 30).weekday() >= 5
                                  and d.weekday() == 0],
     "St Andrew's Day Bank Holiday (Scotland) Act 2007 s.1: on a Saturday or Sunday the next Monday"),
    ("GB", "NIR", "+", lambda y: [d for d in (datetime.date(y, 7, 13), datetime.date(y, 7, 14))
                                  if datetime.date(y, 7, 12).weekday() >= 5 and d.weekday() == 0],
     "gov.uk: Battle of the Boyne on a weekend has its substitute day on the Monday (13 July 2020)"),
    ("IE", "-", "-", weekday_on_or_after(10, 25, 0, last=1976),
     "the October bank holiday was added in 1977 (Holidays (Employees) Act 1973, S.I. No. 193/1977)"),
    ("AU", "QLD", "-", weekday_on_or_after(8, 10, 2),
     "the Royal Queensland Show day is a holiday of the Brisbane area only (Holidays Act 1983 (Qld), "
     "show holidays are local)"),
    ("AU", "VIC", "-", lambda y: [d for d in oracle("AU", "VIC", y) if d.month == 9 and d.weekday() == 4],
     "Friday before the AFL Grand Final (Public Holidays Act 1993 (Vic)): its date is set each year, no rule"),
    ("AU", "ACT", "-", on_date("2007-11-06", "2008-11-04", "2009-11-03", "2010-09-26", "2011-10-10",
                               "2012-10-08", "2013-09-30", "2014-09-29", "2015-09-28", "2016-09-26", "2017-09-25"),
     "ACT Family and Community Day 2007-2017, declared each year (Holidays Act 1958 (ACT) s 3), "
     "replaced by Reconciliation Day in 2018: no rule to build in"),
    ("IE", "-", "-", weekday_on_or_after(5, 1, 0, last=1993),
     "May Day a public holiday in Ireland only from 1994 (S.I. No. 91/1993)"),
    ("IE", "-", "-", on_date("1995-05-08"),
     "the 1995 move of the May bank holiday to 8 May (VE Day) was the United Kingdom's only; "
     "Ireland's May Day stayed on Monday 1 May 1995 (S.I. No. 91/1993)"),
    ("IE", "-", "+", on_date("1995-05-01"), "as above: Ireland's May Day 1995 on 1 May"),
    ("GB", "*", "+", on_date("2022-06-02", "2022-06-03", "2022-09-19", "2023-05-08"),
     "gov.uk bank holidays: Spring bank holiday moved to 2 June 2022, Platinum Jubilee 3 June 2022, "
     "State Funeral 19 September 2022, Coronation 8 May 2023"),
    ("GB", "*", "-", weekday_on_or_after(5, 25, 0, first=2022, last=2022),
     "gov.uk: no Spring bank holiday on the last Monday of May 2022 (moved to 2 June)"),
    ("IE", "*", "+", weekday_on_or_after(2, 1, 0, first=2023),
     "St Brigid's Day, first Monday of February (1 February when a Friday) since 2023: "
     "S.I. No. 58/2022, Organisation of Working Time Act 1997 (amended)"),
    ("SK", "*", "-", every_year(9, 1, first=2024),
     "Act No. 241/1993 Coll. on public holidays as amended for 2024: Constitution Day stays a state "
     "holiday, but no longer a day off"),
    ("CZ", "*", "-", every_year(11, 17, last=1999),
     "Act No. 245/2000 Coll. on public holidays: 17 November a state holiday (a day off) only since 2000"),
    ("PT", "*", "-", every_year(4, 25, last=1973),
     "Freedom Day marks the revolution of 25 April 1974: no holiday before it"),
    ("PL", "*", "-", every_year(5, 3, last=1989),
     "Constitution Day of 3 May restored by the act of 6 April 1990 (abolished in 1951)"),
    ("PL", "*", "+", every_year(7, 22, last=1989),
     "National Day of the Rebirth of Poland (22 July) a public holiday 1945-1989, abolished by the act of "
     "6 April 1990"),
    ("PL", "*", "-", every_year(8, 15, last=1988),
     "Assumption Day abolished as a day off in 1960 and restored by the act of 1989 (Dz.U. 1989 nr 29)"),
    ("PL", "*", "+", on_date("2018-11-12"),
     "act of 2018 on 12 November 2018 as a public holiday (the centenary of independence)"),
    ("FI", "*", "+", lambda y: ([weekday_on_or_after(1, 6, 5)(y)[0], easter(y, 34)]
                                if 1973 <= y <= 1990 else []),
     "1973-1990 Epiphany kept on the Saturday of 6-12 January and Ascension Day on the Saturday before the "
     "sixth Sunday after Easter (the reform of 1973, undone from 1991)"),
    ("FI", "*", "-", lambda y: ([datetime.date(y, 1, 6), easter(y, 39)] if 1973 <= y <= 1990 else []),
     "as above: not on 6 January and Ascension Thursday in 1973-1990"),
    ("ZA", "-", "-", lambda y: sorted(oracle("ZA", "-", y)) if y < 1995 else [],
     "the holidays before the Public Holidays Act 1994 (in force 1995) are not built in"),
    ("ZA", "-", "+", on_date("2021-11-01", "2024-05-29"),
     "the local elections of 1 November 2021 and national elections of 29 May 2024, each proclaimed a "
     "public holiday (Electoral Act 73 of 1998, s. 17)"),
    ("BR", "-", "-", every_year(10, 12, last=1979),
     "Nossa Senhora Aparecida a national holiday since Lei 6.802 of 30 June 1980"),
    ("NZ", "-", "+", on_date("2022-06-24", "2023-07-14", "2024-06-28", "2025-06-20", "2026-07-10",
                             "2027-06-25", "2028-07-14", "2029-07-06", "2030-06-21"),
     "Te Kāhui o Matariki Public Holiday Act 2022, schedule 1: the dates of Matariki"),
    ("NZ", "-", "+", on_date("2022-09-26"), "Queen Elizabeth II Memorial Day Act 2022"),
    ("MX", "-", "+", lambda y: [datetime.date(y, 10, 1)] if y >= 2024 and (y - 2024) % 6 == 0 else [],
     "constitutional reform of 2014 (art. 83): the President takes office on 1 October from 2024"),
    ("MX", "-", "-", lambda y: [datetime.date(y, 12, 1)] if y >= 2024 and (y - 2024) % 6 == 0 else [],
     "as above: no change of government on 1 December from 2024"),
    ("BR", "-", "-", lambda y: [easter(y, -47), easter(y, -46), easter(y, 0), easter(y, 60)],
     "Carnival, Ash Wednesday and Corpus Christi are optional days off of the federal government "
     "(pontos facultativos), no national holidays (Lei 662/1949, Lei 10.607/2002); Easter is a Sunday"),
    ("BR", "-", "+", every_year(11, 20, first=2024),
     "Dia Nacional de Zumbi e da Consciência Negra a national holiday since Lei 14.759/2023"),
    ("CA", "*", "+", canada_in_lieu,
     "Canada Labour Code s. 196 and the provinces' employment standards: a general holiday on a "
     "non-working day gives the next working day off; Holidays Act s. 2: 2 July when 1 July is a Sunday"),
    ("CA", "QC", "+", sunday_next(6, 24),
     "Loi sur la fête nationale (Québec) s. 2: 25 June when 24 June is a Sunday"),
    ("CA", "NU", "+", sunday_next(7, 9, first=2001), "Nunavut Day Act: on a Sunday, the Monday after"),
    ("CA", "QC", "+", on_easter(-2),
     "Act respecting labour standards (Québec) s. 60: Good Friday or Easter Monday, at the employer's "
     "option; both are shown"),
    ("CA", "NT NU PE", "+", every_year(9, 30, first=2021),
     "National Day for Truth and Reconciliation (federal since 2021, Bill C-5), a general holiday of the "
     "Northwest Territories, Nunavut and Prince Edward Island since 2021"),
    ("CA", "YT", "+", every_year(6, 21, first=2017),
     "Yukon Employment Standards Act, amended 2017: National Indigenous Peoples Day a statutory holiday"),
    ("CA", "YT", "+", lambda y: [d - datetime.timedelta(days=7) for d in [datetime.date(y, 2, 27), datetime.date(y, 2, 28)]
                                 if (d + datetime.timedelta(days=2)).month == 3 and
                                 (d + datetime.timedelta(days=2)).day == 1 and d.weekday() == 4],
     "Yukon Heritage Day, the Friday before February's last Sunday: the oracle takes 1 March for that "
     "Sunday when 1 March is a Sunday"),
    ("CA", "YT", "-", lambda y: [d for d in [datetime.date(y, 2, 27), datetime.date(y, 2, 28)]
                                 if (d + datetime.timedelta(days=2)) == datetime.date(y, 3, 1) and d.weekday() == 4],
     "as above: not the Friday before 1 March"),
    ("CH", "GE", "+", lambda y: [weekday_on_or_after(9, 1, 6)(y)[0] + datetime.timedelta(days=4)],
     "Geneva's Loi sur les jours fériés (J 1 45), art. 1: the Jeûne genevois, the Thursday after "
     "September's first Sunday"),
    ("CH", "GE", "-", every_year(12, 12),
     "the Escalade is a festival, not among the holidays of Geneva's Loi sur les jours fériés (J 1 45)"),
    ("CH", "GL", "+", lambda y: [d + datetime.timedelta(days=7) for d in weekday_on_or_after(4, 1, 3)(y)
                                 if d == easter(y, -3)] + [d for d in weekday_on_or_after(4, 1, 3)(y)
                                                           if easter(y, -2) == datetime.date(y, 4, 1)],
     "Näfelser Fahrt, April's first Thursday, a week later when that is Maundy Thursday: the oracle "
     "compares April's first Friday with Good Friday instead, wrong when Good Friday is on 1 or 8 April"),
    ("CH", "GL", "-", lambda y: [d for d in weekday_on_or_after(4, 1, 3)(y) if d == easter(y, -3)]
     + [d + datetime.timedelta(days=7) for d in weekday_on_or_after(4, 1, 3)(y)
        if easter(y, -2) == datetime.date(y, 4, 1)],
     "as above: the oracle's days"),
    ("ES", "CB", "+", every_year(7, 28),
     "Cantabria's own holiday is the Día de las Instituciones, 28 July, in the calendars of the Boletín "
     "Oficial de Cantabria"),
    ("ES", "CB", "-", every_year(2, 28), "as above: no holiday of Cantabria on 28 February"),
    ("ES", "CM", "+", every_year(5, 31),
     "the Día de Castilla-La Mancha is 31 May, the day of the first Cortes of the region (1983)"),
    ("ES", "CM", "-", every_year(2, 28), "as above: not 28 February, which is Andalusia's day"),
    ("ES", "NC", "+", every_year(12, 3),
     "Navarre's day is San Francisco Javier, 3 December (the Día de Navarra)"),
    ("ES", "NC", "-", every_year(9, 27), "as above: no holiday of Navarre on 27 September"),
    ("AR", "-", "+", lambda y: [b for a, b in argentina_moves(y)],
     "the movable holidays kept on a Monday: Ley 23.555 (1988), Decreto 1584/2010 (a fixed Monday in "
     "2011-2016), Ley 27.399 (2017): Tuesday and Wednesday to the Monday before, Thursday and Friday to "
     "the Monday after"),
    ("AR", "-", "-", lambda y: [a for a, b in argentina_moves(y)], "as above: not on their dates"),
    ("AR", "-", "-", lambda y: [easter(y, -48), easter(y, -47)] if 1976 <= y <= 2010 else [],
     "Carnival abolished as a holiday in 1976 (Decreto-Ley 21.329) and restored in 2011 (Decreto 1584/2010)"),
    ("AR", "-", "-", every_year(3, 24, last=2005), "Día de la Memoria a holiday since Ley 26.085 (2006)"),
    ("AR", "-", "-", every_year(4, 2, last=2000), "2 April a holiday since Ley 25.370 (2000, from 2001)"),
    ("AR", "-", "-", every_year(6, 17, last=2015), "Güemes' day a holiday since Ley 27.258 (2016)"),
    ("AR", "-", "-", lambda y: [easter(y, -3), easter(y, 0)],
     "Maundy Thursday is a non-working day (día no laborable, Ley 27.399 art. 7), no holiday: shown as "
     "an observance; Easter is a Sunday"),
]


def main():
    dump = subprocess.run([sys.argv[1], str(FIRST), str(LAST)], check=True, capture_output=True,
                          text=True).stdout
    ours = defaultdict(set)
    for line in dump.splitlines():
        code, region, day = line.split()[:3]
        ours[(code, region)].add(datetime.date.fromisoformat(day))
    regions = defaultdict(set)
    for code, region in ours:
        regions[code].add(region)
    used = set()
    faults = []
    for (code, region) in sorted(ours):
        for y in range(FIRST, LAST + 1):
            mine = {d for d in ours[(code, region)] if d.year == y}
            theirs = oracle(code, region, y)
            for kind, days in (("+", mine - theirs), ("-", theirs - mine)):
                for d in sorted(days):
                    why = None
                    for i, (c, rs, k, f, reason) in enumerate(EXCEPTIONS):
                        if c == code and k == kind and (rs == "*" or region in rs.split()) and d in f(y):
                            why = i
                            break
                    if why is None:
                        faults.append(f"{code} {region} {d} {'only ours' if kind == '+' else 'only the oracle'}")
                    else:
                        used.add(why)
    for i, e in enumerate(EXCEPTIONS):
        if i not in used:
            faults.append(f"exception never needed: {e[0]} {e[1]} {e[2]} {e[4][:60]}")
    for f in faults:
        print(f)
    print(f"{len(faults)} differences", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
