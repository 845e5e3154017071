# On the real history: backtest and search with the plain settings given (--frame 1, --payout 100) write exactly
# what they write without them, as table, JSON and CSV; settings out of range stop with the value named.
# Inputs: CLI (the program), DIR (the folder holding the history's RODA.db), WORK (a scratch dir, emptied first).

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run name)
    execute_process(COMMAND ${EMULATOR} "${CLI}" ${ARGN} OUTPUT_FILE "${WORK}/${name}.out" ERROR_VARIABLE e RESULT_VARIABLE r)
    if(NOT r EQUAL 0)
        message(SEND_ERROR "${name}: exit code ${r}: ${e}")
    endif()
endfunction()

function(expect_same_files a b)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${a}" "${WORK}/${b}" RESULT_VARIABLE r)
    if(NOT r EQUAL 0)
        message(SEND_ERROR "${a} and ${b} differ")
    endif()
endfunction()

set(range --dir "${DIR}" --from 2005-01-01 --to 2026-08-22)
foreach(form table json)
    set(extra)
    if(form STREQUAL "json")
        set(extra --json)
    endif()
    run(plain-${form} backtest ${range} ${extra} --csv "${WORK}/plain-${form}.csv")
    run(given-${form} backtest ${range} ${extra} --frame 1 --payout 100 --csv "${WORK}/given-${form}.csv")
    expect_same_files(plain-${form}.out given-${form}.out)
    expect_same_files(plain-${form}.csv given-${form}.csv)
endforeach()
run(search-plain search --dir "${DIR}" --from 2024-01-01 --to 2026-08-22 --days 7,30 --json)
run(search-given search --dir "${DIR}" --from 2024-01-01 --to 2026-08-22 --days 7,30 --json --payout 100)
expect_same_files(search-plain.out search-given.out)

foreach(bad "--frame;4;--frame: \"4\" is not a whole number from 1 to 3"
            "--payout;0;--payout: \"0\" is not a whole number from 1 to 100"
            "--chosen-on;2024-01-01;--chosen-on and --rules-tried go together: give both or neither")
    list(GET bad 0 option)
    list(GET bad 1 value)
    list(GET bad 2 message)
    execute_process(COMMAND ${EMULATOR} "${CLI}" backtest ${range} ${option} ${value} OUTPUT_VARIABLE o ERROR_VARIABLE e
                    RESULT_VARIABLE r)
    string(STRIP "${e}" e)
    if(NOT r EQUAL 1 OR NOT e STREQUAL message OR NOT o STREQUAL "")
        message(SEND_ERROR "${option} ${value}: exit ${r}, [${e}], output [${o}]")
    endif()
endforeach()
