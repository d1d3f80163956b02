/*
 * Holds the wording of both help windows as compile-time tables and hands each out as a span, so
 * nothing is copied or built at run time. HelpWindows::show clears a form and prints the entries
 * in order, one print call for each, which makes an entry's position its row on the screen. Line
 * breaks and indents are therefore part of the text.
 */
#include "help/help_texts.h"

#include <array>

namespace daylo::help {

namespace {

// The size is spelled out: one entry too many does not compile, while one too few leaves an empty
// view at the end that prints as a blank line. The last three lines run beside the Exit button,
// which starts at row 21, column 69, so they must stay short of that column.
constexpr std::array<std::string_view, 23> kMonthHelp = {
    "                                     HELP",
    "",
    "   * To enter a personal holiday or to-do note, click (or press",
    "          ENTER if you don't use a mouse) on the day of the month",
    "          and the NOTEPAD will appear.",
    "   * While in NOTEPAD mode, you can type in as much text as you",
    "          wish, but if you select DISPLAY NOTE, only the first",
    "          two or three words will be visible on the calendar.",
    "          The ONLY FOR CURRENT YEAR option should be selected if",
    "          you want to display a single event.  However, for family",
    "          birthdays, anniversaries, etc. which occur every year,",
    "          select NO under ONLY FOR CURRENT YEAR and the note will",
    "          appear every year on that date.",
    "   * NOTEPAD also allows you to import or export text files.  Click",
    "          on the FILES button to access text files.",
    "   * Click on the YEAR button to see an entire year.",
    "   * Click on the SHELL button to temporarily go to DOS.  Then to",
    "          return to DAYLO, type EXIT.",
    "   * While in year view, you can click on any month to zoom in",
    "          and see it full screen.",
    "   * This calendar functions from January 1, 1753 through",
    "          December 31, 2078.  A free update will be sent",
    "          to all registered users on December 1, 2078.",
};

// These 16 lines end above the button, which HelpWindows places at row 20; more than three further
// lines would reach its rows.
constexpr std::array<std::string_view, 16> kNotepadHelp = {
    "                                     HELP",
    "   * This Notepad has many of the features of a wordprocessor.  You can",
    "          select text (Shift-arrow keys), copy selected text (Ctrl+Ins)",
    "          paste (Shift+Ins), cut selected text (Shift+Del).",
    "   * While in Notepad mode, you can type in as much text as you",
    "          wish, but if you select DISPLAY NOTE, only the first",
    "          two or three words will be visible on the calendar.",
    "          The ONLY FOR CURRENT YEAR option should be selected if",
    "          you want to display a single event.  However, for family",
    "          birthdays, anniversaries, etc. which occur every year,",
    "          select NO under ONLY FOR CURRENT YEAR and the note will",
    "          appear every year on that date.",
    "   * CLEAR removes all text from the Notepad. UNDO restores CLEARed text.",
    "   * CANCEL restores you to month view and ignores any changes.",
    "   * OK accepts changes.",
    "   * FILE allows you to import or export text to disk files.",
};

}  // namespace

// The span points into a table with static storage, so callers may keep it for the whole run.
std::span<const std::string_view> monthHelpLines() { return kMonthHelp; }
std::span<const std::string_view> notepadHelpLines() { return kNotepadHelp; }

}  // namespace daylo::help
