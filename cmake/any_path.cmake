# What lets the project's folder, and the build folder in it, lie under any
# path: blanks, quotes, an apostrophe or $ in it.

# CMake 3.25 writes the build folder's path unquoted into the little projects
# that it compiles to learn about the compiler (try_compile), so under a path
# that holds a double quote each of them fails. What the build needs of them
# is asked of the compiler directly.

# The compiler's probe still compiles, but its link line is not read: no
# library architecture, and none of the packages under /usr/lib/ARCH/cmake.
if(NOT CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-multiarch OUTPUT_VARIABLE CMAKE_LIBRARY_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

# FindThreads (for GoogleTest and Google Benchmark) first tries whether the C
# library holds the threads, and skips the check whose result is cached: the
# same program is built here, outside CMake's projects.
if(PROJECT_BINARY_DIR MATCHES "\"" AND NOT DEFINED CACHE{CMAKE_HAVE_LIBC_PTHREAD})
  set(check "${PROJECT_BINARY_DIR}/CMakeFiles/libc_pthread")
  file(WRITE "${check}.c"
       "#include <pthread.h>\n"
       "static void *run(void *arg) { return arg; }\n"
       "int main(void) { pthread_t t; pthread_create(&t, 0, run, 0); return pthread_join(t, 0); }\n")
  execute_process(COMMAND ${CMAKE_C_COMPILER} "${check}.c" -o "${check}" RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    set(CMAKE_HAVE_LIBC_PTHREAD 1 CACHE INTERNAL "Test CMAKE_HAVE_LIBC_PTHREAD")
  endif()
endif()

# Ninja's depfile reader ends a name at a quote, an apostrophe and other
# characters that a path may hold: a launcher names the build's own files in
# each depfile relative to the build folder, so that no such character is left
# when the build folder lies in the source folder.
set(plain_path "^[-A-Za-z0-9_./+,:~@%=]*$")
if(CMAKE_GENERATOR MATCHES "Ninja" AND NOT (PROJECT_SOURCE_DIR MATCHES "${plain_path}"
                                            AND PROJECT_BINARY_DIR MATCHES "${plain_path}"))
  foreach(language IN ITEMS C CXX)
    if(NOT CMAKE_${language}_COMPILER_LAUNCHER)
      set(CMAKE_${language}_COMPILER_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/relative_depfile.sh" "${PROJECT_SOURCE_DIR}"
                                              "${PROJECT_BINARY_DIR}")
    endif()
  endforeach()
endif()

# Gives TARGET the definitions NAME VALUE ..., each value a C string literal
# with its quotes and backslashes escaped, so that a path may hold any.
function(asignarprev_string_definitions target)
  list(LENGTH ARGN count)
  math(EXPR last "${count} - 1")
  foreach(index RANGE 0 ${last} 2)
    math(EXPR next "${index} + 1")
    list(GET ARGN ${index} name)
    list(GET ARGN ${next} value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    target_compile_definitions(${target} PRIVATE "${name}=\"${value}\"")
  endforeach()
endfunction()

# CMake writes the files that a folder's tests include (the tests that
# GoogleTest discovers) into CTestTestfile.cmake unescaped, and GoogleTest
# writes the file that it includes so too: the build folder's path is escaped
# in both, so that ctest reads them under a path that holds a double quote.
function(asignarprev_escape_test_includes)
  string(REGEX REPLACE "([\\\"$])" "\\\\\\1" escaped "${PROJECT_BINARY_DIR}")
  get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  set(escaped_includes "")
  foreach(include IN LISTS includes)
    file(READ "${include}" text)
    string(REPLACE "${PROJECT_BINARY_DIR}" "${escaped}" text "${text}")
    file(WRITE "${include}" "${text}")
    string(REPLACE "${PROJECT_BINARY_DIR}" "${escaped}" include "${include}")
    list(APPEND escaped_includes "${include}")
  endforeach()
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES "${escaped_includes}")
endfunction()
