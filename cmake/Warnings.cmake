# Compiler warnings for every target of ours (program, library, tools, tests,
# benchmarks); Qt's headers come in as system headers and stay quiet.
# VELMORATH_WERROR turns them into errors, as CI builds.
option(VELMORATH_WERROR "Treat compiler warnings as errors" OFF)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Wall -Wextra -Wpedantic)
    if(VELMORATH_WERROR)
        add_compile_options(-Werror)
    endif()
endif()
