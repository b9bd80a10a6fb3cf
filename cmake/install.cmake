# The package for find_package(pal). An embedder links pal::runtime, or pal::layer when it brings its own host.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/pal)

foreach(room IN ITEMS host dialling core voip csta rest_core rest layer runtime)
  if(TARGET pal_${room})
    install(TARGETS pal_${room} EXPORT pal INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  endif()
endforeach()
if(TARGET pal-console)
  install(TARGETS pal-console)
endif()

install(DIRECTORY include/ ${PROJECT_BINARY_DIR}/include/ TYPE INCLUDE)
install(EXPORT pal NAMESPACE pal:: FILE pal-config.cmake DESTINATION ${package_folder})
write_basic_package_version_file(pal-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/pal-config-version.cmake DESTINATION ${package_folder})
