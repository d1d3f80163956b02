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

// Short name for the substitute used most in the tables below, where a holiday on a weekend gives
// the next working day off. The other two kinds are written out in full, since they differ:
// SundayMonday moves a Sunday's holiday to the Monday, and Monday is the choice for the
// "Mondayised" days. Picking the wrong one changes which weekday is free, not the holiday's name.
constexpr auto kNext = Substitute::NextWorkday;

// --- Germany ---------------------------------------------------------------
constexpr HolidayRegion kGermanyRegions[] = {
    {"BW", "Baden-Württemberg"}, {"BY", "Bayern"}, {"BE", "Berlin"}, {"BB", "Brandenburg"},
    {"HB", "Bremen"}, {"HH", "Hamburg"}, {"HE", "Hessen"}, {"MV", "Mecklenburg-Vorpommern"},
    {"NI", "Niedersachsen"}, {"NW", "Nordrhein-Westfalen"}, {"RP", "Rheinland-Pfalz"},
    {"SL", "Saarland"}, {"SN", "Sachsen"}, {"ST", "Sachsen-Anhalt"}, {"SH", "Schleswig-Holstein"},
    {"TH", "Thüringen"},
};
// A day that began in different years in different states needs one rule for each start, as
// since() covers the whole rule: Women's Day has one for BE from 2019 and one for MV from 2023.
// The once() rule for 31 October 2017 has no region list, so it also reaches the states whose own
// Reformation Day rule starts in 2018 or that have none. Both bounds count: 1990 has 17 June and 3
// October. easter(n) counts days from Easter Sunday, so 31 March 2024 puts easter(39) on 9 May.
// onOrBefore(11, 22, Wed) falls on 16 to 22 November, in 2024 on the 20th.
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
// A bank holiday that was moved in one year takes two entries which must change together: skip()
// drops the usual date and once() adds the new one. In 2020 the first Monday of May, the 4th, is
// skipped and 8 May stands in its place; in 2022 the last Monday, 30 May, gives way to 2 June.
// With the skip alone the holiday would be lost, and with the once alone the year would show both.
// New Year's Day is split at 1974 because before that year the table gives it to Scotland alone;
// "!SCT" is the reverse, the whole kingdom but Scotland.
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
// 8 May has two rules because since() and till() describe one unbroken stretch of years, and the
// day is left out from 1960 to 1981. The region codes are department numbers kept as text, so "57
// 67 68" is a list of three codes like any other, and the two days that carry it do not hold when
// no department is chosen. The end of summer time changes month between 1995 and 1996: the last
// Sunday of September 1995 is the 24th, the last Sunday of October 1996 the 27th. Bounds that
// overlapped would show two ends in one year.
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
// Anzac Day has three rules that differ in what a weekend does to it, and their region lists must
// stay disjoint. The "!" covers the whole list, so "!ACT NT QLD SA WA" leaves NSW, TAS and VIC.
// Queensland's Labour Day was in October from 2013 to 2015: the May rule skips exactly the years
// the October rule holds, and a change to one needs the same change to the other. Its King's
// Birthday is in June up to 2015 and in October from 2016, with 2012 skipped and given by two
// once() rules. onOrAfter(5, 27, Mon) gives 27 May to 2 June, in 2019 the 27th itself.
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

// --- Netherlands -----------------------------------------------------------
constexpr HolidayRule kNetherlands[] = {
    fixed(1, 1, "Nieuwjaarsdag", "New Year's Day"),
    easter(0, "Eerste paasdag", "Easter Sunday"),
    easter(1, "Tweede paasdag", "Easter Monday"),
    fixed(4, 30, "Koninginnedag", "Queen's Day").till(1979).offSunday(+1),
    fixed(4, 30, "Koninginnedag", "Queen's Day").since(1980).till(2013).offSunday(-1),
    fixed(4, 27, "Koningsdag", "King's Day").since(2014).offSunday(-1),
    fixed(5, 5, "Bevrijdingsdag", "Liberation Day").since(1945).every(5),  // a day off in the lustrum years
    easter(39, "Hemelvaartsdag", "Ascension Day"),
    easter(49, "Eerste pinksterdag", "Whit Sunday"),
    easter(50, "Tweede pinksterdag", "Whit Monday"),
    fixed(12, 25, "Eerste kerstdag", "Christmas Day"),
    fixed(12, 26, "Tweede kerstdag", "Boxing Day"),
};
// The first name goes with the start of summer time, the second with its end. The clock changes
// stand apart from the days off here and reach the country through the clocks field of its row,
// whereas tables such as Germany's hold them as shownOnly() rules at their end. A country should
// use one way or the other, or the same change is listed twice.
constexpr auto kNetherlandsClocks = europeanSummerTime("Zomertijd", "Wintertijd");

// --- Belgium (the names in Dutch) -------------------------------------------
constexpr HolidayRule kBelgium[] = {
    fixed(1, 1, "Nieuwjaar", "New Year's Day"),
    easter(0, "Pasen", "Easter Sunday"),
    easter(1, "Paasmaandag", "Easter Monday"),
    fixed(5, 1, "Dag van de Arbeid", "Labour Day"),
    easter(39, "O.L.H. Hemelvaart", "Ascension Day"),
    easter(49, "Pinksteren", "Whit Sunday"),
    easter(50, "Pinkster|maandag", "Whit Monday"),
    fixed(7, 21, "Nationale feestdag", "National Day"),
    fixed(8, 15, "O.L.V. Hemelvaart", "Assumption Day"),
    fixed(11, 1, "Allerheiligen", "All Saints' Day"),
    fixed(11, 11, "Wapen|stilstand", "Armistice Day"),
    fixed(12, 25, "Kerstmis", "Christmas Day"),
};
// The words are those of the Dutch constant, but each row names its own, so the Belgian wording
// can change without touching the Netherlands.
constexpr auto kBelgiumClocks = europeanSummerTime("Zomertijd", "Wintertijd");

// --- Luxembourg --------------------------------------------------------------
constexpr HolidayRule kLuxembourg[] = {
    fixed(1, 1, "Neijoersdag", "New Year's Day"),
    easter(1, "Ouschter|méindeg", "Easter Monday"),
    fixed(5, 1, "Dag vun der Aarbecht", "Labour Day"),
    fixed(5, 9, "Europadag", "Europe Day").since(2019),
    easter(39, "Christi Himmelfaart", "Ascension Day"),
    easter(50, "Péngscht|méindeg", "Whit Monday"),
    fixed(6, 23, "National|feierdag", "National Day"),
    fixed(8, 15, "Léiffrawëschdag", "Assumption Day"),
    fixed(11, 1, "Allerhellgen", "All Saints' Day"),
    fixed(12, 25, "Chrëschtdag", "Christmas Day"),
    fixed(12, 26, "Stiefesdag", "St Stephen's Day"),
};
// Both arguments are plain text, so the compiler accepts them in either order; swapped, the March
// change would be labelled with the winter name.
constexpr auto kLuxembourgClocks = europeanSummerTime("Summerzäit", "Wanterzäit");

