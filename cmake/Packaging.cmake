# The Debian package of both programs, made by CPack (scripts/package.sh).
# It holds exactly what `cmake --install` installs; its run-time dependencies
# are found by dpkg-shlibdeps from the linked libraries, so they follow the
# build machine's library versions instead of a list kept by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmar-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillmar tools maintainers")
set(CPACK_PACKAGE_CONTACT "Quillmar tools maintainers <maintainers@quillmar.invalid>"
  CACHE STRING "Maintainer of the Debian package: Name <address>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quillmar 3.0 tools: the qme text editor and the qminst installer")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# CPack puts the summary first and indents these lines; an empty line parts
# paragraphs. Lines are kept short for the package tools' 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "qme is a full-screen 80 x 25 text editor for DOS text files (CR LF
line ends, tabs every 8 columns), shown in any terminal through ncursesw.

qminst is the graphical installer of the Quillmar 3.0 menu system. It
draws its 640 x 350, 16-colour screen in an SDL2 window, or runs headless
from a script, and installs onto DOS drives that are folders of this
machine.")

include(CPack)
