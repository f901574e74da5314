# Runs one play script on a fresh data folder, so no script sees another's save; CRUISE, when given,
# is the autopilot's cruising speed (--cruise).
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
set(options)
if(DEFINED CRUISE)
  set(options --cruise ${CRUISE})
endif()
execute_process(COMMAND ${BUSGAME} --headless --script ${SCRIPT} --data-dir ${DATA} --assets ${ASSETS}
                        --log ${DATA}/game.log ${options}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "play script ${SCRIPT} failed with status ${rc}")
endif()