// --- Italy -------------------------------------------------------------------
constexpr HolidayRule kItaly[] = {
    fixed(1, 1, "Capodanno", "New Year's Day"),
    fixed(1, 6, "Epifania", "Epiphany"),
    easter(0, "Pasqua", "Easter Sunday"),
    easter(1, "Pasquetta", "Easter Monday"),
    fixed(4, 25, "Festa della Liberazione", "Liberation Day"),
    fixed(5, 1, "Festa dei Lavoratori", "Labour Day"),
    fixed(6, 2, "Festa della Repubblica", "Republic Day"),
    fixed(8, 15, "Ferragosto", "Assumption Day"),
    fixed(11, 1, "Ognissanti", "All Saints' Day"),
    fixed(12, 8, "Immacolata Concezione", "Immaculate Conception"),
    fixed(12, 25, "Natale", "Christmas Day"),
    fixed(12, 26, "Santo Stefano", "St Stephen's Day"),
};
// The call gives no dates, years or English names. In the calls of this kind the pair of local
// names is all that differs from one country to the next, so a country whose clocks change on
// other days needs rules of its own, as Mexico and Canada have.
constexpr auto kItalyClocks = europeanSummerTime("Ora legale", "Ora solare");

// --- Portugal ----------------------------------------------------------------
constexpr HolidayRule kPortugal[] = {
    fixed(1, 1, "Ano Novo", "New Year's Day"),
    easter(-2, "Sexta-feira Santa", "Good Friday"),
    easter(0, "Páscoa", "Easter Sunday"),
    fixed(4, 25, "Dia da Liberdade", "Freedom Day").since(1974),
    fixed(5, 1, "Dia do Trabalhador", "Labour Day"),
    easter(60, "Corpo de Deus", "Corpus Christi").skip(2013, 2014, 2015),
    fixed(6, 10, "Dia de Portugal", "Portugal Day"),
    fixed(8, 15, "Assunção de Nossa Senhora", "Assumption Day"),
    fixed(10, 5, "Implantação da República", "Republic Day").skip(2013, 2014, 2015),
    fixed(11, 1, "Todos os Santos", "All Saints' Day").skip(2013, 2014, 2015),
    fixed(12, 1, "Restauração da Indepen|dência", "Restoration of Independence").skip(2013, 2014, 2015),
    fixed(12, 8, "Imaculada Conceição", "Immaculate Conception"),
    fixed(12, 25, "Natal", "Christmas Day"),
};
constexpr auto kPortugalClocks = europeanSummerTime("Hora de verão", "Hora de inverno");

// --- Norway ------------------------------------------------------------------
constexpr HolidayRule kNorway[] = {
    fixed(1, 1, "Første nyttårsdag", "New Year's Day"),
    easter(-3, "Skjærtorsdag", "Maundy Thursday"),
    easter(-2, "Langfredag", "Good Friday"),
    easter(0, "Første påskedag", "Easter Sunday"),
    easter(1, "Andre påskedag", "Easter Monday"),
    fixed(5, 1, "Arbeidernes dag", "Labour Day"),
    fixed(5, 17, "Grunnlovsdag", "Constitution Day"),
    easter(39, "Kristi himmel|fartsdag", "Ascension Day"),
    easter(49, "Første pinsedag", "Whit Sunday"),
    easter(50, "Andre pinsedag", "Whit Monday"),
    fixed(12, 25, "Første juledag", "Christmas Day"),
    fixed(12, 26, "Andre juledag", "Boxing Day"),
};
// The second name here says that summer time ends, where the Dutch one says that winter time is
// there. Either wording fits, since both label the same autumn day.
constexpr auto kNorwayClocks = europeanSummerTime("Sommertid begynner", "Sommertid slutter");

// --- Sweden ------------------------------------------------------------------
constexpr HolidayRule kSweden[] = {
    fixed(1, 1, "Nyårsdagen", "New Year's Day"),
    fixed(1, 6, "Trettondedag jul", "Epiphany"),
    easter(-2, "Långfredagen", "Good Friday"),
    easter(0, "Påskdagen", "Easter Sunday"),
    easter(1, "Annandag påsk", "Easter Monday"),
    fixed(5, 1, "Första maj", "May Day"),
    easter(39, "Kristi himmel|färdsdag", "Ascension Day"),
    fixed(6, 6, "Sveriges nationaldag", "National Day").since(2005),
    easter(49, "Pingstdagen", "Whit Sunday"),
    easter(50, "Annandag pingst", "Whit Monday").till(2004),
    onOrAfter(6, 19, Fri, "Midsommar|afton", "Midsummer Eve"),
    onOrAfter(6, 20, Sat, "Midsommar|dagen", "Midsummer Day"),
    onOrAfter(10, 31, Sat, "Alla helgons dag", "All Saints' Day"),
    fixed(12, 24, "Julafton", "Christmas Eve"),
    fixed(12, 25, "Juldagen", "Christmas Day"),
    fixed(12, 26, "Annandag jul", "Boxing Day"),
    fixed(12, 31, "Nyårsafton", "New Year's Eve"),
};
constexpr auto kSwedenClocks = europeanSummerTime("Sommartid börjar", "Sommartid slutar");

// --- Finland -----------------------------------------------------------------
constexpr HolidayRule kFinland[] = {
    fixed(1, 1, "Uudenvuoden|päivä", "New Year's Day"),
    fixed(1, 6, "Loppiainen", "Epiphany").till(1972),
    onOrAfter(1, 6, Sat, "Loppiainen", "Epiphany").since(1973).till(1990),
    fixed(1, 6, "Loppiainen", "Epiphany").since(1991),
    easter(-2, "Pitkä|perjantai", "Good Friday"),
    easter(0, "Pääsiäis|päivä", "Easter Sunday"),
    easter(1, "2. pääsiäis|päivä", "Easter Monday"),
    fixed(5, 1, "Vappu", "May Day"),
    easter(39, "Hela|torstai", "Ascension Day").till(1972),
    easter(34, "Hela|torstai", "Ascension Day").since(1973).till(1990),
    easter(39, "Hela|torstai", "Ascension Day").since(1991),
    easter(49, "Helluntai|päivä", "Whit Sunday"),
    onOrAfter(6, 19, Fri, "Juhannus|aatto", "Midsummer Eve"),
    onOrAfter(6, 20, Sat, "Juhannus|päivä", "Midsummer Day"),
    onOrAfter(10, 31, Sat, "Pyhäin|päivä", "All Saints' Day"),
    fixed(12, 6, "Itsenäisyys|päivä", "Independence Day"),
    fixed(12, 24, "Joulu|aatto", "Christmas Eve"),
    fixed(12, 25, "Joulu|päivä", "Christmas Day"),
    fixed(12, 26, "Tapanin|päivä", "St Stephen's Day"),
};
// Iceland, which comes next, has no constant of this kind, and its row accordingly sets no clocks.
constexpr auto kFinlandClocks = europeanSummerTime("Kesäaika alkaa", "Kesäaika päättyy");

