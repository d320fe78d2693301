# VELMORATH_SANITIZE builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding ends the program with a report.
# CTest gives each test the sanitizers' options (tests/CMakeLists.txt), leaks
# of the system's libraries being suppressed by tests/sanitizer/lsan.supp.
option(VELMORATH_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(VELMORATH_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "VELMORATH_SANITIZE needs GCC or Clang")
    endif()
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
