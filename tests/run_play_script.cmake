# Runs one play script on a fresh data folder, so no script sees another's save.
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
execute_process(COMMAND ${BUSGAME} --headless --script ${SCRIPT} --data-dir ${DATA} --assets ${ASSETS}
                        --log ${DATA}/game.log
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "play script ${SCRIPT} failed with status ${rc}")
endif()