// --- Iceland (no daylight saving time since 1968) ----------------------------
constexpr HolidayRule kIceland[] = {
    fixed(1, 1, "Nýársdagur", "New Year's Day"),
    easter(-3, "Skírdagur", "Maundy Thursday"),
    easter(-2, "Föstudagurinn langi", "Good Friday"),
    easter(0, "Páskadagur", "Easter Sunday"),
    easter(1, "Annar í páskum", "Easter Monday"),
    onOrAfter(4, 19, Thu, "Sumardagurinn fyrsti", "First Day of Summer"),
    fixed(5, 1, "Verkalýðs|dagurinn", "Labour Day"),
    easter(39, "Uppstigningar|dagur", "Ascension Day"),
    easter(49, "Hvítasunnu|dagur", "Whit Sunday"),
    easter(50, "Annar í hvítasunnu", "Whit Monday"),
    fixed(6, 17, "Þjóðhátíðar|dagurinn", "National Day"),
    nth(1, 8, Mon, "Frídagur verslunar|manna", "Commerce Day"),
    fixed(12, 24, "Aðfangadagur", "Christmas Eve"),
    fixed(12, 25, "Jóladagur", "Christmas Day"),
    fixed(12, 26, "Annar í jólum", "Boxing Day"),
    fixed(12, 31, "Gamlársdagur", "New Year's Eve"),
};

// --- Poland ------------------------------------------------------------------
constexpr HolidayRule kPoland[] = {
    fixed(1, 1, "Nowy Rok", "New Year's Day"),
    fixed(1, 6, "Trzech Króli", "Epiphany").since(2011),
    easter(0, "Wielkanoc", "Easter Sunday"),
    easter(1, "Poniedziałek Wielkanocny", "Easter Monday"),
    fixed(5, 1, "Święto Pracy", "Labour Day"),
    fixed(5, 3, "Święto Konstytucji 3 Maja", "Constitution Day").since(1990),
    easter(49, "Zielone Świątki", "Whit Sunday"),
    easter(60, "Boże Ciało", "Corpus Christi"),
    fixed(7, 22, "Święto Odrodzenia Polski", "National Day of Rebirth").till(1989),
    fixed(8, 15, "Wniebowzięcie NMP", "Assumption Day").since(1989),
    fixed(11, 1, "Wszystkich Świętych", "All Saints' Day"),
    fixed(11, 11, "Święto Niepodległości", "Independence Day").since(1989),
    once(2018, 11, 12, "Święto Niepodległości", "Independence Day"),
    fixed(12, 25, "Boże Narodzenie", "Christmas Day"),
    fixed(12, 26, "Drugi dzień Bożego Narodzenia", "Second Day of Christmas"),
};
constexpr auto kPolandClocks = europeanSummerTime("Czas letni", "Czas zimowy");

// --- Czechia -----------------------------------------------------------------
constexpr HolidayRule kCzechia[] = {
    fixed(1, 1, "Nový rok", "New Year's Day"),
    easter(-2, "Velký pátek", "Good Friday").since(2016),
    easter(1, "Velikonoční pondělí", "Easter Monday"),
    fixed(5, 1, "Svátek práce", "Labour Day"),
    fixed(5, 9, "Den osvobození", "Liberation Day").till(1991),
    fixed(5, 8, "Den vítězství", "Victory Day").since(1992),
    fixed(7, 5, "Cyril a Metoděj", "Saints Cyril and Methodius"),
    fixed(7, 6, "Upálení mistra Jana Husa", "Jan Hus Day"),
    fixed(9, 28, "Den české státnosti", "Statehood Day").since(2000),
    fixed(10, 28, "Vznik Československa", "Independence Day"),
    fixed(11, 17, "Den boje za svobodu", "Freedom Day").since(2000),
    fixed(12, 24, "Štědrý den", "Christmas Eve").since(1990),
    fixed(12, 25, "1. svátek vánoční", "Christmas Day"),
    fixed(12, 26, "2. svátek vánoční", "Second Day of Christmas"),
};
constexpr auto kCzechiaClocks = europeanSummerTime("Letní čas", "Zimní čas");

// --- Slovakia ----------------------------------------------------------------
constexpr HolidayRule kSlovakia[] = {
    fixed(1, 1, "Deň vzniku Slovenskej republiky", "Republic Day"),
    fixed(1, 6, "Zjavenie Pána", "Epiphany"),
    easter(-2, "Veľký piatok", "Good Friday"),
    easter(1, "Veľkonočný pondelok", "Easter Monday"),
    fixed(5, 1, "Sviatok práce", "Labour Day"),
    fixed(5, 8, "Deň víťazstva", "Victory Day").since(1997),
    fixed(7, 5, "Cyril a Metod", "Saints Cyril and Methodius"),
    fixed(8, 29, "Výročie SNP", "Slovak National Uprising"),
    fixed(9, 1, "Deň Ústavy", "Constitution Day").till(2023),
    once(2018, 10, 30, "Výročie Deklarácie", "Declaration of the Slovak Nation"),
    fixed(9, 15, "Sedembolestná Panna Mária", "Our Lady of Sorrows"),
    fixed(11, 1, "Sviatok Všetkých svätých", "All Saints' Day"),
    fixed(11, 17, "Deň boja za slobodu", "Freedom Day").since(2001),
    fixed(12, 24, "Štedrý deň", "Christmas Eve"),
    fixed(12, 25, "Prvý sviatok vianočný", "Christmas Day"),
    fixed(12, 26, "Druhý sviatok vianočný", "Second Day of Christmas"),
};
// Czech and Slovak spell these names almost alike ("Letní" there, "Letný" here), so the two
// constants cannot be merged into one.
constexpr auto kSlovakiaClocks = europeanSummerTime("Letný čas", "Zimný čas");

