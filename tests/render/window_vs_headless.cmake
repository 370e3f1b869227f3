# Screenshots of the same scene from the game headless and in a window under Xvfb, compared
# within a tolerance by the ScreenshotMatch test. Run by ctest (render.window_matches_headless).
# In: GAME (the game), XVFB (xvfb-run), TESTS (test_render), OUT (a scratch folder).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
# Both runs start from an empty data folder whose advert network never fills: a windowed run
# would otherwise open with its app-open advert over the scene.
foreach(case gameplay splash)
  foreach(run headless window)
    file(WRITE ${OUT}/${case}-${run}-data/services.json "{\"ads\": {\"fillRate\": 0}}\n")
  endforeach()
endforeach()
# Gameplay (moving), and the splash (a still screen: a window then builds frames without
# drawing them, and its screenshot must still be the picture on the screen).
foreach(case gameplay splash)
  if(case STREQUAL "gameplay")
    set(scene --scene Gameplay --frames 40 --seed 1)
  else()
    set(scene --frames 90 --seed 1)
  endif()
  execute_process(COMMAND ${GAME} --headless --data-dir ${OUT}/${case}-headless-data ${scene} --screenshot ${OUT}/${case}-headless.png
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  message("${out}")
  if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT}/${case}-headless.png)
    message(FATAL_ERROR "the headless run failed (${case}: ${rc})")
  endif()
  # xvfb-run -a takes the first free display from its start number: a random start keeps two
  # runs at once (two build trees, another checkout) from racing for the same one.
  string(RANDOM LENGTH 3 ALPHABET 123456789 display)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER
                    ${XVFB} -a -n ${display} -s "-screen 0 1920x1080x24" ${GAME} --mute --data-dir ${OUT}/${case}-window-data ${scene}
                    --screenshot ${OUT}/${case}-window.png
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  message("${out}")
  if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT}/${case}-window.png)
    message(FATAL_ERROR "the windowed run under Xvfb failed (${case}: ${rc})")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TD_MATCH_HEADLESS=${OUT}/${case}-headless.png TD_MATCH_WINDOW=${OUT}/${case}-window.png
                    ${TESTS} --gtest_filter=ScreenshotMatch.*
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  message("${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the window and headless screenshots differ (${case})")
  endif()
endforeach()
