# Folder-based targets: every .cpp in a folder belongs to its library, so adding a file needs no
# CMake edit.

function(wp_library name dir)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;EXCLUDE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  endif()
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${ex})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Each folder under tests/ that holds .cpp files becomes one test binary, named after its path
# (tests/engine/core -> test_engine_core). Shared test helpers live in tests/support.
function(wp_add_test_dirs)
  file(GLOB support_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  if(support_srcs)
    add_library(wp_test_support STATIC ${support_srcs})
    target_include_directories(wp_test_support PUBLIC ${CMAKE_SOURCE_DIR})
    find_package(ZLIB REQUIRED)
    target_link_libraries(wp_test_support PUBLIC wp_app wp_automation wp_headless GTest::gtest PRIVATE ZLIB::ZLIB)
    target_compile_definitions(wp_test_support PUBLIC
      WP_SOURCE_DIR="${CMAKE_SOURCE_DIR}" WP_BINARY_DIR="${CMAKE_BINARY_DIR}")
  else()
    add_library(wp_test_support INTERFACE)
  endif()
  file(GLOB_RECURSE test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  set(dirs "")
  foreach(src ${test_srcs})
    get_filename_component(d ${src} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${d})
    if(NOT rel MATCHES "^support")
      list(APPEND dirs ${rel})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(rel ${dirs})
    string(REPLACE "/" "_" tname "test_${rel}")
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${rel}/*.cpp)
    add_executable(${tname} ${srcs})
    target_link_libraries(${tname} PRIVATE wp_test_support wp_app wp_automation wp_headless wp_sdl
      GTest::gtest GTest::gtest_main GTest::gmock)
    if(NOT support_srcs)
      target_compile_definitions(${tname} PRIVATE
        WP_SOURCE_DIR="${CMAKE_SOURCE_DIR}" WP_BINARY_DIR="${CMAKE_BINARY_DIR}")
    endif()
    # End-to-end tests drive the app binary.
    if(rel MATCHES "^e2e")
      add_dependencies(${tname} wobblepop)
    endif()
    # The window soak runs for minutes of real time on an X server of its own: one CTest test
    # through the script that starts the server, labelled "soak" and "window" (ctest -L / -LE).
    # It is started first (cost) and runs beside the others: it checks only that the app
    # answers, so a loaded machine slows it without failing it.
    if(rel STREQUAL "e2e/windowsoak")
      add_test(NAME WindowSoak COMMAND ${CMAKE_SOURCE_DIR}/scripts/soak-window $<TARGET_FILE:${tname}>)
      set_tests_properties(WindowSoak PROPERTIES LABELS "soak;window" TIMEOUT 600 COST 100000)
      continue()
    endif()
    # Installing, packing and the long soak load the machine for seconds: they run alone, so
    # they neither slow nor get slowed by the timing-sensitive end-to-end tests.
    set(serial FALSE)
    set(labels "")
    if(rel MATCHES "^e2e/(install|soak)$")
      set(serial TRUE)
    endif()
    if(rel STREQUAL "e2e/soak")
      set(labels LABELS soak)
    endif()
    gtest_discover_tests(${tname} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial} ${labels})
  endforeach()
endfunction()

function(wp_add_benchmarks)
  file(GLOB bench_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  foreach(src ${bench_srcs})
    get_filename_component(n ${src} NAME_WE)
    add_executable(bench_${n} ${src})
    target_link_libraries(bench_${n} PRIVATE wp_app wp_automation wp_headless
      benchmark::benchmark benchmark::benchmark_main)
    target_compile_definitions(bench_${n} PRIVATE
      WP_SOURCE_DIR="${CMAKE_SOURCE_DIR}" WP_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set_target_properties(bench_${n} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    # Benchmarks that run the app binary need it built; the soak's drives it with the test
    # helpers' seeded monkey.
    if(n MATCHES "Memory")
      add_dependencies(bench_${n} wobblepop)
    endif()
    # The recording bench also measures the sound's sync in a real window, and the tour's frame
    # and video-call benchmarks run the whole app in-process, in a window.
    if(n STREQUAL "RecordBench" OR n MATCHES "TourFrame|VideoCall")
      target_link_libraries(bench_${n} PRIVATE wp_sdl)
    endif()
    if(n MATCHES "Soak|Http")
      if(TARGET wp_test_support)
        target_link_libraries(bench_${n} PRIVATE wp_test_support)
      else()
        set_target_properties(bench_${n} PROPERTIES EXCLUDE_FROM_ALL TRUE)
      endif()
    endif()
  endforeach()
endfunction()
