# The libraries of the programs and their link rule.

# A library's link rule: its objects are linked once more as a shared library that must resolve
# every symbol from the libraries named here, the layers below it; a call into a layer above (or
# into one not named) fails this link. The check library is never run, so it carries no debug
# information, which keeps its link short.
function(tavrolan_link_check name)
  add_library(${name}_layer_check SHARED $<TARGET_OBJECTS:${name}>)
  target_link_libraries(${name}_layer_check PRIVATE ${ARGN})
  target_link_options(${name}_layer_check PRIVATE -Wl,--no-undefined -Wl,--strip-debug)
endfunction()

# Adds a static library of every .cpp in the current folder, linking the given libraries, and its
# link rule (the test helpers under tests/ have none: they are no layer).
function(tavrolan_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN})
    set(tests_folder ${CMAKE_SOURCE_DIR}/tests)
    cmake_path(IS_PREFIX tests_folder ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE test_helper)
    if(NOT test_helper)
      tavrolan_link_check(${name} ${ARGN})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()
