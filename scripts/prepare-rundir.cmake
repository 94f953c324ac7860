# Puts the game and what it reads at start-up into the run directory. The
# scenario and wave files are made by the tools only when missing, so a
# user's edited scenario files survive a rebuild; the game and its help
# library are built files and always replaced.
file(COPY ${BIN_DIR}/tyrvane ${BIN_DIR}/tyrvane.hlp DESTINATION ${RUN_DIR})
# The tools that make the game's files (the others, such as the skill
# table or the replays' tool, are for people and tests).
foreach(tool tyrvane-scenarios tyrvane-waves)
  execute_process(COMMAND ${BIN_DIR}/${tool} WORKING_DIRECTORY ${RUN_DIR} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${tool} failed in ${RUN_DIR}")
  endif()
endforeach()
