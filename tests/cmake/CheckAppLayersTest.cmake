# cmake -DSOURCE=<source dir> -DWORK=<scratch dir> "-DREAL_LAYERS=<the app's order>" -P CheckAppLayersTest.cmake
# Runs the app layer check over small trees, one per case, and over the real one.
set(layers "data;shell;home;.")
set(check ${SOURCE}/cmake/CheckAppLayers.cmake)
set(failures "")

# case name; expected: "pass" or a pattern the refusal must contain; then path=text pairs.
function(layer_case name expected)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  foreach(pair ${ARGN})
    string(FIND "${pair}" "=" at)
    string(SUBSTRING "${pair}" 0 ${at} path)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${pair}" ${from} -1 text)
    file(WRITE ${root}/app/${path} "${text}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} "-DLAYERS=${layers}" -P ${check}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "pass")
    if(NOT rc EQUAL 0)
      string(APPEND failures "\n${name}: refused a tree that keeps the order:\n${err}")
    endif()
  elseif(rc EQUAL 0)
    string(APPEND failures "\n${name}: passed, expected a refusal naming '${expected}'")
  else()
    string(REPLACE "\n" " " flat "${err}")
    string(REGEX REPLACE " +" " " flat "${flat}")
    string(FIND "${flat}" "${expected}" found)
    if(found EQUAL -1)
      string(APPEND failures "\n${name}: refused without naming '${expected}':\n${err}")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

layer_case(down_and_level pass
  "home/Home.cpp=#include \"app/home/Home.h\"\n#include \"app/shell/View.h\"\n#include \"app/data/Record.h\""
  "shell/View.h=#include \"app/data/Record.h\""
  "Setup.cpp=#include \"app/home/Home.h\"\n#include \"app/Setup.h\"")
layer_case(comment_is_no_include pass
  "shell/View.cpp=// the home (#include \"app/home/Home.h\") calls back through a signal")
layer_case(wrong_way "app/shell/View.cpp: layer 'shell' includes app/home/Home.h of layer 'home' above it"
  "shell/View.cpp=#include \"app/data/Record.h\"\n  #  include \"app/home/Home.h\"")
layer_case(wrong_way_to_the_top "app/data/Record.h: layer 'data' includes app/Setup.h of layer '.' above it"
  "data/Record.h=#include \"app/Setup.h\"")
layer_case(every_fault_named "app/shell/B.h: layer 'shell' includes app/home/Home.h"
  "shell/A.h=#include \"app/home/Home.h\""
  "shell/B.h=#include \"app/home/Home.h\"")
layer_case(folder_without_a_layer "app/extra/Thing.h: the folder 'extra' has no place in the layers"
  "extra/Thing.h=#include \"app/data/Record.h\"")
layer_case(include_of_a_folder_without_a_layer "app/home/Home.cpp: layer 'home' includes app/extra/Thing.h of layer 'extra'"
  "home/Home.cpp=#include \"app/extra/Thing.h\"")

# Circles of files inside one layer: a class's header and source are one file.
layer_case(own_header_and_one_way_in_a_layer pass
  "shell/A.h=#include \"app/shell/B.h\""
  "shell/A.cpp=#include \"app/shell/A.h\"\n#include \"app/shell/C.h\""
  "shell/B.cpp=#include \"app/shell/B.h\"\n#include \"app/shell/C.h\""
  "shell/C.h=#include \"app/data/Record.h\"")
layer_case(two_files_in_a_circle
  "files that include each other in a circle: app/shell/A.cpp includes app/shell/B.h, app/shell/B.cpp includes app/shell/A.h"
  "shell/A.h=struct A {};"
  "shell/A.cpp=#include \"app/shell/A.h\"\n#include \"app/shell/B.h\""
  "shell/B.h=struct B {};"
  "shell/B.cpp=#include \"app/shell/B.h\"\n#include \"app/shell/A.h\"")
layer_case(a_longer_circle_beside_a_tail
  "app/home/B.cpp includes app/home/C.h, app/home/C.cpp includes app/home/A.h"
  "home/Top.cpp=#include \"app/home/A.h\""
  "home/A.cpp=#include \"app/home/B.h\""
  "home/B.cpp=#include \"app/home/C.h\"\n#include \"app/home/Leaf.h\""
  "home/C.cpp=#include \"app/home/A.h\""
  "home/Leaf.h=struct Leaf {};")
layer_case(every_circle_named "app/data/Q.cpp includes app/data/P.h"
  "shell/A.cpp=#include \"app/shell/B.h\""
  "shell/B.cpp=#include \"app/shell/A.h\""
  "data/P.cpp=#include \"app/data/Q.h\""
  "data/Q.cpp=#include \"app/data/P.h\"")

# The app itself keeps its order.
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SOURCE} "-DLAYERS=${REAL_LAYERS}" -P ${check}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  string(APPEND failures "\nthe app's own tree:\n${err}")
endif()

if(failures)
  message(FATAL_ERROR "The app layer check went wrong:${failures}")
endif()
