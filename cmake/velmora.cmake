# Helpers every program's CMakeLists uses: one place for tests, benchmarks, fuzz targets and
# the install-shaped output folders.

if(VELMORA_SANITIZAR)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

set(VELMORA_AISLADO "${CMAKE_CURRENT_LIST_DIR}/aislado.sh")

# velmora_programa(target carpeta): the executable goes to velmora/<carpeta>/ in the build tree.
function(velmora_programa target carpeta)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VELMORA_DIR}/${carpeta}")
endfunction()

# velmora_prueba(target SOURCES ... LIBS ... [MAIN gtest|core|gui])
# Each test case runs in its own process with a fresh home and temporary folders (aislado.sh);
# MAIN core gives the test a QCoreApplication, gui a QApplication on the offscreen platform.
function(velmora_prueba target)
  if(NOT VELMORA_PRUEBAS)
    return()
  endif()
  cmake_parse_arguments(P "" "MAIN;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT P_MAIN)
    set(P_MAIN gtest)
  endif()
  if(NOT P_TIMEOUT)
    set(P_TIMEOUT 120)
  endif()
  add_executable(${target} ${P_SOURCES})
  target_link_libraries(${target} PRIVATE ${P_LIBS} GTest::gtest GTest::gmock)
  if(P_MAIN STREQUAL "gtest")
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  elseif(P_MAIN STREQUAL "core")
    target_link_libraries(${target} PRIVATE velmora_prueba_core)
  elseif(P_MAIN STREQUAL "gui")
    target_link_libraries(${target} PRIVATE velmora_prueba_gui)
  else()
    message(FATAL_ERROR "velmora_prueba: MAIN must be gtest, core or gui")
  endif()
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests/datos")
    target_compile_definitions(${target} PRIVATE VELMORA_DATOS="${CMAKE_CURRENT_SOURCE_DIR}/tests/datos")
  endif()
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/pruebas"
    CROSSCOMPILING_EMULATOR "${VELMORA_AISLADO}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT ${P_TIMEOUT})
endfunction()

# velmora_bench(target SOURCES ... LIBS ...): Google Benchmark program, built by default, never a test.
function(velmora_bench target)
  if(NOT VELMORA_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()

# velmora_fuzz(target SOURCES ... LIBS ...): libFuzzer target, only in the VELMORA_FUZZ build.
# A seed corpus may sit in the source folder as corpus/<target>/.
function(velmora_fuzz target)
  if(NOT VELMORA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${target}")
    file(APPEND "${CMAKE_BINARY_DIR}/fuzz/corpus.txt" "${target} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${target}\n")
  endif()
endfunction()
