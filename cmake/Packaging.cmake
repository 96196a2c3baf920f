# What is installed beside the programs, as Debian keeps it (the man pages and
# the changelog gzipped, the licence as a machine-readable copyright file in
# share/doc/quillmar-tools), and the Debian package of it all, made by CPack
# (scripts/package.sh). The package holds exactly what `cmake --install`
# installs; its run-time dependencies are found by dpkg-shlibdeps from the
# linked libraries, so they follow the build machine's library versions
# instead of a list kept by hand.
set(QM_PACKAGE quillmar-tools)
set(QM_MAINTAINER "The Quillmar tools developers <developers@quillmar.org>"
  CACHE STRING "Maintainer of the Debian package and signer of its changelog: Name <address>")
set(QM_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QM_PACKAGE})
set(QM_DOC_BUILD ${PROJECT_BINARY_DIR}/package-docs)

# The changelog's newest entry is the release being built.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/changelog.in QM_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT QM_CHANGELOG_TOP MATCHES "^${QM_PACKAGE} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/changelog.in does not begin with the entry of ${PROJECT_VERSION}: ${QM_CHANGELOG_TOP}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${QM_DOC_BUILD}/changelog @ONLY)

# The copyright file from LICENSE: its holder, then its text indented, an
# empty line written as " .". Debian calls this licence Expat.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE QM_LICENCE)
if(NOT QM_LICENCE MATCHES "\nCopyright \\(c\\) ([^\n]+)\n+(Permission[^\r]*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE is not the MIT licence with one copyright line")
endif()
set(QM_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" QM_LICENCE_BODY "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " QM_LICENCE_BODY "${QM_LICENCE_BODY}")
file(WRITE ${QM_DOC_BUILD}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${QM_PACKAGE}

Files: *
Copyright: ${QM_COPYRIGHT_HOLDER}
License: Expat
 ${QM_LICENCE_BODY}
")

set(QM_GZIPPED)
foreach(source man/qme.1 man/qminst.1 ${QM_DOC_BUILD}/changelog)
  get_filename_component(name ${source} NAME)
  get_filename_component(source ${source} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  # -n: no name or time stamp inside, so that a rebuild gives the same bytes.
  add_custom_command(OUTPUT ${QM_DOC_BUILD}/${name}.gz
    COMMAND sh -c "gzip -n -9 -c \"$1\" >\"$2\"" gzip ${source} ${QM_DOC_BUILD}/${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND QM_GZIPPED ${QM_DOC_BUILD}/${name}.gz)
endforeach()
add_custom_target(package_docs ALL DEPENDS ${QM_GZIPPED})
install(FILES ${QM_DOC_BUILD}/qme.1.gz ${QM_DOC_BUILD}/qminst.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QM_DOC_BUILD}/changelog.gz ${QM_DOC_BUILD}/copyright DESTINATION ${QM_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QM_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillmar tools developers")
set(CPACK_PACKAGE_CONTACT "${QM_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quillmar 3.0 tools: the qme text editor and the qminst installer")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# CPack puts the summary first and indents these lines; an empty line parts
# paragraphs. Lines are kept short for the package tools' 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "qme is a full-screen 80 x 25 text editor for DOS text files (CR LF
line ends, tabs every 8 columns), shown in any terminal through terminfo.

qminst is the graphical installer of the Quillmar 3.0 menu system. It
draws its 640 x 350, 16-colour screen in an SDL2 window, or runs headless
from a script, and installs onto DOS drives that are folders of this
machine.")

include(CPack)
