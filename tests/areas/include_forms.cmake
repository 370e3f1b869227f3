# The include check sees every spelling of an include that reaches another area: quoted,
# angle brackets, and relative paths climbing out of the folder. A small tree is written
# under OUT and checked as the area 'shared'; the run must fail naming exactly the lines
# that reach 'core', and pass once those lines are gone.
#
#   cmake -DCHECKER=<check_includes.cmake> -DOUT=<folder> -P include_forms.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/game/shared" "${OUT}/game/core")
set(allowed_lines
  "#include \"game/progress/Ok.h\""
  "#include <game/progress/Ok.h>"
  "#include \"../progress/Ok.h\""
  "#include \"Local.h\""
  "#include <vector>")
set(bad_lines
  "#include <game/core/Angle.h>"
  "#include \"../core/Relative.h\""
  "#include \"../../game/core/Climb.h\""
  "#include <game/shared/../core/Dotted.h>"
  "  #  include \"game/core/Spaced.h\"")
list(JOIN allowed_lines "\n" good)
list(JOIN bad_lines "\n" bad)
file(WRITE "${OUT}/game/shared/Good.cpp" "${good}\n")
file(WRITE "${OUT}/game/shared/Bad.cpp" "${good}\n${bad}\n")

function(run_check file result output)
  file(WRITE "${OUT}/files" "${file}\n")
  file(REMOVE "${OUT}/stamp")
  execute_process(COMMAND ${CMAKE_COMMAND} -DAREA=shared -DALLOWED=shared,progress -DFILES=${OUT}/files
                          -DSTAMP=${OUT}/stamp -DROOT=${OUT} -P ${CHECKER}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check("${OUT}/game/shared/Good.cpp" rc out)
if(NOT rc EQUAL 0 OR NOT EXISTS "${OUT}/stamp")
  message(FATAL_ERROR "allowed includes were refused:\n${out}")
endif()

run_check("${OUT}/game/shared/Bad.cpp" rc out)
if(rc EQUAL 0 OR EXISTS "${OUT}/stamp")
  message(FATAL_ERROR "includes reaching 'core' passed:\n${out}")
endif()
set(line 6)
foreach(name Angle Relative Climb Dotted Spaced)
  if(NOT out MATCHES "Bad.cpp:${line}: error: area 'shared' may not include \"game/core/${name}.h\" \\(area 'core'\\)")
    message(FATAL_ERROR "line ${line} (${name}) not reported:\n${out}")
  endif()
  math(EXPR line "${line} + 1")
endforeach()
if(NOT out MATCHES "5 include\\(s\\) against the area graph")
  message(FATAL_ERROR "wrong count of faults:\n${out}")
endif()
