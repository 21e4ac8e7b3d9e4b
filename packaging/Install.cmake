# Install layout under the prefix:
#   lib/quillmere/                 the program folder: the executable and the files it looks
#                                  for beside itself (HAND-M.CUR, drag.ico, Samples/)
#   bin/quillmere                  a relative link to lib/quillmere/quillmere; the program
#                                  finds its folder through the real path of its executable
#   share/applications/org.quillmere.Quillmere.desktop   the menu entry, also for FLV files
#   share/metainfo/org.quillmere.Quillmere.metainfo.xml  what software centres show
#   share/man/man1/quillmere.1.gz
#   share/icons/hicolor/<n>x<n>/apps/quillmere.png
include(GNUInstallDirs)

# The application's id: the name of its desktop entry and its AppStream file, and the
# desktop file name that main.cpp gives the desktop.
set(QUILLMERE_APP_ID "org.quillmere.Quillmere")

set(QUILLMERE_INSTALL_PROGRAM_DIR "lib/quillmere" CACHE STRING
    "Program folder of the installed program, relative to the install prefix")
option(QUILLMERE_INSTALL_SKIN "Install the skin (x/o.cjs of the build's program folder)" OFF)

install(TARGETS quillmere RUNTIME DESTINATION "${QUILLMERE_INSTALL_PROGRAM_DIR}")
# A stripping install (the Debian package's) also drops the sections that only name the
# compiler, as Debian's own packages do.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUILLMERE_INSTALL_PROGRAM_DIR}/quillmere\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")
# Written into the build's program folder by the build; an install without them would
# give a program without its cursors and example files, so they are not optional.
install(FILES "${QUILLMERE_PROGRAM_DIR}/HAND-M.CUR" "${QUILLMERE_PROGRAM_DIR}/drag.ico"
    DESTINATION "${QUILLMERE_INSTALL_PROGRAM_DIR}")
install(DIRECTORY "${QUILLMERE_PROGRAM_DIR}/Samples"
    DESTINATION "${QUILLMERE_INSTALL_PROGRAM_DIR}")
if(QUILLMERE_INSTALL_SKIN)
    install(DIRECTORY "${QUILLMERE_PROGRAM_DIR}/x" DESTINATION "${QUILLMERE_INSTALL_PROGRAM_DIR}")
endif()

# The link is made in the build tree and installed as a link; being relative, it stays
# right under any prefix and DESTDIR.
file(RELATIVE_PATH quillmere_link_target
    "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${QUILLMERE_INSTALL_PROGRAM_DIR}/quillmere")
set(quillmere_link "${CMAKE_BINARY_DIR}/packaging/bin/quillmere")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/packaging/bin")
file(CREATE_LINK "${quillmere_link_target}" "${quillmere_link}" SYMBOLIC)
install(FILES "${quillmere_link}" DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(FILES "${CMAKE_CURRENT_LIST_DIR}/${QUILLMERE_APP_ID}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_CURRENT_LIST_DIR}/${QUILLMERE_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# Manual pages are installed compressed, as Debian wants them; -n leaves out the name and
# time, so the same page gives the same bytes.
find_program(QUILLMERE_GZIP gzip REQUIRED)
function(quillmere_gzip source output)
    add_custom_command(OUTPUT "${output}"
        COMMAND "${QUILLMERE_GZIP}" -9nc "${source}" > "${output}"
        DEPENDS "${source}"
        COMMENT "Compressing ${output}")
endfunction()
set(quillmere_manual_page "${CMAKE_BINARY_DIR}/packaging/quillmere.1.gz")
quillmere_gzip("${CMAKE_CURRENT_LIST_DIR}/quillmere.1" "${quillmere_manual_page}")
add_custom_target(quillmere_manual_page ALL DEPENDS "${quillmere_manual_page}")
install(FILES "${quillmere_manual_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# The icon is drawn in code; a small build tool renders it at the theme's usual sizes.
add_executable(quillmere_render_icon "${CMAKE_CURRENT_LIST_DIR}/render_icon.cpp")
target_link_libraries(quillmere_render_icon PRIVATE quillmere_app)
set(quillmere_icon_sizes 16 22 24 32 48 64 128 256)
set(quillmere_icon_dir "${CMAKE_BINARY_DIR}/packaging/icons/hicolor")
set(quillmere_icon_files "")
foreach(size IN LISTS quillmere_icon_sizes)
    set(quillmere_icon "${quillmere_icon_dir}/${size}x${size}/apps/quillmere.png")
    list(APPEND quillmere_icon_files "${quillmere_icon}")
    install(FILES "${quillmere_icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_command(OUTPUT ${quillmere_icon_files}
    COMMAND quillmere_render_icon "${quillmere_icon_dir}" ${quillmere_icon_sizes}
    DEPENDS quillmere_render_icon
    COMMENT "Rendering the application icon"
    VERBATIM)
add_custom_target(quillmere_icons ALL DEPENDS ${quillmere_icon_files})
