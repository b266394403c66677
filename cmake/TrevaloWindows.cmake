# trevalo_add_manifest(<target>): on Windows, gives the executable the program's manifest
# (packaging/windows/trevalo.manifest), which makes UTF-8 its ANSI code page (and asks for Common
# Controls 6 and DPI awareness, which only a window uses). Nothing elsewhere. trevalo.exe takes
# it through its own resource file, with its icon and version.
function(trevalo_add_manifest target)
  if(NOT WIN32)
    return()
  endif()
  set(dir ${PROJECT_SOURCE_DIR}/packaging/windows)
  if(MSVC)
    # The linker merges it into the manifest it makes anyway.
    target_sources(${target} PRIVATE ${dir}/trevalo.manifest)
  else()
    target_sources(${target} PRIVATE ${dir}/manifest.rc)
    set_property(SOURCE ${dir}/manifest.rc APPEND PROPERTY OBJECT_DEPENDS ${dir}/trevalo.manifest)
  endif()
endfunction()
