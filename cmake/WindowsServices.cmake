# The Windows platform services, cross-built with MinGW-w64 and tested under
# Wine by a script of their own (it installs what it needs); and the whole
# program driven under Wine, when the Qt for Windows kit is already built on
# this machine (otherwise the script says so and the test counts as skipped).
# Included by the top-level CMakeLists after enable_testing().
find_program(VELMORATH_BASH bash)
if(VELMORATH_BASH)
    add_test(NAME windows_services
             COMMAND ${VELMORATH_BASH} ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-tests.sh)
    # Its MinGW builds are kept here between runs and rebuilt only where
    # their sources changed.
    set_tests_properties(windows_services PROPERTIES TIMEOUT 900 LABELS "windows;slow"
        ENVIRONMENT "VELMORATH_WINDOWS_SERVICES_BUILD=${PROJECT_BINARY_DIR}/windows-services")
    add_test(NAME windows_smoke
             COMMAND ${VELMORATH_BASH} ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-smoke.sh)
    # The kits live in the cache of the user who configures the build; the
    # test command runs each test with a fresh home, where there is none.
    if(DEFINED ENV{VELMORATH_WINDOWS_CACHE})
        set(velmorath_windows_cache "$ENV{VELMORATH_WINDOWS_CACHE}")
    elseif(DEFINED ENV{XDG_CACHE_HOME})
        set(velmorath_windows_cache "$ENV{XDG_CACHE_HOME}/velmorath-windows")
    else()
        set(velmorath_windows_cache "$ENV{HOME}/.cache/velmorath-windows")
    endif()
    set_tests_properties(windows_smoke PROPERTIES TIMEOUT 1800 SKIP_RETURN_CODE 77
        LABELS "windows;slow;gui"
        ENVIRONMENT "VELMORATH_WINDOWS_CACHE=${velmorath_windows_cache}")
endif()
