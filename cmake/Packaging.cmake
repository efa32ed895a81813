# The Debian package: both programs and the desktop files under /usr, with
# Depends worked out by dpkg-shlibdeps from the libraries actually linked.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarvo-decoder)
set(CPACK_PACKAGE_VENDOR "ZARVO ground station team")
set(CPACK_PACKAGE_CONTACT "ZARVO ground station team <zarvo-decoder@example.org>"
    CACHE STRING "The package's maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decoder and plotter for ZARVO satellite FM telemetry")
# The summary above is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Opens the KISS log files (.kss) recorded from the FM packet downlink of the
ZARVO satellite and decodes every telemetry frame into the 34 channels of its
power system and the on-board clock. The window shows one frame at a time,
plots a channel over all frames and writes a report and a CSV file;
zarvo-decode does the same from the command line. Every frame can be kept
in a station archive, charted across passes and shared with the SiDS
telemetry network and an InfluxDB database.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's fonts are metric twins of these; sharing over HTTPS checks
# servers against the system's certificates.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, ca-certificates")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

# Debian strips the compiler's version notes (.comment) as well, which strip
# alone leaves in.
find_program(OBJCOPY objcopy REQUIRED)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program bin/zarvo-decoder bin/zarvo-decode libexec/zarvo-decoder/zarvo-decode-live)
      set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\")
      if(EXISTS \"\${file}\")
        execute_process(COMMAND ${OBJCOPY} --remove-section=.comment \"\${file}\")
      endif()
    endforeach()
  endif()")
