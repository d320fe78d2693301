# Libraries beyond Qt. Each unit that needs one adds it here.
find_package(PkgConfig REQUIRED)
# The password hash (Argon2id).
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
if(NOT WIN32)
    # The About window's sound: ALSA plays what libsndfile reads.
    pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
    pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
endif()

function(velmorath_link_password_dependencies target)
    target_link_libraries(${target} PUBLIC PkgConfig::SODIUM)
endfunction()

function(velmorath_link_dependencies target)
    if(NOT WIN32)
        target_link_libraries(${target} PUBLIC PkgConfig::ALSA PkgConfig::SNDFILE)
    endif()
endfunction()
