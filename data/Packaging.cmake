# cpack -G DEB: hostrake_<version>_amd64.deb with its dependencies computed
# from the shared libraries the programs link.
set(CPACK_PACKAGE_NAME hostrake)
set(CPACK_PACKAGE_VENDOR "The Hostrake developers")
set(CPACK_PACKAGE_CONTACT "The Hostrake developers <developers@hostrake.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn lists of URLs into the distinct domains they point at")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/hostrake/hostrake")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The batch command's --registrable reads Debian's public suffix list; the
# rest of both programs works without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS publicsuffix)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The extended description; cpack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Hostrake reads lists of web addresses from text files, typed entries or the
clipboard and reduces each one to its domain: the host, without its first
label, lower-cased. Each domain is listed once; the results can be saved as a
text file, as one comma-delimited line or copied to the clipboard.

The package also holds hostrake-batch, which does the same work on files
from a shell, with counts, JSON Lines output and registrable domains.")
include(CPack)