// --- Hungary -----------------------------------------------------------------
constexpr HolidayRule kHungary[] = {
    fixed(1, 1, "Újév", "New Year's Day"),
    fixed(3, 15, "Nemzeti ünnep", "National Day").since(1989),
    fixed(3, 21, "A Tanácsköztársaság kikiáltásának ünnepe", "Proclamation of the Soviet Republic").till(1989),
    fixed(4, 4, "A felszabadulás ünnepe", "Liberation Day").till(1989),
    easter(-2, "Nagypéntek", "Good Friday").since(2017),
    easter(0, "Húsvét", "Easter Sunday"),
    easter(1, "Húsvéthétfő", "Easter Monday"),
    fixed(5, 1, "A Munka ünnepe", "Labour Day"),
    easter(49, "Pünkösd", "Whit Sunday"),
    easter(50, "Pünkösdhétfő", "Whit Monday").since(1992),
    fixed(8, 20, "Államalapítás ünnepe", "State Foundation Day"),
    fixed(10, 23, "Nemzeti ünnep", "National Day").since(1991),
    fixed(11, 1, "Mindenszentek", "All Saints' Day").since(1999),
    fixed(11, 7, "A nagy októberi szocialista forradalom ünnepe", "October Revolution Day").till(1988),
    fixed(12, 25, "Karácsony", "Christmas Day"),
    fixed(12, 26, "Karácsony másnapja", "Second Day of Christmas"),
};
constexpr auto kHungaryClocks = europeanSummerTime("Nyári időszámítás", "Téli időszámítás");

// --- South Africa: the Public Holidays Act 1994 (its holidays from 1995; those
// before it are not built in); a Sunday's holiday moves to the Monday, unless that is
// a holiday already
constexpr HolidayRule kSouthAfrica[] = {
    fixed(1, 1, "New Year's Day").since(1995).movedBy(Substitute::SundayMonday),
    fixed(3, 21, "Human Rights Day").since(1995).movedBy(Substitute::SundayMonday),
    easter(-2, "Good Friday").since(1995),
    easter(1, "Family Day").since(1995),
    fixed(4, 27, "Freedom Day").since(1995).movedBy(Substitute::SundayMonday),
    fixed(5, 1, "Workers' Day").since(1995).movedBy(Substitute::SundayMonday),
    fixed(6, 16, "Youth Day").since(1995).movedBy(Substitute::SundayMonday),
    fixed(8, 9, "National Women's Day").since(1995).movedBy(Substitute::SundayMonday),
    fixed(9, 24, "Heritage Day").since(1995).movedBy(Substitute::SundayMonday),
    fixed(12, 16, "Day of Reconcil|iation").since(1995).movedBy(Substitute::SundayMonday),
    fixed(12, 25, "Christmas Day").since(1995).movedBy(Substitute::SundayMonday),
    fixed(12, 26, "Day of Goodwill").since(1995).movedBy(Substitute::SundayMonday),
    // Election days and the days the President declared.
    once(1999, 6, 2, "National Elections"),
    once(1999, 12, 31, "Millennium Celebration"),
    once(2000, 1, 2, "Y2K Changeover").movedBy(Substitute::SundayMonday),
    once(2004, 4, 14, "National Elections"),
    once(2006, 3, 1, "Local Elections"),
    once(2008, 5, 2, "Public Holiday"),
    once(2009, 4, 22, "National Elections"),
    once(2011, 5, 18, "Local Elections"),
    once(2011, 12, 27, "Public Holiday"),
    once(2014, 5, 7, "National Elections"),
    once(2016, 8, 3, "Local Elections"),
    once(2019, 5, 8, "National Elections"),
    once(2021, 11, 1, "Local Elections"),
    once(2024, 5, 29, "National Elections"),
};

// --- New Zealand: the Holidays Act 2003; Waitangi and Anzac Day "Mondayised" since 2014
constexpr HolidayRule kNewZealand[] = {
    fixed(1, 1, "New Year's Day").movedBy(kNext),
    fixed(1, 2, "Day after New Year's Day").movedBy(kNext),
    fixed(2, 6, "Waitangi Day").since(1974).till(2013),
    fixed(2, 6, "Waitangi Day").since(2014).movedBy(Substitute::Monday),
    easter(-2, "Good Friday"),
    easter(1, "Easter Monday"),
    fixed(4, 25, "Anzac Day").till(2013),
    fixed(4, 25, "Anzac Day").since(2014).movedBy(Substitute::Monday),
    nth(1, 6, Mon, "King's Birthday"),
    // Te Kāhui o Matariki Public Holiday Act 2022: the dates of its schedule.
    once(2022, 6, 24, "Matariki"), once(2023, 7, 14, "Matariki"), once(2024, 6, 28, "Matariki"),
    once(2025, 6, 20, "Matariki"), once(2026, 7, 10, "Matariki"), once(2027, 6, 25, "Matariki"),
    once(2028, 7, 14, "Matariki"), once(2029, 7, 6, "Matariki"), once(2030, 6, 21, "Matariki"),
    once(2022, 9, 26, "Queen Elizabeth II Memorial Day"),
    nth(4, 10, Mon, "Labour Day"),
    fixed(12, 25, "Christmas Day").movedBy(kNext),
    fixed(12, 26, "Boxing Day").movedBy(kNext),
    onOrBefore(4, 7, Sun, "Daylight saving ends").since(2008).shownOnly(),
    last(9, Sun, "Daylight saving begins").since(2007).shownOnly(),
};

// --- Mexico: the Ley Federal del Trabajo, art. 74; Mondays since 2006 -------
constexpr HolidayRule kMexico[] = {
    fixed(1, 1, "Año Nuevo", "New Year's Day"),
    fixed(2, 5, "Día de la Constitución", "Constitution Day").till(2006),
    nth(1, 2, Mon, "Día de la Constitución", "Constitution Day").since(2007),
    fixed(3, 21, "Natalicio de Benito Juárez", "Benito Juárez's Birthday").till(2006),
    nth(3, 3, Mon, "Natalicio de Benito Juárez", "Benito Juárez's Birthday").since(2007),
    fixed(5, 1, "Día del Trabajo", "Labour Day"),
    fixed(9, 16, "Día de la Independencia", "Independence Day"),
    fixed(10, 1, "Transmisión del Poder Ejecutivo", "Change of Federal Government").since(2024).every(6),
    fixed(11, 20, "Día de la Revolución", "Revolution Day").till(2005),
    nth(3, 11, Mon, "Día de la Revolución", "Revolution Day").since(2006),
    fixed(12, 1, "Transmisión del Poder Ejecutivo", "Change of Federal Government").since(1970).till(2018).every(6),
    fixed(12, 25, "Navidad", "Christmas Day"),
};

// Daylight saving time 1996-2022 (abolished by the Ley de los Husos Horarios, 2022).
constexpr HolidayRule kMexicoClocks[] = {
    nth(1, 4, Sun, "Horario de verano", "Summer time begins").since(1996).till(2022).skip(2001).shownOnly(),
    once(2001, 5, 6, "Horario de verano", "Summer time begins").shownOnly(),
    last(10, Sun, "Horario de invierno", "Summer time ends").since(1996).till(2022).skip(2001).shownOnly(),
    once(2001, 9, 30, "Horario de invierno", "Summer time ends").shownOnly(),
};

