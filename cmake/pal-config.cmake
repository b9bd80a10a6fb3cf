# find_package(pal) needs nothing else. find_package(pal COMPONENTS network) adds pal::network and what that links.

include(${CMAKE_CURRENT_LIST_DIR}/pal-layer.cmake)

if("network" IN_LIST pal_FIND_COMPONENTS)
  include(CMakeFindDependencyMacro)
  find_dependency(CURL)
  find_dependency(OpenSSL)
  find_dependency(PkgConfig)
  pkg_check_modules(cares REQUIRED IMPORTED_TARGET libcares)
  include(${CMAKE_CURRENT_LIST_DIR}/pal-network.cmake)
endif()
