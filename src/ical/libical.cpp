#include "ical/libical.h"

#include <dlfcn.h>

namespace daylo::ical::lib {

namespace {

Api load() {
  Api a;
  void* handle = ::dlopen("libical.so.3", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    a.problem = std::string("libical cannot be loaded: ") + (why != nullptr ? why : "libical.so.3");
    return a;
  }
#define DAYLO_LIBICAL_LOAD(name)                                                   \
  a.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));            \
  if (a.name == nullptr && a.problem.empty()) a.problem = "libical.so.3 lacks " #name;
  DAYLO_LIBICAL_FUNCTIONS(DAYLO_LIBICAL_LOAD)
#undef DAYLO_LIBICAL_LOAD
  if (!a.problem.empty()) {
    ::dlclose(handle);
    return a;
  }
  a.icalerror_set_errors_are_fatal(0);  // a broken file is a value, never an abort
  return a;  // the handle stays open for the rest of the run
}

}  // namespace

const Api& api() {
  static const Api loaded = load();
  return loaded;
}

}  // namespace daylo::ical::lib
