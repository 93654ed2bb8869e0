# Where everything goes when installed (FHS, prefix /usr for the packages), and what the build
# makes for the installation only: manual pages from their scdoc sources and PNG icons from the
# SVG ones. Those two are not part of the default build (TALVIX_BUILD_DOCS=ON makes them so);
# target talvix_docs builds them, and scripts/package.sh does that before it packages.
#
# Components, one Debian package each: talvix5 (the program, its factory files, desktop entry,
# service and manual page), talvix5-termsim, kvusbconfig (when that target exists) and udev
# (the rule both windowed programs need for the USB bridges).
#
# Install and package take what has been built: the install does not build everything first,
# so packaging a build tree does not build its tests.

include(GNUInstallDirs)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

option(TALVIX_BUILD_DOCS "Build the manual pages and PNG icons with the default build" OFF)
set(TALVIX_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "udev rules folder, relative to the prefix")
set(TALVIX_SYSTEMD_UNIT_DIR "lib/systemd/system" CACHE STRING "systemd system units folder, relative to the prefix")

set(talvix_factory_dir ${CMAKE_INSTALL_DATADIR}/talvix5)
set(talvix_doc_build_dir ${PROJECT_BINARY_DIR}/doc)
set(talvix_programs talvix5 talvix5-termsim)
if(TARGET kvusbconfig)
  list(APPEND talvix_programs kvusbconfig)
endif()

# The programs.
install(TARGETS talvix5 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT talvix5)
install(TARGETS talvix5-termsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT termsim)
if(TARGET kvusbconfig)
  install(TARGETS kvusbconfig RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kvusbconfig)
endif()

# The factory files talvix5 looks for in ../share/talvix5/ from its own folder.
install(FILES data/Talvix5.def data/Talvix5.lng data/Release.txt DESTINATION ${talvix_factory_dir} COMPONENT talvix5)
install(FILES data/en/Talvix5.lng DESTINATION ${talvix_factory_dir}/en COMPONENT talvix5)

# Service and device access.
install(FILES data/systemd/talvix5-headless.service DESTINATION ${TALVIX_SYSTEMD_UNIT_DIR} COMPONENT talvix5)
install(FILES data/udev/60-talvix5-cp210x.rules DESTINATION ${TALVIX_UDEV_RULES_DIR} COMPONENT udev)

set(talvix_windowed talvix5)
set(talvix_metainfo_talvix5 org.talvix.Talvix5.metainfo.xml)
set(talvix_metainfo_kvusbconfig org.talvix.KvUSBConfig.metainfo.xml)
if(TARGET kvusbconfig)
  list(APPEND talvix_windowed kvusbconfig)
endif()

# Desktop entries, metainfo, icons: SVG, and PNG rendered from it where rsvg-convert is there.
find_program(RSVG_CONVERT rsvg-convert)
set(talvix_icon_sizes 48 128 256)
set(talvix_pngs)
foreach(program IN LISTS talvix_windowed)
  install(FILES data/desktop/${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${program})
  install(FILES data/metainfo/${talvix_metainfo_${program}} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
    COMPONENT ${program})
  install(FILES data/icons/${program}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    COMPONENT ${program})
  if(RSVG_CONVERT)
    foreach(size IN LISTS talvix_icon_sizes)
      set(png ${talvix_doc_build_dir}/icons/${size}/${program}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${talvix_doc_build_dir}/icons/${size}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PROJECT_SOURCE_DIR}/data/icons/${program}.svg
        DEPENDS data/icons/${program}.svg
        COMMENT "Rendering the ${size} px icon of ${program}"
        VERBATIM)
      list(APPEND talvix_pngs ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        COMPONENT ${program} OPTIONAL)
    endforeach()
  endif()
endforeach()

# Manual pages from their scdoc sources, compressed as Debian wants them.
find_program(SCDOC scdoc)
set(talvix_manpages)
if(SCDOC)
  foreach(program IN LISTS talvix_programs)
    set(page ${talvix_doc_build_dir}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${talvix_doc_build_dir}/man
      COMMAND sh -c [["$0" < "$1" | gzip -9n > "$2"]] ${SCDOC} ${PROJECT_SOURCE_DIR}/doc/man/${program}.1.scd ${page}
      DEPENDS doc/man/${program}.1.scd
      COMMENT "Making the manual page of ${program}"
      VERBATIM)
    list(APPEND talvix_manpages ${page})
    if(program STREQUAL "talvix5-termsim")
      set(component termsim)
    else()
      set(component ${program})
    endif()
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component} OPTIONAL)
  endforeach()
endif()

if(TALVIX_BUILD_DOCS)
  add_custom_target(talvix_docs ALL DEPENDS ${talvix_pngs} ${talvix_manpages})
else()
  add_custom_target(talvix_docs DEPENDS ${talvix_pngs} ${talvix_manpages})
endif()

# What Debian wants in every package's documentation folder.
string(TIMESTAMP talvix_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(component talvix5 termsim kvusbconfig udev)
  if(component STREQUAL "kvusbconfig" AND NOT TARGET kvusbconfig)
    continue()
  endif()
  string(TOUPPER ${component} upper)
  set(PACKAGE ${TALVIX_PACKAGE_NAME_${upper}})
  set(VERSION ${TALVIX_PACKAGE_VERSION})
  set(MAINTAINER ${TALVIX_PACKAGE_MAINTAINER})
  set(DATE ${talvix_changelog_date})
  configure_file(data/debian/changelog.in ${talvix_doc_build_dir}/${PACKAGE}/changelog.Debian @ONLY)
  execute_process(COMMAND gzip -9nf ${talvix_doc_build_dir}/${PACKAGE}/changelog.Debian)
  install(FILES data/debian/copyright ${talvix_doc_build_dir}/${PACKAGE}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PACKAGE} COMPONENT ${component})
endforeach()
