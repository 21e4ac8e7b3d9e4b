# The Debian package: cpack -G DEB in the build folder writes quillmere_<version>_<arch>.deb.
# Its library dependencies (the Qt 6 runtime) come from dpkg-shlibdeps (package dpkg-dev);
# ffmpeg is named explicitly: the program carries the ffmpeg executable inside itself, and
# that executable needs the shared libraries of Debian's ffmpeg package.
set(QUILLMERE_PACKAGE_MAINTAINER "Quillmere developers <${QUILLMERE_SUPPORT_EMAIL}>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME "quillmere")
set(CPACK_PACKAGE_VENDOR "Quillmere developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch converter from FLV video to MP3 audio")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quillmere converts a batch of FLV video files into MP3 audio files. The job
list is filled through a file dialog, by searching a whole folder tree for an
extension, by dropping files and folders, or with the bundled example files;
the results go into one folder or beside each source file. ffmpeg does the
conversion, once per file.]=])
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's own revision: a first package of an upstream version is 1. The top entry of
# the changelog must name the same version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLMERE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg")
# The toolkit's Wayland platform: without it the window runs through XWayland on a Wayland
# session.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(QUILLMERE_VENDOR_URL)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLMERE_VENDOR_URL}")
endif()

# What Debian wants in /usr/share/doc/quillmere of a package, and only there: the
# machine-readable copyright file and the Debian changelog. The copyright file names the
# ffmpeg that the program embeds, with the version and copyright line of that executable.
execute_process(COMMAND "${QUILLMERE_TRANSCODER_REAL}" -hide_banner -version
    OUTPUT_VARIABLE quillmere_transcoder_banner ERROR_QUIET)
if(NOT quillmere_transcoder_banner MATCHES "^ffmpeg version ([^ \n]+) Copyright \\(c\\) ([^\n]+)")
    message(FATAL_ERROR "${QUILLMERE_TRANSCODER_REAL} -version gives no ffmpeg version and copyright line")
endif()
set(QUILLMERE_TRANSCODER_VERSION "${CMAKE_MATCH_1}")
set(QUILLMERE_TRANSCODER_COPYRIGHT "${CMAKE_MATCH_2}")
set(quillmere_debian_doc "${CMAKE_BINARY_DIR}/packaging/debian")
configure_file("${CMAKE_CURRENT_LIST_DIR}/copyright.in" "${quillmere_debian_doc}/copyright" @ONLY)

file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/changelog" quillmere_changelog_top LIMIT_COUNT 1)
set(quillmere_package_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
if(NOT quillmere_changelog_top MATCHES "^quillmere \\(${quillmere_package_version}\\) ")
    message(FATAL_ERROR "packaging/changelog: the top entry is not for version "
        "${quillmere_package_version}: ${quillmere_changelog_top}")
endif()
set(quillmere_changelog "${quillmere_debian_doc}/changelog.Debian.gz")
quillmere_gzip("${CMAKE_CURRENT_LIST_DIR}/changelog" "${quillmere_changelog}")
add_custom_target(quillmere_debian_doc ALL DEPENDS "${quillmere_changelog}")
install(FILES "${quillmere_debian_doc}/copyright" "${quillmere_changelog}"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/quillmere" COMPONENT debian EXCLUDE_FROM_ALL)
# The package holds everything that `cmake --install` installs, and the component above.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")

set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/\\.cache/")

include(CPack)
