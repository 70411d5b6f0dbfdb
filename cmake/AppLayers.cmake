# The app's folders as layers, lowest first. A folder builds into a library of its own that links
# the layer just below it, and may include its own headers and those of the layers below, never
# one above: the modes reach what sits above them through signals, callbacks and the small
# interfaces of app/shell (docs/overview.md). "." is app/ itself, the assembly of the whole app.
# A new folder gets its place here; the check below refuses a folder that has none.
set(WP_APP_LAYERS tour data shell ads services video call chat feed soundboard ar record home .)

# Every library gets the engine and the framework; each folder builds a wp_app_<folder> library
# that links the one below it, and app/ itself builds wp_app, the top.
function(wp_app_layers)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  set(below "")
  foreach(layer ${WP_APP_LAYERS})
    if(layer STREQUAL ".")
      set(name wp_app)
      set(dir app)
    else()
      set(name wp_app_${layer})
      set(dir app/${layer})
    endif()
    wp_library(${name} ${dir} EXCLUDE ${ARG_EXCLUDE} DEPS ${below} ${ARG_DEPS})
    add_dependencies(${name} wp_app_layers)
    set(below ${name})
  endforeach()
endfunction()

# The include check runs in every build, before any app library compiles: an include against
# the order fails the build, naming the file, the include and both layers; so do files of one
# layer that include each other in a circle, named with the includes that close it.
file(GLOB_RECURSE wp_app_layer_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/app/*.cpp)
set(wp_app_layers_stamp ${CMAKE_BINARY_DIR}/app-layers.checked)
add_custom_command(OUTPUT ${wp_app_layers_stamp}
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} "-DLAYERS=${WP_APP_LAYERS}"
    -P ${CMAKE_SOURCE_DIR}/cmake/CheckAppLayers.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${wp_app_layers_stamp}
  DEPENDS ${wp_app_layer_sources} ${CMAKE_SOURCE_DIR}/cmake/CheckAppLayers.cmake
    ${CMAKE_SOURCE_DIR}/cmake/AppLayers.cmake
  COMMENT "Checking that app/ includes run down the layers"
  VERBATIM)
add_custom_target(wp_app_layers DEPENDS ${wp_app_layers_stamp})
