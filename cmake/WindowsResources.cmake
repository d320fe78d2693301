# The Windows programs' resources: the program's icon at the sizes Windows
# shows (16 to 256 pixels), made at build time from the project's own
# pictures with ImageMagick, and the version information of each program.
#
#   velmorath_windows_resources(<target> <description> [<file name without .exe>])
#
# Used by the program's build and by the Windows services' project (windows/),
# which checks them on a stand-in program.

find_program(VELMORATH_CONVERT NAMES convert REQUIRED)
set(VELMORATH_ICON ${CMAKE_BINARY_DIR}/velmorath.ico)
get_filename_component(VELMORATH_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(VELMORATH_PICTURES ${VELMORATH_ROOT}/resources/pictures)
# Pixel art: the 32 and 64 pixel pictures as they are, smoothed a little
# when made smaller, pixels doubled when made larger.
add_custom_command(OUTPUT ${VELMORATH_ICON}
    COMMAND ${VELMORATH_CONVERT}
        "(" ${VELMORATH_PICTURES}/application.png -filter box -resize 16x16 ")"
        "(" ${VELMORATH_PICTURES}/application.png -filter triangle -resize 24x24 ")"
        ${VELMORATH_PICTURES}/application.png
        "(" ${VELMORATH_PICTURES}/application@2x.png -filter triangle -resize 48x48 ")"
        ${VELMORATH_PICTURES}/application@2x.png
        "(" ${VELMORATH_PICTURES}/application@2x.png -filter point -resize 128x128 ")"
        "(" ${VELMORATH_PICTURES}/application@2x.png -filter point -resize 256x256 ")"
        ${VELMORATH_ICON}
    DEPENDS ${VELMORATH_PICTURES}/application.png ${VELMORATH_PICTURES}/application@2x.png
    COMMENT "Making the program's icon"
    VERBATIM)
add_custom_target(velmorath_icon DEPENDS ${VELMORATH_ICON})

# The program's version, from the project line of the top CMakeLists.txt.
file(STRINGS ${VELMORATH_ROOT}/CMakeLists.txt VELMORATH_PROJECT_LINE
    REGEX "^project\\(velmorath VERSION")
string(REGEX MATCH "VERSION ([0-9]+)\\.([0-9]+)(\\.([0-9]+))?" VELMORATH_VERSION_MATCH
    "${VELMORATH_PROJECT_LINE}")
set(VELMORATH_VERSION_MAJOR ${CMAKE_MATCH_1})
set(VELMORATH_VERSION_MINOR ${CMAKE_MATCH_2})
set(VELMORATH_VERSION_PATCH ${CMAKE_MATCH_4})
if("${VELMORATH_VERSION_PATCH}" STREQUAL "")
    set(VELMORATH_VERSION_PATCH 0)
endif()
set(VELMORATH_VERSION ${VELMORATH_VERSION_MAJOR}.${VELMORATH_VERSION_MINOR})

function(velmorath_windows_resources target description)
    set(VELMORATH_RC_NAME ${target})
    if(ARGC GREATER 2)
        set(VELMORATH_RC_NAME ${ARGV2})
    endif()
    set(VELMORATH_RC_DESCRIPTION ${description})
    # The first icon is the one Explorer shows for the file.
    set(VELMORATH_RC_ICON "1 ICON \"${VELMORATH_ICON}\"")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${VELMORATH_ROOT}/windows/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${VELMORATH_ICON})
    add_dependencies(${target} velmorath_icon)
endfunction()
