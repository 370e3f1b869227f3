# Runs a scenario on a fresh data folder that first holds the values of NAME.prefs (one
# "KEY KIND VALUE" a line), set through the game's own prefs command: a player who has
# already earned what the scenario needs.
# In: GAME, SCRIPT, PREFS, DATA, SHOTS.
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
file(STRINGS ${PREFS} lines)
foreach(line ${lines})
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  separate_arguments(words UNIX_COMMAND "${line}")
  execute_process(COMMAND ${GAME} prefs --data-dir ${DATA} set ${words} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not set ${line}")
  endif()
endforeach()
execute_process(COMMAND ${GAME} --headless --data-dir ${DATA} --script ${SCRIPT} --screenshot-dir ${SHOTS}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scenario failed (${rc})")
endif()