// --- Brazil: the national holidays (Lei 662/1949, 6.802/1980, 14.759/2023) --
constexpr HolidayRule kBrazil[] = {
    fixed(1, 1, "Confraternização Universal", "New Year's Day"),
    easter(-2, "Sexta-feira Santa", "Good Friday"),
    fixed(4, 21, "Tiradentes"),
    fixed(5, 1, "Dia do Trabalhador", "Labour Day"),
    fixed(9, 7, "Indepen|dência do Brasil", "Independence Day"),
    fixed(10, 12, "Nossa Senhora Aparecida", "Our Lady of Aparecida").since(1980),
    fixed(11, 2, "Finados", "All Souls' Day"),
    // Optional days off of the federal government, no holidays by law.
    easter(-48, "Carnaval").shownOnly(),
    easter(-47, "Carnaval").shownOnly(),
    easter(-46, "Quarta-feira de Cinzas", "Ash Wednesday").shownOnly(),
    easter(60, "Corpus Christi").shownOnly(),
    fixed(11, 15, "Proclamação da República", "Republic Day"),
    fixed(11, 20, "Consciência Negra", "Black Awareness Day").since(2024),
    fixed(12, 25, "Natal", "Christmas Day"),
};

// --- Canada: the Holidays Act and each province's employment standards; "CA"
// alone stands for Ontario. A holiday on a weekend gives the next working day off.
constexpr HolidayRegion kCanadaRegions[] = {
    {"AB", "Alberta"}, {"BC", "British Columbia"}, {"MB", "Manitoba"}, {"NB", "New Brunswick"},
    {"NL", "Newfoundland and Labrador"}, {"NS", "Nova Scotia"}, {"NT", "Northwest Territories"},
    {"NU", "Nunavut"}, {"ON", "Ontario"}, {"PE", "Prince Edward Island"}, {"QC", "Québec"},
    {"SK", "Saskatchewan"}, {"YT", "Yukon"},
};
// Where a province moved a day, one rule ends the year before the next begins: BC has the second
// Monday of February up to 2018 and the third from 2019, and since(2009).till(2009) holds for a
// single year. Newfoundland's "nearest Monday" is a window of three days each side: onOrAfter(4,
// 20, Mon) gives 20 to 26 April, around the 23rd; 2010 is skipped and set to the 19th by hand.
// Yukon's plus(-2) counts back from a Sunday: in 2024 the last one of February is the 25th, so the
// day is Friday the 23rd. "!NB NS PE NL QC" leaves the other eight.
constexpr HolidayRule kCanada[] = {
    fixed(1, 1, "New Year's Day").movedBy(kNext),
    nth(3, 2, Mon, "Family Day").in("AB").since(1990),
    nth(3, 2, Mon, "Family Day").in("SK").since(2007),
    nth(3, 2, Mon, "Family Day").in("ON").since(2008),
    nth(3, 2, Mon, "Family Day").in("NB").since(2018),
    nth(2, 2, Mon, "Family Day").in("BC").since(2013).till(2018),
    nth(3, 2, Mon, "Family Day").in("BC").since(2019),
    nth(3, 2, Mon, "Louis Riel Day").in("MB").since(2008),
    nth(2, 2, Mon, "Islander Day").in("PE").since(2009).till(2009),
    nth(3, 2, Mon, "Islander Day").in("PE").since(2010),
    nth(3, 2, Mon, "Heritage Day").in("NS").since(2015),
    last(2, Sun, "Heritage Day").plus(-2).in("YT"),  // the Friday before February's last Sunday
    // Newfoundland's days are kept on the Monday nearest the date.
    onOrAfter(3, 14, Mon, "St Patrick's Day").in("NL"),
    easter(-2, "Good Friday"),
    easter(1, "Lundi de Pâques", "Easter Monday").in("QC"),
    onOrAfter(4, 20, Mon, "St George's Day").in("NL").since(1990).skip(2010),
    once(2010, 4, 19, "St George's Day").in("NL"),
    onOrBefore(5, 24, Mon, "Victoria Day").in("!NB NS PE NL QC"),
    onOrBefore(5, 24, Mon, "Fête de Dollard", "Dollard Day").in("QC").till(2002),
    onOrBefore(5, 24, Mon, "Journée nationale des patriotes", "National Patriots' Day").in("QC").since(2003),
    fixed(6, 21, "National Indigenous Peoples Day").in("NT").since(1996),
    fixed(6, 21, "National Indigenous Peoples Day").in("YT").since(2017),
    fixed(6, 24, "Fête nationale du Québec", "St Jean Baptiste Day").in("QC").movedBy(Substitute::SundayMonday),
    onOrAfter(6, 21, Mon, "Discovery Day").in("NL").since(1997),
    fixed(7, 1, "Canada Day").in("!NL").since(1983).movedBy(Substitute::SundayMonday),
    fixed(7, 1, "Dominion Day").in("!NL").till(1982).movedBy(Substitute::SundayMonday),
    fixed(7, 1, "Memorial Day").in("NL").movedBy(Substitute::SundayMonday),
    once(2000, 4, 1, "Nunavut Day").in("NU"),
    fixed(7, 9, "Nunavut Day").in("NU").since(2001).movedBy(Substitute::SundayMonday),
    nth(1, 8, Mon, "Civic Holiday").in("ON MB NT"),
    nth(1, 8, Mon, "Heritage Day").in("AB").since(1974),
    nth(1, 8, Mon, "British Columbia Day").in("BC").since(1974),
    nth(1, 8, Mon, "New Brunswick Day").in("NB"),
    nth(1, 8, Mon, "Saskatchewan Day").in("SK"),
    nth(3, 8, Mon, "Discovery Day").in("YT"),
    nth(1, 9, Mon, "Labour Day"),
    fixed(9, 30, "National Day for Truth and Reconciliation").in("NT NU PE").since(2021),
    nth(2, 10, Mon, "Thanksgiving").in("!NB NS PE NL QC"),
    nth(2, 10, Mon, "Action de grâce", "Thanksgiving").in("QC"),
    fixed(11, 11, "Remembrance Day").in("!ON QC"),
    fixed(12, 25, "Christmas Day").movedBy(kNext),
    fixed(12, 26, "Boxing Day").movedBy(kNext),
};
// Daylight saving time, as in the United States; not in Saskatchewan.
constexpr HolidayRule kCanadaClocks[] = {
    last(4, Sun, "Daylight saving begins").till(1986).in("!SK").shownOnly(),
    nth(1, 4, Sun, "Daylight saving begins").since(1987).till(2006).in("!SK").shownOnly(),
    nth(2, 3, Sun, "Daylight saving begins").since(2007).in("!SK").shownOnly(),
    last(10, Sun, "Daylight saving ends").till(2006).in("!SK").shownOnly(),
    nth(1, 11, Sun, "Daylight saving ends").since(2007).in("!SK").shownOnly(),
};

