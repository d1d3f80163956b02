# Read by ctest before it runs the tests (TEST_INCLUDE_FILES): every test runs in the
# same locale whatever the caller's environment is (no locale at all, C, POSIX, one
# that was never generated, another language's), so that the suite gives the same
# answer everywhere. C.UTF-8 comes with the C library; a test that means another
# locale sets the whole of it for the program it starts.
foreach(var LANGUAGE LC_ALL LC_ADDRESS LC_COLLATE LC_CTYPE LC_IDENTIFICATION LC_MEASUREMENT
            LC_MESSAGES LC_MONETARY LC_NAME LC_NUMERIC LC_PAPER LC_TELEPHONE LC_TIME LOCPATH)
  unset(ENV{${var}})
endforeach()
set(ENV{LANG} "C.UTF-8")
