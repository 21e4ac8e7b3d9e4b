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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLMERE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(QUILLMERE_VENDOR_URL)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLMERE_VENDOR_URL}")
endif()

set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/\\.cache/")

include(CPack)