// --- Switzerland: the federal 1 August and the cantons' days; a canton's own day in
// its language. "CH" alone: the days of every canton.
constexpr HolidayRegion kSwitzerlandRegions[] = {
    {"AG", "Aargau"}, {"AI", "Appenzell Innerrhoden"}, {"AR", "Appenzell Ausserrhoden"},
    {"BE", "Bern"}, {"BL", "Basel-Landschaft"}, {"BS", "Basel-Stadt"}, {"FR", "Fribourg"},
    {"GE", "Genève"}, {"GL", "Glarus"}, {"GR", "Graubünden"}, {"JU", "Jura"}, {"LU", "Luzern"},
    {"NE", "Neuchâtel"}, {"NW", "Nidwalden"}, {"OW", "Obwalden"}, {"SG", "St. Gallen"},
    {"SH", "Schaffhausen"}, {"SO", "Solothurn"}, {"SZ", "Schwyz"}, {"TG", "Thurgau"}, {"TI", "Ticino"},
    {"UR", "Uri"}, {"VD", "Vaud"}, {"VS", "Valais"}, {"ZG", "Zug"}, {"ZH", "Zürich"},
};
// With no canton chosen, the rules without a list hold and so do those marked "!VS", which is how
// Good Friday and Easter Monday still appear. plus() counts on from the Sunday found, which is not
// the same as asking for the weekday: in September 2022 the first Sunday is the 4th, so the Geneva
// Fast is Thursday the 8th, though the first Thursday is the 1st. For Glarus, 1 April 2021 was the
// first Thursday and also Maundy Thursday, so the day is the 8th. Codes mean something within
// their own country only: BE is Bern here and Berlin in Germany.
constexpr HolidayRule kSwitzerland[] = {
    fixed(1, 1, "Neujahr", "New Year's Day"),
    fixed(1, 2, "Berchtoldstag", "St Berchtold's Day").in("AG BE FR GE GL GR JU LU NE OW SH SO TG VD ZG ZH"),
    fixed(1, 6, "Heilige Drei Könige", "Epiphany").in("SZ TI UR"),
    fixed(3, 1, "Instauration de la République", "Republic Day").in("NE"),
    fixed(3, 19, "Josefstag", "St Joseph's Day").in("NW SZ TI UR VS"),
    easter(-2, "Karfreitag", "Good Friday").in("!VS"),
    easter(0, "Ostern", "Easter Sunday"),
    easter(1, "Oster|montag", "Easter Monday").in("!VS"),
    // The first Thursday of April; a week later when that is Maundy Thursday.
    nth(1, 4, Thu, "Näfelser Fahrt").notOnEaster(-3).in("GL"),
    fixed(5, 1, "Tag der Arbeit", "Labour Day").in("BL BS JU NE SH SO TG TI ZH"),
    easter(39, "Auffahrt", "Ascension Day"),
    easter(49, "Pfingsten", "Whit Sunday"),
    easter(50, "Pfingst|montag", "Whit Monday"),
    easter(60, "Fronleich|nam", "Corpus Christi").in("AI JU LU NW OW SZ TI UR VS ZG"),
    fixed(6, 23, "Fête de l'Indépendance", "Independence Day").in("JU"),
    fixed(6, 29, "San Pietro e Paolo", "Saints Peter and Paul").in("TI"),
    fixed(8, 1, "Bundesfeiertag", "Swiss National Day"),
    fixed(8, 15, "Mariä Himmel|fahrt", "Assumption Day").in("AI JU LU NW OW SZ TI UR VS ZG"),
    nth(1, 9, Sun, "Jeûne genevois", "Geneva Fast").plus(4).in("GE"),
    nth(3, 9, Sun, "Lundi du Jeûne", "Federal Fast Monday").plus(1).in("VD"),
    fixed(9, 25, "Bruder Klaus", "St Nicholas of Flüe").in("OW"),
    fixed(11, 1, "Allerheiligen", "All Saints' Day").in("AI GL JU LU NW OW SG SZ TI UR VS ZG"),
    fixed(12, 8, "Mariä Empfängnis", "Immaculate Conception").in("AI LU NW OW SZ TI UR VS ZG"),
    fixed(12, 25, "Weihnachten", "Christmas Day"),
    fixed(12, 26, "Stephanstag", "St Stephen's Day").in("AG AI AR BE BL BS FR GL GR LU NE NW OW SG SH SO SZ TG TI UR ZG ZH"),
    fixed(12, 31, "Restauration de la République", "Restoration of the Republic").in("GE"),
};
// The names are in German whatever the canton, and the call names no region, unlike Canada's clock
// rules, which leave Saskatchewan out.
constexpr auto kSwitzerlandClocks = europeanSummerTime("Sommerzeit", "Winterzeit");

