# The Debian package made by CPack (scripts/package): both programs, the bundled history, the menu entry and the
# icon. Its dependencies are the shared libraries dpkg-shlibdeps finds in the programs, plus what they load only
# at run time: the Qt platform plugins, the window's font, libcurl (opened on the first download) and the
# certificates the result downloads check.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvanel)
set(CPACK_PACKAGE_VENDOR "Morvanel")
set(CPACK_PACKAGE_CONTACT "Morvanel developers <morvanel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Northern daily draw history, memory-pattern statistics and back-tests")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Keeps the results of Vietnam's northern daily draw in an SQLite file, downloads the missing days, computes "
    "memory-pattern statistics by position and replays a number-set rule over past days. The window application "
    "is in Vietnamese; morvanel-cli offers the same from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-extra, libcurl4, ca-certificates")
set(CPACK_STRIP_FILES ON)
include(CPack)
