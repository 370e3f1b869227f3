# Refuses includes against the declared direction of the build areas.
#
#   cmake -DAREA=<name> -DALLOWED=<area,area,...> -DFILES=<list file> -DSTAMP=<file>
#         -DROOT=<source folder> -P check_includes.cmake
#
# Every include line of the listed files that reaches engine/, game/ or app/ must name a
# header of an area in ALLOWED (the area itself and what it builds on): the quoted form
# `"game/..."`, the angle form `<game/...>`, and a relative path (`"../core/X.h"`),
# which is resolved against the including file's folder first. Any other is reported
# with its file, line and the area it reaches, and the check fails, so the area's
# objects are not built. STAMP is written when all is well.
cmake_minimum_required(VERSION 3.25)

# The folder an include path lives in -> its area ("" when the path is in none).
function(area_of path out)
  set(area "")
  if(path MATCHES "^engine/(assets|base)/")
    set(area base)
  elseif(path MATCHES "^engine/(platform|physics|audio|render|ui)/")
    set(area ${CMAKE_MATCH_1})
  elseif(path MATCHES "^game/([A-Za-z0-9_]+)/")
    set(area ${CMAKE_MATCH_1})
  elseif(path MATCHES "^app/")
    set(area app)
  endif()
  set(${out} "${area}" PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" ALLOWED "${ALLOWED}")
file(STRINGS "${FILES}" sources)
set(faults 0)
foreach(src ${sources})
  # One list element per line; the characters CMake lists treat specially are
  # masked first so that line numbers stay true.
  file(READ "${src}" text)
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(target "${CMAKE_MATCH_1}")
      set(quoted TRUE)
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
      set(target "${CMAKE_MATCH_1}")
      set(quoted FALSE)
    else()
      continue()
    endif()
    # A quoted path that names no top folder of the tree is looked up next to the
    # including file first, as the compiler does: resolve it and check where it lands.
    if(NOT target MATCHES "^(engine|game|app)/" AND quoted)
      get_filename_component(dir "${src}" DIRECTORY)
      cmake_path(ABSOLUTE_PATH target BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE resolved)
      cmake_path(IS_PREFIX ROOT "${resolved}" NORMALIZE inside)
      if(NOT inside)
        continue()
      endif()
      cmake_path(RELATIVE_PATH resolved BASE_DIRECTORY "${ROOT}" OUTPUT_VARIABLE target)
    elseif(target MATCHES "(^|/)\\.\\.(/|$)")
      cmake_path(NORMAL_PATH target)
    endif()
    if(NOT target MATCHES "^(engine|game|app)/")
      continue()
    endif()
    area_of("${target}" reached)
    if(reached STREQUAL "")
      message("${src}:${n}: error: \"${target}\" is in no build area")
      math(EXPR faults "${faults} + 1")
    elseif(NOT reached IN_LIST ALLOWED)
      message("${src}:${n}: error: area '${AREA}' may not include \"${target}\" "
              "(area '${reached}'); '${AREA}' builds on: ${ALLOWED}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the area graph in '${AREA}' (see docs/architecture.md)")
endif()
file(TOUCH "${STAMP}")
