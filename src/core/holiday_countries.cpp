// The public holidays of each country, one table a country: the rules in the
// order a day's name is chosen (the first rule that gives a day names it), the
// years each one holds, the regions it holds in. A contributor changes a country
// here and nowhere else. Names: the country's own, then the English one where it
// differs; a '|' marks where a long word may be broken in a day cell.
#include <algorithm>
#include <cctype>

#include "core/holiday_rules.h"

namespace daylo::core {

namespace {

constexpr auto kNext = Substitute::NextWorkday;

// --- Germany ---------------------------------------------------------------
constexpr HolidayRegion kGermanyRegions[] = {
    {"BW", "Baden-Württemberg"}, {"BY", "Bayern"}, {"BE", "Berlin"}, {"BB", "Brandenburg"},
    {"HB", "Bremen"}, {"HH", "Hamburg"}, {"HE", "Hessen"}, {"MV", "Mecklenburg-Vorpommern"},
    {"NI", "Niedersachsen"}, {"NW", "Nordrhein-Westfalen"}, {"RP", "Rheinland-Pfalz"},
    {"SL", "Saarland"}, {"SN", "Sachsen"}, {"ST", "Sachsen-Anhalt"}, {"SH", "Schleswig-Holstein"},
    {"TH", "Thüringen"},
};
constexpr HolidayRule kGermany[] = {
    fixed(1, 1, "Neujahr", "New Year's Day"),
    fixed(1, 6, "Heilige Drei Könige", "Epiphany").in("BW BY ST"),
    fixed(3, 8, "Frauentag", "Women's Day").in("BE").since(2019),
    fixed(3, 8, "Frauentag", "Women's Day").in("MV").since(2023),
    easter(-2, "Karfreitag", "Good Friday"),
    easter(0, "Oster|sonntag", "Easter Sunday").in("BB"),
    easter(1, "Oster|montag", "Easter Monday"),
    fixed(5, 1, "Tag der Arbeit", "Labour Day"),
    once(2020, 5, 8, "Tag der Befreiung", "Liberation Day").in("BE"),
    once(2025, 5, 8, "Tag der Befreiung", "Liberation Day").in("BE"),
    easter(39, "Christi Himmel|fahrt", "Ascension Day"),
    easter(49, "Pfingst|sonntag", "Whit Sunday").in("BB"),
    easter(50, "Pfingst|montag", "Whit Monday"),
    easter(60, "Fronleich|nam", "Corpus Christi").in("BW BY HE NW RP SL"),
    fixed(6, 17, "Tag der Deutschen Einheit", "German Unity Day").till(1990),
    fixed(8, 15, "Mariä Himmel|fahrt", "Assumption Day").in("BY SL"),
    fixed(9, 20, "Weltkindertag", "Children's Day").in("TH").since(2019),
    fixed(10, 3, "Tag der Deutschen Einheit", "German Unity Day").since(1990),
    fixed(10, 31, "Reformations|tag", "Reformation Day").in("BB MV SN ST TH").since(1990),
    fixed(10, 31, "Reformations|tag", "Reformation Day").in("HB HH NI SH").since(2018),
    once(2017, 10, 31, "Reformations|tag", "Reformation Day"),
    fixed(11, 1, "Allerheiligen", "All Saints' Day").in("BW BY NW RP SL"),
    onOrBefore(11, 22, Wed, "Buß- und Bettag", "Day of Repentance").till(1994),
    onOrBefore(11, 22, Wed, "Buß- und Bettag", "Day of Repentance").in("SN").since(1995),
    fixed(12, 25, "1. Weih|nachtstag", "Christmas Day"),
    fixed(12, 26, "2. Weih|nachtstag", "Boxing Day"),
    // Daylight saving time, as in the European Union.
    last(3, Sun, "Beginn Sommerzeit", "Summer time begins").since(1981).shownOnly(),
    last(9, Sun, "Ende Sommerzeit", "Summer time ends").since(1981).till(1995).shownOnly(),
    last(10, Sun, "Ende Sommerzeit", "Summer time ends").since(1996).shownOnly(),
};

// --- United Kingdom --------------------------------------------------------
constexpr HolidayRegion kUnitedKingdomRegions[] = {
    {"ENG", "England"}, {"WLS", "Wales"}, {"SCT", "Scotland"}, {"NIR", "Northern Ireland"},
};
constexpr HolidayRule kUnitedKingdom[] = {
    fixed(1, 1, "New Year's Day").since(1974).movedBy(kNext),
    fixed(1, 1, "New Year's Day").in("SCT").till(1973).movedBy(kNext),
    fixed(1, 2, "2 January").in("SCT").movedBy(kNext),
    fixed(3, 17, "St Patrick's Day").in("NIR").movedBy(kNext),
    easter(-2, "Good Friday"),
    easter(1, "Easter Monday").in("!SCT"),
    nth(1, 5, Mon, "Early May Bank Holiday").since(1978).skip(1995, 2020),
    once(1995, 5, 8, "VE Day"),
    once(2020, 5, 8, "VE Day"),
    last(5, Mon, "Spring Bank Holiday").since(1971).skip(2002, 2012, 2022),
    once(2002, 6, 4, "Spring Bank Holiday"),
    once(2012, 6, 4, "Spring Bank Holiday"),
    once(2022, 6, 2, "Spring Bank Holiday"),
    once(1977, 6, 7, "Silver Jubilee"),
    once(1981, 7, 29, "Royal Wedding"),
    once(1999, 12, 31, "Millennium Holiday"),
    once(2002, 6, 3, "Golden Jubilee"),
    once(2011, 4, 29, "Royal Wedding"),
    once(2012, 6, 5, "Diamond Jubilee"),
    once(2022, 6, 3, "Platinum Jubilee"),
    once(2022, 9, 19, "State Funeral"),
    once(2023, 5, 8, "Coronation"),
    fixed(7, 12, "Battle of the Boyne").in("NIR").movedBy(kNext),
    nth(1, 8, Mon, "Summer Bank Holiday").in("SCT"),
    last(8, Mon, "Summer Bank Holiday").in("!SCT").since(1971),
    fixed(11, 30, "St Andrew's Day").in("SCT").since(2007).movedBy(kNext),
    fixed(12, 25, "Christmas Day").movedBy(kNext),
    fixed(12, 26, "Boxing Day").movedBy(kNext),
    last(3, Sun, "British Summer Time begins").since(1981).shownOnly(),
    last(10, Sun, "British Summer Time ends").since(1996).shownOnly(),
};

// --- Ireland ---------------------------------------------------------------
constexpr HolidayRule kIreland[] = {
    fixed(1, 1, "Lá Caille", "New Year's Day").since(1974).movedBy(kNext),
    onOrAfter(2, 1, Mon, "Lá Fhéile Bríde", "St Brigid's Day").since(2023),
    fixed(3, 17, "Lá Fhéile Pádraig", "St Patrick's Day").movedBy(kNext),
    easter(1, "Luan Cásca", "Easter Monday"),
    nth(1, 5, Mon, "Lá Bealtaine", "May Day").since(1994),
    nth(1, 6, Mon, "Lá Saoire i mí Mheithimh", "June Bank Holiday"),
    nth(1, 8, Mon, "Lá Saoire i mí Lúnasa", "August Bank Holiday"),
    last(10, Mon, "Lá Saoire i mí Dheireadh Fómhair", "October Bank Holiday").since(1977),
    fixed(12, 25, "Lá Nollag", "Christmas Day").movedBy(kNext),
    fixed(12, 26, "Lá Fhéile Stiofáin", "St Stephen's Day").movedBy(kNext),
    last(3, Sun, "Tús Am Samhraidh", "Summer time begins").since(1981).shownOnly(),
    last(10, Sun, "Deireadh Am Samhraidh", "Summer time ends").since(1996).shownOnly(),
};

// --- Austria ---------------------------------------------------------------
constexpr HolidayRule kAustria[] = {
    fixed(1, 1, "Neujahr", "New Year's Day"),
    fixed(1, 6, "Heilige Drei Könige", "Epiphany"),
    easter(1, "Oster|montag", "Easter Monday"),
    fixed(5, 1, "Staatsfeiertag", "National Holiday"),
    easter(39, "Christi Himmel|fahrt", "Ascension Day"),
    easter(50, "Pfingst|montag", "Whit Monday"),
    easter(60, "Fronleich|nam", "Corpus Christi"),
    fixed(8, 15, "Mariä Himmel|fahrt", "Assumption Day"),
    fixed(10, 26, "National|feiertag", "National Day").since(1967),
    fixed(11, 1, "Allerheiligen", "All Saints' Day"),
    fixed(12, 8, "Mariä Empfängnis", "Immaculate Conception"),
    fixed(12, 25, "Christtag", "Christmas Day"),
    fixed(12, 26, "Stefanitag", "St Stephen's Day"),
    last(3, Sun, "Beginn Sommerzeit", "Summer time begins").since(1981).shownOnly(),
    last(9, Sun, "Ende Sommerzeit", "Summer time ends").since(1981).till(1995).shownOnly(),
    last(10, Sun, "Ende Sommerzeit", "Summer time ends").since(1996).shownOnly(),
};

// --- France ----------------------------------------------------------------
constexpr HolidayRegion kFranceRegions[] = {
    {"57", "Moselle"}, {"67", "Bas-Rhin"}, {"68", "Haut-Rhin"},
};
constexpr HolidayRule kFrance[] = {
    fixed(1, 1, "Jour de l'an", "New Year's Day"),
    easter(-2, "Vendredi saint", "Good Friday").in("57 67 68"),
    easter(1, "Lundi de Pâques", "Easter Monday"),
    fixed(5, 1, "Fête du Travail", "Labour Day"),
    fixed(5, 8, "Victoire 1945", "Victory in Europe Day").since(1953).till(1959),
    fixed(5, 8, "Victoire 1945", "Victory in Europe Day").since(1982),
    easter(39, "Ascension", "Ascension Day"),
    easter(50, "Lundi de Pentecôte", "Whit Monday"),
    fixed(7, 14, "Fête nationale", "Bastille Day"),
    fixed(8, 15, "Assomption", "Assumption Day"),
    fixed(11, 1, "Toussaint", "All Saints' Day"),
    fixed(11, 11, "Armistice 1918", "Armistice Day"),
    fixed(12, 25, "Noël", "Christmas Day"),
    fixed(12, 26, "Saint-Étienne", "St Stephen's Day").in("57 67 68"),
    last(3, Sun, "Heure d'été", "Summer time begins").since(1981).shownOnly(),
    last(9, Sun, "Heure d'hiver", "Summer time ends").since(1981).till(1995).shownOnly(),
    last(10, Sun, "Heure d'hiver", "Summer time ends").since(1996).shownOnly(),
};

// --- Denmark ---------------------------------------------------------------
constexpr HolidayRule kDenmark[] = {
    fixed(1, 1, "Nytårsdag", "New Year's Day"),
    easter(-3, "Skærtorsdag", "Maundy Thursday"),
    easter(-7, "Palmesøndag", "Palm Sunday"),
    easter(-2, "Langfredag", "Good Friday"),
    easter(0, "Påskedag", "Easter Sunday"),
    easter(1, "2. påskedag", "Easter Monday"),
    easter(26, "Store bededag", "Great Prayer Day").till(2023),
    easter(39, "Kristi himmel|farts dag", "Ascension Day"),
    easter(49, "Pinsedag", "Whit Sunday"),
    easter(50, "2. pinsedag", "Whit Monday"),
    fixed(6, 5, "Grundlovsdag", "Constitution Day").shownOnly(),
    fixed(12, 25, "Juledag", "Christmas Day"),
    fixed(12, 26, "2. juledag", "Boxing Day"),
    last(3, Sun, "Sommertid begynder", "Summer time begins").since(1981).shownOnly(),
    last(9, Sun, "Sommertid slutter", "Summer time ends").since(1981).till(1995).shownOnly(),
    last(10, Sun, "Sommertid slutter", "Summer time ends").since(1996).shownOnly(),
};

// --- Greece ----------------------------------------------------------------
constexpr HolidayRule kGreece[] = {
    fixed(1, 1, "Πρωτοχρονιά", "New Year's Day"),
    fixed(1, 6, "Θεοφάνεια", "Epiphany"),
    orthodoxEaster(-48, "Καθαρά Δευτέρα", "Clean Monday"),
    fixed(3, 25, "Ευαγγελισμός", "Independence Day"),
    orthodoxEaster(-2, "Μεγάλη Παρασκευή", "Good Friday").shownOnly(),
    orthodoxEaster(0, "Πάσχα", "Easter Sunday").shownOnly(),
    orthodoxEaster(1, "Δευτέρα του Πάσχα", "Easter Monday"),
    fixed(5, 1, "Εργατική Πρωτομαγιά", "Labour Day"),
    orthodoxEaster(50, "Αγίου Πνεύματος", "Whit Monday"),
    fixed(8, 15, "Κοίμηση της Θεοτόκου", "Assumption Day"),
    fixed(10, 28, "Ημέρα του Όχι", "Ochi Day"),
    fixed(12, 25, "Χριστούγεννα", "Christmas Day"),
    fixed(12, 26, "Σύναξη της Θεοτόκου", "Synaxis of the Theotokos"),
    last(3, Sun, "Θερινή ώρα", "Summer time begins").since(1981).shownOnly(),
    last(9, Sun, "Χειμερινή ώρα", "Summer time ends").since(1981).till(1995).shownOnly(),
    last(10, Sun, "Χειμερινή ώρα", "Summer time ends").since(1996).shownOnly(),
};

// --- Australia -------------------------------------------------------------
constexpr HolidayRegion kAustraliaRegions[] = {
    {"ACT", "Australian Capital Territory"}, {"NSW", "New South Wales"}, {"NT", "Northern Territory"},
    {"QLD", "Queensland"}, {"SA", "South Australia"}, {"TAS", "Tasmania"}, {"VIC", "Victoria"},
    {"WA", "Western Australia"},
};
constexpr HolidayRule kAustralia[] = {
    fixed(1, 1, "New Year's Day").movedBy(kNext),
    fixed(1, 26, "Australia Day").movedBy(kNext),
    nth(2, 3, Mon, "Canberra Day").in("ACT").since(2008),
    nth(3, 3, Mon, "Canberra Day").in("ACT").till(2007),
    nth(2, 3, Mon, "Adelaide Cup").in("SA").since(2006),
    nth(3, 3, Mon, "Adelaide Cup").in("SA").till(2005),
    nth(1, 3, Mon, "Labour Day").in("WA"),
    nth(2, 3, Mon, "Labour Day").in("VIC"),
    nth(2, 3, Mon, "Eight Hours Day").in("TAS"),
    easter(-2, "Good Friday"),
    easter(-1, "Easter Saturday").in("ACT NSW NT QLD SA VIC"),
    easter(0, "Easter Sunday").in("ACT NSW QLD VIC"),
    easter(1, "Easter Monday"),
    fixed(4, 25, "Anzac Day").in("NT WA").movedBy(Substitute::Monday),
    fixed(4, 25, "Anzac Day").in("ACT QLD SA").movedBy(Substitute::SundayMonday),
    fixed(4, 25, "Anzac Day").in("!ACT NT QLD SA WA"),
    onOrAfter(5, 27, Mon, "Reconcil|iation Day").in("ACT").since(2018),
    nth(1, 5, Mon, "Labour Day").in("QLD").skip(2013, 2014, 2015),
    nth(1, 5, Mon, "May Day").in("NT"),
    nth(1, 6, Mon, "Western Australia Day").in("WA"),
    nth(2, 6, Mon, "King's Birthday").in("ACT NSW NT SA TAS VIC"),
    nth(2, 6, Mon, "King's Birthday").in("QLD").till(2015).skip(2012),
    nth(1, 10, Mon, "King's Birthday").in("QLD").since(2016),
    once(2012, 6, 11, "Diamond Jubilee").in("QLD"),
    once(2012, 10, 1, "Queen's Birthday").in("QLD"),
    nth(1, 8, Mon, "Picnic Day").in("NT"),
    nth(1, 8, Mon, "Bank Holiday").in("NSW"),
    onOrBefore(10, 1, Mon, "King's Birthday").in("WA"),
    nth(1, 10, Mon, "Labour Day").in("ACT NSW SA"),
    nth(1, 10, Mon, "Labour Day").in("QLD").since(2013).till(2015),
    nth(1, 11, Tue, "Melbourne Cup").in("VIC"),
    fixed(12, 25, "Christmas Day").movedBy(kNext),
    fixed(12, 26, "Boxing Day").movedBy(kNext),
    nth(1, 10, Sun, "Daylight saving begins").in("ACT NSW SA TAS VIC").since(2008).shownOnly(),
    nth(1, 4, Sun, "Daylight saving ends").in("ACT NSW SA TAS VIC").since(2008).shownOnly(),
};

constexpr HolidayCountry kCountries[] = {
    {"AT", "Austria", {}, kAustria, {}},
    {"AU", "Australia", kAustraliaRegions, kAustralia, {}},
    {"DE", "Germany", kGermanyRegions, kGermany, {}},
    {"DK", "Denmark", {}, kDenmark, {}},
    {"FR", "France", kFranceRegions, kFrance, {}},
    {"GB", "United Kingdom", kUnitedKingdomRegions, kUnitedKingdom, "ENG"},
    {"GR", "Greece", {}, kGreece, {}},
    {"IE", "Ireland", {}, kIreland, {}, "(lá saoire)", "(observed)"},
};

bool sameCode(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::span<const HolidayCountry> holidayCountries() { return kCountries; }

const HolidayCountry* findHolidayCountry(std::string_view code) {
  for (const HolidayCountry& c : kCountries)
    if (sameCode(c.code, code)) return &c;
  return nullptr;
}

int findHolidayRegion(const HolidayCountry& country, std::string_view code) {
  for (std::size_t i = 0; i < country.regions.size(); ++i)
    if (sameCode(country.regions[i].code, code)) return static_cast<int>(i);
  return -1;
}

bool ruleHoldsIn(const HolidayRule& rule, std::string_view region) {
  std::string_view list = rule.regions;
  if (list.empty()) return true;
  bool except = list.front() == '!';
  if (except) list.remove_prefix(1);
  bool listed = false;
  while (!list.empty() && !region.empty()) {
    std::size_t blank = std::min(list.find(' '), list.size());
    if (list.substr(0, blank) == region) listed = true;
    list.remove_prefix(std::min(blank + 1, list.size()));
  }
  return except != listed;
}

}  // namespace daylo::core
