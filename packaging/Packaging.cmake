# Installing and packaging: the install layout (Install.cmake) and the Debian package
# built by CPack (DebianPackage.cmake). Included last by the top-level CMakeLists.txt, so
# every target it names exists.
include("${CMAKE_CURRENT_LIST_DIR}/Install.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/DebianPackage.cmake")

# The install test installs this build into a temporary prefix, so it needs all that
# is installed built first.
if(TARGET test_packaging_install)
    add_dependencies(test_packaging_install quillmere quillmere_icons quillmere_manual_page)
    target_compile_definitions(test_packaging_install PRIVATE
        QUILLMERE_BUILD_DIR="${CMAKE_BINARY_DIR}"
        QUILLMERE_CMAKE_COMMAND="${CMAKE_COMMAND}"
        QUILLMERE_INSTALL_PROGRAM_DIR="${QUILLMERE_INSTALL_PROGRAM_DIR}"
        QUILLMERE_INSTALL_SKIN=$<BOOL:${QUILLMERE_INSTALL_SKIN}>)
endif()

# The Debian package test builds the package from this build with cpack.
if(TARGET test_packaging_debianpackage)
    add_dependencies(test_packaging_debianpackage quillmere quillmere_icons quillmere_manual_page
                     quillmere_debian_doc)
    target_compile_definitions(test_packaging_debianpackage PRIVATE
        QUILLMERE_BUILD_DIR="${CMAKE_BINARY_DIR}"
        QUILLMERE_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}"
        QUILLMERE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
