# pal_add_room(<name> FOLDER <folder of src/> [USES <room>...] [HIDES <room>...])
#
# Makes the static library pal::<name> from the sources of one folder. A room can include its own headers and those of
# the rooms that it names, and no others: its include directory holds nothing but a link to its own folder. Rooms that
# it USES are passed on to its users; rooms that it HIDES are not.
function(pal_add_room name)
  cmake_parse_arguments(PARSE_ARGV 1 room "" FOLDER "USES;HIDES")
  set(folder ${PROJECT_SOURCE_DIR}/src/${room_FOLDER})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")

  set(door ${PROJECT_BINARY_DIR}/rooms/${name})
  cmake_path(GET room_FOLDER PARENT_PATH parent)
  file(MAKE_DIRECTORY ${door}/${parent})
  file(CREATE_LINK ${folder} ${door}/${room_FOLDER} SYMBOLIC)

  list(TRANSFORM room_USES PREPEND pal::)
  list(TRANSFORM room_HIDES PREPEND pal::)
  add_library(pal_${name} STATIC ${sources})
  add_library(pal::${name} ALIAS pal_${name})
  set_target_properties(pal_${name} PROPERTIES EXPORT_NAME ${name})
  target_include_directories(pal_${name} PUBLIC $<BUILD_INTERFACE:${door}>)
  target_link_libraries(pal_${name} PUBLIC ${room_USES} PRIVATE ${room_HIDES})
endfunction()
