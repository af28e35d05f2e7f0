# figurine_wayland_protocols(TARGET XML...): generates the client code of each protocol
# description with wayland-scanner and adds it to TARGET (a library), with its headers on
# TARGET's public include path as <NAME-client-protocol.h>. The generated code is C: the
# project enables C where it builds Wayland code.
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
function(figurine_wayland_protocols target)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  file(MAKE_DIRECTORY ${out_dir})
  foreach(xml ${ARGN})
    get_filename_component(name ${xml} NAME_WE)
    set(header ${out_dir}/${name}-client-protocol.h)
    set(code ${out_dir}/${name}-protocol.c)
    add_custom_command(OUTPUT ${header} ${code}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
      DEPENDS ${xml} COMMENT "Generating the ${name} protocol code")
    target_sources(${target} PRIVATE ${header} ${code})
  endforeach()
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
