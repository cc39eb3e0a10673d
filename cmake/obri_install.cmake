# Installation under the prefix: each library of an obri_install line with its headers (under
# include/obri/, with the paths they have in this tree), the obri program, the CMake package OBRI
# (one imported target OBRI::<library> each) and one pkg-config file obri-<library>.pc each.
# Every installed file finds the others relative to itself, so the installed tree can be moved.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(OBRI_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/obri)
set(OBRI_INSTALL_PACKAGEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/OBRI)
set(OBRI_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# obri_install(name [HEADERS_NEED lib...]): the library made by obri_library(name dir ...) and every
# header below dir. HEADERS_NEED: libraries that the library does not link but that its headers
# reach (a sentinel in a default argument), so that an application using it alone links them.
function(obri_install name)
  cmake_parse_arguments(ARG "" "" "HEADERS_NEED" ${ARGN})
  get_target_property(dir ${name} OBRI_FOLDER)
  get_target_property(links ${name} OBRI_LINKS)
  get_target_property(system ${name} OBRI_SYSTEM)
  # The libraries it links lie beside it.
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
  # An application links it first and may call nothing of it (registrations at load only).
  target_link_options(${name} INTERFACE LINKER:--no-as-needed)
  target_compile_features(${name} INTERFACE cxx_std_20)
  install(TARGETS ${name} EXPORT OBRITargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${OBRI_INSTALL_INCLUDEDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${OBRI_INSTALL_INCLUDEDIR}/${dir}
    FILES_MATCHING PATTERN "*.h")

  file(RELATIVE_PATH prefix_from_pc /p/${OBRI_INSTALL_PKGCONFIGDIR} /p)
  string(REGEX REPLACE "/$" "" prefix_from_pc ${prefix_from_pc})
  set(requires)
  foreach(l ${links} ${ARG_HEADERS_NEED})
    list(APPEND requires obri-${l})
  endforeach()
  foreach(l ${ARG_HEADERS_NEED})
    set_property(GLOBAL APPEND PROPERTY OBRI_HEADERS_NEED "${name}:${l}")
  endforeach()
  list(JOIN requires " " requires)
  set(private)
  foreach(l ${system})
    list(APPEND private -l${l})
  endforeach()
  list(JOIN private " " private)
  # The linker option and the library are one word: pkg-config keeps only the last of equal
  # words, which would leave the option behind every library but the lowest.
  set(pc ${CMAKE_BINARY_DIR}/pkgconfig/obri-${name}.pc)
  file(WRITE ${pc}
    "prefix=\${pcfiledir}/${prefix_from_pc}\n"
    "libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\n"
    "includedir=\${prefix}/${OBRI_INSTALL_INCLUDEDIR}\n"
    "\n"
    "Name: obri-${name}\n"
    "Description: The ${name} library of the OBRI solid modelling kernel\n"
    "Version: ${PROJECT_VERSION}\n"
    "Requires: ${requires}\n"
    "Cflags: -I\${includedir}\n"
    "Libs: -L\${libdir} -Wl,--no-as-needed,-l${name}\n"
    "Libs.private: ${private}\n")
  install(FILES ${pc} DESTINATION ${OBRI_INSTALL_PKGCONFIGDIR})
  set_property(GLOBAL APPEND PROPERTY OBRI_INSTALLED ${name})
endfunction()

# obri_install_package(program...): the programs, and the package of every library installed
# before it.
function(obri_install_package)
  file(RELATIVE_PATH lib_from_bin /p/${CMAKE_INSTALL_BINDIR} /p/${CMAKE_INSTALL_LIBDIR})
  foreach(program ${ARGN})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${lib_from_bin}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
  get_property(OBRI_INSTALLED GLOBAL PROPERTY OBRI_INSTALLED)
  get_property(libraries GLOBAL PROPERTY OBRI_LIBRARIES)
  get_property(OBRI_HEADERS_NEED GLOBAL PROPERTY OBRI_HEADERS_NEED)
  foreach(l ${libraries})
    if(NOT l IN_LIST OBRI_INSTALLED)
      message(FATAL_ERROR "library ${l} is not installed: add obri_install(${l}) to the top CMakeLists.txt")
    endif()
  endforeach()
  install(EXPORT OBRITargets NAMESPACE OBRI:: DESTINATION ${OBRI_INSTALL_PACKAGEDIR})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OBRIConfig.cmake.in
    ${CMAKE_BINARY_DIR}/package/OBRIConfig.cmake INSTALL_DESTINATION ${OBRI_INSTALL_PACKAGEDIR})
  # Version of `obri version`; an application asking for 3 takes any 3.x.
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/OBRIConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/package/OBRIConfig.cmake ${CMAKE_BINARY_DIR}/package/OBRIConfigVersion.cmake
    DESTINATION ${OBRI_INSTALL_PACKAGEDIR})
endfunction()
