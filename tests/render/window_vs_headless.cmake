# Screenshots of the same scene from the game headless and in a window under Xvfb, compared
# within a tolerance by the ScreenshotMatch test. Run by ctest (render.window_matches_headless).
# In: GAME (the game), XVFB (xvfb-run), TESTS (test_render), OUT (a scratch folder).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
# Both runs start from an empty data folder whose advert network never fills: a windowed run
# would otherwise open with its app-open advert over the scene.
foreach(run headless window)
  file(WRITE ${OUT}/${run}-data/services.json "{\"ads\": {\"fillRate\": 0}}\n")
endforeach()
set(scene --scene Gameplay --frames 40 --seed 1)
execute_process(COMMAND ${GAME} --headless --data-dir ${OUT}/headless-data ${scene} --screenshot ${OUT}/headless.png
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT}/headless.png)
  message(FATAL_ERROR "the headless run failed (${rc})")
endif()
# xvfb-run -a takes the first free display from its start number: a random start keeps two
# runs at once (two build trees, another checkout) from racing for the same one.
string(RANDOM LENGTH 3 ALPHABET 123456789 display)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER
                  ${XVFB} -a -n ${display} -s "-screen 0 1920x1080x24" ${GAME} --mute --data-dir ${OUT}/window-data ${scene}
                  --screenshot ${OUT}/window.png
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT}/window.png)
  message(FATAL_ERROR "the windowed run under Xvfb failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TD_MATCH_HEADLESS=${OUT}/headless.png TD_MATCH_WINDOW=${OUT}/window.png
                  ${TESTS} --gtest_filter=ScreenshotMatch.*
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the window and headless screenshots differ")
endif()
