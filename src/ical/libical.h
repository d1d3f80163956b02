// The parts of libical (libical.so.3) that the mapping calls, loaded with dlopen the
// first time they are needed: libical brings ICU with it, and a program that links it
// pays for loading both at every start, also when it never reads a calendar.
// The declarations are libical's own (its header), so a signature cannot drift.
#pragma once

#include <libical/ical.h>

#include <string>

namespace daylo::ical::lib {

#define DAYLO_LIBICAL_FUNCTIONS(X)                                                              \
  X(icalcomponent_add_property) X(icalcomponent_as_ical_string_r) X(icalcomponent_free)       \
  X(icalcomponent_get_first_component) X(icalcomponent_get_first_property)                     \
  X(icalcomponent_get_next_component) X(icalcomponent_get_parent) X(icalcomponent_get_next_property) X(icalcomponent_isa) \
  X(icalcomponent_remove_component) X(icalcomponent_remove_property) X(icalerror_clear_errno) \
  X(icalerror_set_errors_are_fatal) X(icalparameter_get_value) X(icalparser_parse_string)     \
  X(icalproperty_free) X(icalproperty_get_dtend) X(icalproperty_get_dtstart)                   \
  X(icalproperty_get_duration) X(icalproperty_get_exdate) X(icalproperty_get_first_parameter) \
  X(icalproperty_get_rdate) X(icalproperty_get_rrule) X(icalproperty_get_uid)                  \
  X(icalproperty_get_value) X(icalproperty_get_value_as_string_r) X(icalproperty_get_x_name)    \
  X(icalproperty_get_xlicerror) X(icalproperty_isa) X(icalrecur_iterator_free)                 \
  X(icalrecur_iterator_new) X(icalrecur_iterator_next) X(icaltime_is_null_time)                \
  X(icalvalue_get_datetime) X(icalvalue_get_text) X(icalvalue_isa) X(icalcomponent_new_clone)     \
  X(icaltimezone_new) X(icaltimezone_free) X(icaltimezone_set_component) X(icaltimezone_get_tzid) \
  X(icaltimezone_get_builtin_timezone) X(icaltimezone_get_builtin_timezone_from_tzid)           \
  X(icaltimezone_get_utc_offset) X(icalparameter_get_tzid) X(icaltime_is_utc)                    \
  X(icalrecur_iterator_set_start) X(icalproperty_get_recurrenceid)

struct Api {
#define DAYLO_LIBICAL_POINTER(name) decltype(&::name) name = nullptr;
  DAYLO_LIBICAL_FUNCTIONS(DAYLO_LIBICAL_POINTER)
#undef DAYLO_LIBICAL_POINTER
  std::string problem;  // empty when every function was found
};

// The library, loaded once (the table never changes after that). Check `problem`
// before calling anything.
const Api& api();

}  // namespace daylo::ical::lib
