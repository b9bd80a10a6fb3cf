# The package for find_package(pal). An embedder links pal::runtime, or pal::layer when it brings its own host.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/pal)

foreach(room IN ITEMS host dialling core voip csta rest_core rest layer runtime)
  if(TARGET pal_${room})
    install(TARGETS pal_${room} EXPORT pal-layer INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  endif()
endforeach()
install(EXPORT pal-layer NAMESPACE pal:: DESTINATION ${package_folder})

if(TARGET pal_network)
  install(TARGETS pal_network EXPORT pal-network)
  install(EXPORT pal-network NAMESPACE pal:: DESTINATION ${package_folder})
endif()
if(TARGET pal-console)
  install(TARGETS pal-console)
endif()

install(DIRECTORY include/ ${PROJECT_BINARY_DIR}/include/ TYPE INCLUDE)
write_basic_package_version_file(pal-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/pal-config.cmake ${PROJECT_BINARY_DIR}/pal-config-version.cmake DESTINATION ${package_folder})
