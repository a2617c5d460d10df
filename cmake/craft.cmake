# Helpers that keep every folder's CMakeLists short: a library is the sources
# of its folder, a test executable is the *_test.cpp files of its folder.

# craft_library(<target> [DEPS <targets or libraries...>] [SYSTEM_INCLUDES <dirs...>])
# Builds every .cpp below the calling folder into a static library. A folder
# with no sources yet becomes an interface library so dependants can link it.
function(craft_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM_INCLUDES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR}/src)
  if(ARG_SYSTEM_INCLUDES)
    target_include_directories(${target} SYSTEM ${scope} ${ARG_SYSTEM_INCLUDES})
  endif()
  target_link_libraries(${target} ${scope} ${ARG_DEPS})
endfunction()

# craft_folder_executable(<name> <folder> <include root> <made>)
# An executable of the .cpp files directly in <folder> that includes from
# <include root> and src/; sets <made> in the caller to whether there were any
# (none: no target).
function(craft_folder_executable name folder include_root made)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    set(${made} FALSE PARENT_SCOPE)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${include_root} ${PROJECT_SOURCE_DIR}/src)
  set(${made} TRUE PARENT_SCOPE)
endfunction()

# craft_tests(<name> DIR <folder> LIBS <targets...>)
# One executable per test folder; CTest sees each test case as its own test
# and runs it in its own process.
function(craft_tests name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  craft_folder_executable(${name} ${ARG_DIR} ${PROJECT_SOURCE_DIR}/tests made)
  if(NOT made)
    return()
  endif()
  # Libraries below the UI get the core test helpers; the UI and everything
  # above it also get the UI helpers.
  set(below_ui engine_core engine_data engine_render engine_physics engine_anim engine_input)
  if(ARG_LIBS IN_LIST below_ui)
    set(helpers craft_testing)
  else()
    set(helpers craft_testing_ui)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${helpers} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    CRAFT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CRAFT_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# craft_bench(<name> DIR <folder> LIBS <targets...>)
function(craft_bench name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  craft_folder_executable(${name} ${ARG_DIR} ${PROJECT_SOURCE_DIR}/bench made)
  if(NOT made)
    return()
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_property(GLOBAL APPEND PROPERTY CRAFT_BENCHES ${name})
endfunction()