// --- Spain: the national days of the Estatuto de los Trabajadores (art. 37.2) and
// each community's own. The year's calendar in the BOE may move a community's
// days (and a Sunday's holiday to the Monday); those moves are not built in.
constexpr HolidayRegion kSpainRegions[] = {
    {"AN", "Andalucía"}, {"AR", "Aragón"}, {"AS", "Asturias"}, {"CB", "Cantabria"},
    {"CL", "Castilla y León"}, {"CM", "Castilla-La Mancha"}, {"CN", "Canarias"}, {"CT", "Catalunya"},
    {"EX", "Extremadura"}, {"GA", "Galicia"}, {"IB", "Illes Balears"}, {"MC", "Región de Murcia"},
    {"MD", "Comunidad de Madrid"}, {"NC", "Navarra"}, {"PV", "País Vasco"}, {"RI", "La Rioja"},
    {"VC", "Comunitat Valenciana"},
};
// Two communities may share a date under different names, as AR and CL do on 23 April, MC and RI
// on 9 June, and AS and EX on 8 September. Their region lists do not overlap, so one community
// never meets both rules and their order does not matter. Maundy Thursday lists sixteen of the
// seventeen communities, the missing one being CT. Writing "!CT" would be shorter but not the
// same: an excluding list also holds when no community is chosen, while this one does not, so the
// day would then join the national ones.
constexpr HolidayRule kSpain[] = {
    fixed(1, 1, "Año Nuevo", "New Year's Day"),
    fixed(1, 6, "Epifanía del Señor", "Epiphany"),
    fixed(2, 28, "Día de Andalucía", "Andalusia Day").in("AN"),
    fixed(3, 1, "Dia de les Illes Balears", "Balearic Islands Day").in("IB"),
    fixed(3, 19, "San José", "St Joseph's Day").in("MC MD NC PV VC"),
    easter(-3, "Jueves Santo", "Maundy Thursday").in("AN AR AS CB CL CM CN EX GA IB MC MD NC PV RI VC"),
    easter(-2, "Viernes Santo", "Good Friday"),
    easter(1, "Lunes de Pascua", "Easter Monday").in("CT IB NC PV VC"),
    fixed(4, 23, "Día de Aragón", "Aragon Day").in("AR"),
    fixed(4, 23, "Día de Castilla y León", "Castile and León Day").in("CL"),
    fixed(5, 1, "Fiesta del Trabajo", "Labour Day"),
    fixed(5, 2, "Fiesta de la Comunidad de Madrid", "Madrid Day").in("MD"),
    fixed(5, 30, "Día de Canarias", "Canary Islands Day").in("CN"),
    fixed(5, 31, "Día de Castilla-La Mancha", "Castile-La Mancha Day").in("CM"),
    fixed(6, 9, "Día de la Región de Murcia", "Murcia Day").in("MC"),
    fixed(6, 9, "Día de La Rioja", "La Rioja Day").in("RI"),
    fixed(6, 24, "Sant Joan", "St John's Day").in("CT GA"),
    fixed(7, 25, "Día Nacional de Galicia", "Galician National Day").in("GA"),
    fixed(7, 28, "Día de las Instituciones de Cantabria", "Cantabria Day").in("CB"),
    fixed(8, 15, "Asunción de la Virgen", "Assumption Day"),
    fixed(9, 8, "Día de Asturias", "Asturias Day").in("AS"),
    fixed(9, 8, "Día de Extremadura", "Extremadura Day").in("EX"),
    fixed(9, 11, "Diada Nacional de Catalunya", "National Day of Catalonia").in("CT"),
    fixed(10, 9, "Dia de la Comunitat Valenciana", "Valencian Community Day").in("VC"),
    fixed(10, 12, "Fiesta Nacional de España", "National Day"),
    fixed(10, 25, "Día del País Vasco", "Basque Country Day").in("PV"),
    fixed(11, 1, "Todos los Santos", "All Saints' Day"),
    fixed(12, 3, "San Francisco Javier", "St Francis Xavier").in("NC"),
    fixed(12, 6, "Día de la Constitución", "Constitution Day"),
    fixed(12, 8, "Inmaculada Concepción", "Immaculate Conception"),
    fixed(12, 25, "Navidad", "Christmas Day"),
    fixed(12, 26, "Sant Esteve", "St Stephen's Day").in("CT IB"),
};
// Mexico uses the same Spanish words, but its clocks are separate rules: they start on the first
// Sunday of April, not the last of March, and stop after 2022. The two must not share a constant.
constexpr auto kSpainClocks = europeanSummerTime("Horario de verano", "Horario de invierno");

// --- Argentina: Ley 27.399 and the laws before it. Its movable holidays are kept
// on a Monday (Ley 23.555 from 1988, Ley 27.399 from 2017); in 2011-2016 on a
// fixed Monday of the month (Decreto 1584/2010).
constexpr HolidayRule kArgentina[] = {
    fixed(1, 1, "Año Nuevo", "New Year's Day"),
    easter(-48, "Carnaval", "Carnival").till(1975),
    easter(-47, "Carnaval", "Carnival").till(1975),
    easter(-48, "Carnaval", "Carnival").since(2011),
    easter(-47, "Carnaval", "Carnival").since(2011),
    fixed(3, 24, "Día de la Memoria", "Day of Remembrance").since(2006),
    fixed(4, 2, "Día de las Malvinas", "Malvinas Day").since(2001),
    easter(-3, "Jueves Santo", "Maundy Thursday").shownOnly(),
    easter(-2, "Viernes Santo", "Good Friday"),
    fixed(5, 1, "Día del Trabajador", "Labour Day"),
    fixed(5, 25, "Revolución de Mayo", "May Revolution Day"),
    fixed(6, 17, "Paso a la Inmortalidad de Güemes", "Güemes Day").since(2016).onMonday(),
    fixed(6, 20, "Día de la Bandera", "Flag Day"),
    fixed(7, 9, "Día de la Independencia", "Independence Day"),
    fixed(8, 17, "Paso a la Inmortalidad de San Martín", "San Martín Day").till(1987),
    fixed(8, 17, "Paso a la Inmortalidad de San Martín", "San Martín Day").since(1988).till(2010).onMonday(),
    nth(3, 8, Mon, "Paso a la Inmortalidad de San Martín", "San Martín Day").since(2011).till(2016),
    fixed(8, 17, "Paso a la Inmortalidad de San Martín", "San Martín Day").since(2017).onMonday(),
    fixed(10, 12, "Día de la Raza", "Columbus Day").till(1987),
    fixed(10, 12, "Día de la Raza", "Columbus Day").since(1988).till(2010).onMonday(),
    nth(2, 10, Mon, "Día del Respeto a la Diversidad Cultural", "Cultural Diversity Day").since(2011).till(2016),
    fixed(10, 12, "Día de la Diversidad Cultural", "Cultural Diversity Day").since(2017).onMonday(),
    nth(4, 11, Mon, "Día de la Soberanía Nacional", "National Sovereignty Day").since(2010).till(2016),
    fixed(11, 20, "Día de la Soberanía Nacional", "National Sovereignty Day").since(2017).onMonday(),
    fixed(12, 8, "Inmaculada Concepción", "Immaculate Conception"),
    fixed(12, 25, "Navidad", "Christmas Day"),
};

// One row joins a country's code and name to its tables; a table that no row names is never found.
// Rows without names for their fields rely on the order: code, name, regions, rules, default
// region, then two texts that Ireland alone sets. A row with field names must keep the order of
// the struct too, as C++ demands, and cannot mix both styles. GB and CA set a default region; the
// other countries with regions have none. A row without clocks either has its clock rules among
// the holidays, as Germany does, or shows no clock changes, as Brazil does. The rows run in code
// order, though the search does not depend on it.
constexpr HolidayCountry kCountries[] = {
    {.code = "AR", .name = "Argentina", .rules = kArgentina},
    {"AT", "Austria", {}, kAustria, {}},
    {"AU", "Australia", kAustraliaRegions, kAustralia, {}},
    {.code = "BE", .name = "Belgium", .rules = kBelgium, .clocks = kBelgiumClocks},
    {.code = "BR", .name = "Brazil", .rules = kBrazil},
    {.code = "CA", .name = "Canada", .regions = kCanadaRegions, .rules = kCanada, .defaultRegion = "ON",
     .clocks = kCanadaClocks},
    {.code = "CH", .name = "Switzerland", .regions = kSwitzerlandRegions, .rules = kSwitzerland,
     .clocks = kSwitzerlandClocks},
    {.code = "CZ", .name = "Czechia", .rules = kCzechia, .clocks = kCzechiaClocks},
    {"DE", "Germany", kGermanyRegions, kGermany, {}},
    {"DK", "Denmark", {}, kDenmark, {}},
    {.code = "ES", .name = "Spain", .regions = kSpainRegions, .rules = kSpain, .clocks = kSpainClocks},
    {.code = "FI", .name = "Finland", .rules = kFinland, .clocks = kFinlandClocks},
    {"FR", "France", kFranceRegions, kFrance, {}},
    {"GB", "United Kingdom", kUnitedKingdomRegions, kUnitedKingdom, "ENG"},
    {"GR", "Greece", {}, kGreece, {}},
    {.code = "HU", .name = "Hungary", .rules = kHungary, .clocks = kHungaryClocks},
    {"IE", "Ireland", {}, kIreland, {}, "(lá saoire)", "(observed)"},
    {"IS", "Iceland", {}, kIceland, {}},
    {.code = "IT", .name = "Italy", .rules = kItaly, .clocks = kItalyClocks},
    {.code = "LU", .name = "Luxembourg", .rules = kLuxembourg, .clocks = kLuxembourgClocks},
    {.code = "MX", .name = "Mexico", .rules = kMexico, .clocks = kMexicoClocks},
    {.code = "NL", .name = "Netherlands", .rules = kNetherlands, .clocks = kNetherlandsClocks},
    {.code = "NO", .name = "Norway", .rules = kNorway, .clocks = kNorwayClocks},
    {.code = "NZ", .name = "New Zealand", .rules = kNewZealand},
    {.code = "PL", .name = "Poland", .rules = kPoland, .clocks = kPolandClocks},
    {.code = "PT", .name = "Portugal", .rules = kPortugal, .clocks = kPortugalClocks},
    {.code = "SE", .name = "Sweden", .rules = kSweden, .clocks = kSwedenClocks},
    {.code = "SK", .name = "Slovakia", .rules = kSlovakia, .clocks = kSlovakiaClocks},
    {.code = "ZA", .name = "South Africa", .rules = kSouthAfrica},
};

