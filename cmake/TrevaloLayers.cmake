# Each library of src/ shows its users only its own public headers, so that an include across
# the layers that the library does not link fails the build instead of passing by habit.
#
# trevalo_library_headers(<target> PUBLIC <folder>... [PRIVATE <folder>...])
#   Folders are relative to src/ ("serial", "serial/posix"). The headers of the PUBLIC folders
#   are the target's interface; the PRIVATE folders' headers only its own sources see. Headers
#   are linked into the build tree under their usual names ("serial/Link.h"), so includes read
#   the same everywhere; src/ itself is on no include path.
#
# trevalo_internal_headers(<name> OF <target>): an interface target that gives a library's
# private headers to its own tests.
function(trevalo_library_headers target)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/headers/${target})
  file(REMOVE_RECURSE ${root})
  foreach(kind PUBLIC PRIVATE)
    foreach(folder ${ARG_${kind}})
      file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
      string(TOLOWER ${kind} where)
      file(MAKE_DIRECTORY ${root}/${where}/${folder})
      foreach(header ${headers})
        get_filename_component(name ${header} NAME)
        file(CREATE_LINK ${header} ${root}/${where}/${folder}/${name} COPY_ON_ERROR SYMBOLIC)
      endforeach()
    endforeach()
  endforeach()
  file(MAKE_DIRECTORY ${root}/public ${root}/private)
  target_include_directories(${target} PUBLIC ${root}/public PRIVATE ${root}/private)
  set_property(TARGET ${target} PROPERTY TREVALO_PRIVATE_HEADERS ${root}/private)
endfunction()

function(trevalo_internal_headers name)
  cmake_parse_arguments(ARG "" "OF" "" ${ARGN})
  get_property(private TARGET ${ARG_OF} PROPERTY TREVALO_PRIVATE_HEADERS)
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${private})
  target_link_libraries(${name} INTERFACE ${ARG_OF})
endfunction()
