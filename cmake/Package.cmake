# Debian packages of an installed build (cpack -G DEB, or scripts/package.sh, which builds what
# they hold first): one package per install component (cmake/Install.cmake), dependencies
# computed from the programs' libraries by dpkg-shlibdeps. No maintainer scripts: the udev rule
# and the service unit are picked up by udev and systemd without help.

set(TALVIX_PACKAGE_MAINTAINER "Talvix5 developers <talvix5@example.org>"
  CACHE STRING "Maintainer field of the Debian packages")
set(TALVIX_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the packages")
set(TALVIX_PACKAGE_VERSION ${PROJECT_VERSION}-${TALVIX_PACKAGE_RELEASE})
set(TALVIX_PACKAGE_NAME_TALVIX5 talvix5)
set(TALVIX_PACKAGE_NAME_TERMSIM talvix5-termsim)
set(TALVIX_PACKAGE_NAME_KVUSBCONFIG kvusbconfig)
set(TALVIX_PACKAGE_NAME_UDEV talvix5-udev)

macro(talvix_configure_cpack)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME talvix5)
  set(CPACK_PACKAGE_VENDOR "Talvix5 developers")
  set(CPACK_PACKAGE_CONTACT ${TALVIX_PACKAGE_MAINTAINER})
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${TALVIX_PACKAGE_RELEASE})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TALVIX_PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

  set(CPACK_COMPONENTS_ALL talvix5 termsim udev)
  if(TARGET kvusbconfig)
    list(APPEND CPACK_COMPONENTS_ALL kvusbconfig)
  endif()

  set(CPACK_DEBIAN_TALVIX5_PACKAGE_NAME ${TALVIX_PACKAGE_NAME_TALVIX5})
  # The windows need Qt's platform plugins, which no library of the program names.
  set(CPACK_DEBIAN_TALVIX5_PACKAGE_DEPENDS "${TALVIX_PACKAGE_NAME_UDEV} (= ${TALVIX_PACKAGE_VERSION}), qt6-qpa-plugins")
  set(CPACK_DEBIAN_TALVIX5_PACKAGE_RECOMMENDS xdg-utils)
  set(CPACK_DEBIAN_TALVIX5_PACKAGE_SUGGESTS "${TALVIX_PACKAGE_NAME_TERMSIM}, ${TALVIX_PACKAGE_NAME_KVUSBCONFIG}")
  set(CPACK_COMPONENT_TALVIX5_DESCRIPTION "communication program for handheld barcode terminals
Talvix5 keeps a station for every handheld barcode terminal connected to the
PC through a serial port, a network serial server over raw TCP or a USB cable
with a CP210x bridge. A station polls its terminal, receives its collected
records by XModem into data files and locks or clears the terminal afterwards.
The stations run in a window or, as the service talvix5-headless, without one.")

  set(CPACK_DEBIAN_TERMSIM_PACKAGE_NAME ${TALVIX_PACKAGE_NAME_TERMSIM})
  set(CPACK_COMPONENT_TERMSIM_DESCRIPTION "simulated handheld barcode terminals for Talvix5
talvix5-termsim plays handheld barcode terminals on TCP ports, on
pseudo-terminals and on emulated USB bridges, for demonstrations, tests and
benchmarks of Talvix5.")

  set(CPACK_DEBIAN_KVUSBCONFIG_PACKAGE_NAME ${TALVIX_PACKAGE_NAME_KVUSBCONFIG})
  set(CPACK_DEBIAN_KVUSBCONFIG_PACKAGE_DEPENDS "${TALVIX_PACKAGE_NAME_UDEV} (= ${TALVIX_PACKAGE_VERSION}), qt6-qpa-plugins")
  set(CPACK_COMPONENT_KVUSBCONFIG_DESCRIPTION "USB identity programmer for the CP210x bridges of terminals
KvUSBConfig programs the USB identity stored in the CP210x bridge of a
handheld terminal: serial number, vendor and product id, product string,
release version and power. Its main use is switching a terminal between a
serial port and a USBXpress device.")

  set(CPACK_DEBIAN_UDEV_PACKAGE_NAME ${TALVIX_PACKAGE_NAME_UDEV})
  set(CPACK_DEBIAN_UDEV_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_UDEV_PACKAGE_DEPENDS udev)
  set(CPACK_COMPONENT_UDEV_DESCRIPTION "device access rule for the USB bridges of barcode terminals
A udev rule that lets the user at the seat and the group plugdev open the
CP210x USB bridges of handheld barcode terminals, and keeps ModemManager away
from them.")

  include(CPack)
endmacro()