// Compares two codes without regard to case, so that "de" or "De" typed by a user finds "DE".
// Nothing is trimmed: "DE " with a blank is a different code. Both lookups below go through it,
// while ruleHoldsIn compares exactly.
bool sameCode(std::string_view a, std::string_view b) {
  // The lengths are compared first, and && stops there when they differ. This is needed and not
  // just quicker: std::equal is given no end for b, so with a longer than b it would read past b's
  // last character. It also keeps "D" from matching "DE".
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::toupper takes an int that must be EOF or fit an unsigned char. Where char is
           // signed, a byte of a UTF-8 letter, such as 0xC3, would arrive as a negative number and
           // the behaviour would be undefined; the cast makes it 195.
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

// The span looks at the table itself and copies nothing. The table has static storage, so the span
// and pointers to its rows stay valid for the whole run of the program.
std::span<const HolidayCountry> holidayCountries() { return kCountries; }

// Goes through the rows one by one and returns the first whose code matches in any case. The
// pointer leads into the static table, so the caller neither frees it nor has to worry about its
// lifetime, but must test it for null before use. With about thirty rows a plain walk is enough,
// and a new country can be put in at any place.
const HolidayCountry* findHolidayCountry(std::string_view code) {
  // The loop variable has to be a reference. With a copy, &c would be the address of a local
  // object that is gone once the function returns.
  for (const HolidayCountry& c : kCountries)
    if (sameCode(c.code, code)) return &c;
  // Reached for an unknown code and for an empty one, since no row has an empty code. A country
  // and region written together, such as "DE-BY", ends here too: its length matches no row, so the
  // caller has to split it first.
  return nullptr;
}

// Gives the place of a region in the country's own list, or -1. The index has a meaning with that
// country only: "BE" is 2 in Germany's list and 3 in Switzerland's. Because the match ignores
// case, the code to pass on to ruleHoldsIn is the one stored at that index, not the text that was
// typed: "by" is found here as 1, but would match no rule there.
int findHolidayRegion(const HolidayCountry& country, std::string_view code) {
  // A country without regions has an empty list, so the loop does not run and the answer is -1 for
  // whatever code is asked.
  for (std::size_t i = 0; i < country.regions.size(); ++i)
    if (sameCode(country.regions[i].code, code)) return static_cast<int>(i);
  // The caller must test for this before indexing: used as an unsigned index, -1 becomes a huge
  // number far outside the list.
  return -1;
}

// Decides whether a rule applies in a region, from the text the rule was given with in(). There
// are three forms: no text holds everywhere, "BW BY ST" holds in the regions named, and "!SCT"
// holds in all but those named. An empty region means that none was chosen; then a plain list does
// not hold and an excluding one does. The years of the rule play no part here. The region is
// expected in the spelling of the tables, and one that the country does not have is treated like
// any region not on the list.
bool ruleHoldsIn(const HolidayRule& rule, std::string_view region) {
  // The loop below eats this view from the front as it goes. It is a local one, so the rule's own
  // text stays whole for the next call.
  std::string_view list = rule.regions;
  // A rule without a list is a holiday of the whole country, whatever region is asked for, even
  // none. The test must also come before front(), which is undefined on an empty view.
  if (list.empty()) return true;
  // The mark counts only as the very first character and then turns the whole list round: "!ACT
  // NT" leaves out both. Written later, as in "ACT !NT", it would be taken as part of a code and
  // match no region.
  bool except = list.front() == '!';
  // Without this step the first code would be read as "!SCT", which never equals "SCT", and the
  // rule would hold in the very region it is meant to leave out.
  if (except) list.remove_prefix(1);
  // Whether the region is named in the list, whichever way the list is meant; the mark is brought
  // in at the end only. It stays false when the loop finds nothing or does not run.
  bool listed = false;
  // Each turn takes one code off the front, until the text is used up. With an empty region the
  // loop is passed over altogether: two blanks in a row in a list would give an empty piece, and
  // that would equal the empty region and count as a match.
  while (!list.empty() && !region.empty()) {
    // The length of the first code. After the last code there is no blank and find returns npos,
    // so the minimum turns it into the length of what is left. For "BW BY ST" the value is 2 three
    // times: twice from a blank, and the last time from the size.
    std::size_t blank = std::min(list.find(' '), list.size());
    // A whole code is compared, not a part of one, so a region "N" would not match "NW". Case
    // counts here, unlike in sameCode. The loop goes on after a match, which does no harm, as
    // listed is never set back to false.
    if (list.substr(0, blank) == region) listed = true;
    // Drops the code and the blank after it. The last code has no blank: with "ST" left, blank + 1
    // is 3 but the size is 2, and taking away more than there is would be undefined. The minimum
    // takes 2, the list becomes empty and the loop ends. Each turn removes at least one character,
    // even for a doubled blank, so the loop cannot hang.
    list.remove_prefix(std::min(blank + 1, list.size()));
  }
  // The two flags differ exactly when the rule holds. With "!SCT", except is true: SCT is listed,
  // so the answer is false, while ENG is not listed, so it is true. With "BW BY ST", except is
  // false: BY is listed and gives true, and HE is not and gives false. For an empty region listed
  // is false, so the answer is simply except.
  return except != listed;
}

}  // namespace daylo::core
