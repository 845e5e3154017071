# On the real history: backtest and search with the plain settings given (--frame 1, --payout 100) write exactly
# what they write without them, as table, JSON and CSV; settings out of range stop with the value named; a rule from
# the search is headlined on the days outside its chosen part, each row saying its part; frames end on the đề's day;
# rules tried by hand correct p.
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
            "--chosen-on;2024-01-01;--chosen-on needs --rules-tried: how many rules the search chose this one from"
            "--rules-tried;0;--rules-tried: \"0\" is not a whole number of at least 1")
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

function(expect_equal what actual expected)
    if(NOT actual STREQUAL expected)
        message(SEND_ERROR "${what}: [${actual}], expected [${expected}]")
    endif()
endfunction()

function(expect_contains what text part)
    string(FIND "${text}" "${part}" at)
    if(at EQUAL -1)
        message(SEND_ERROR "${what}: [${part}] not in [${text}]")
    endif()
endfunction()

# Loại, Giảm, 8-8-2-6 over 30 days at 1 ăn 80, chosen on 15/11/2023-22/10/2025: the headline is the figure of the
# days after that part, exactly what a run over those days alone gives; the chosen part's figure has its own line.
set(rule --dir "${DIR}" --days 30 --mode loai --order giam --counts 8,8,2,6 --payout 80)
set(chosen --chosen-on 2023-11-15:2025-10-22 --rules-tried 117128)
run(chosen-json backtest ${rule} --from 2023-11-15 --to 2026-08-22 ${chosen} --json --csv "${WORK}/chosen.csv")
run(chosen-table backtest ${rule} --from 2023-11-15 --to 2026-08-22 ${chosen})
run(outside-json backtest ${rule} --from 2025-10-23 --to 2026-08-22 --json)
file(READ "${WORK}/chosen-json.out" chosenJson)
file(READ "${WORK}/outside-json.out" outsideJson)
string(JSON chosenSummary GET "${chosenJson}" summary)
string(JSON outsideSummary GET "${outsideJson}" summary)
expect_equal("headline of a chosen rule" "${chosenSummary}" "${outsideSummary} (ngoài phần chọn: sau 22/10/2025)")
string(JSON chosenPartLine GET "${chosenJson}" chosen chosen_line)
string(JSON chosenDays GET "${chosenJson}" chosen chosen_days)
string(JSON daysAfter GET "${chosenJson}" chosen days_after)
string(JSON rowCount LENGTH "${chosenJson}" rows)
math(EXPR last "${rowCount} - 1")
string(JSON newestPart GET "${chosenJson}" rows 0 Phan)
string(JSON oldestPart GET "${chosenJson}" rows ${last} Phan)
expect_equal("rows" "${chosenDays}+${daysAfter}" "700+300")
expect_equal("parts of the newest and the oldest row" "${newestPart},${oldestPart}" "Ngoài,Chọn")
file(STRINGS "${WORK}/chosen.csv" csvHead LIMIT_COUNT 1)
string(REGEX MATCH ",Phần$" csvPart "${csvHead}")
expect_equal("CSV part column" "${csvPart}" ",Phần")
file(READ "${WORK}/chosen-table.out" chosenTable)
expect_contains("table" "${chosenTable}" "\n${chosenSummary}\n${chosenPartLine}\n")
string(FIND "${chosenPartLine}" "Phần dùng để chọn: Win: " at)
expect_equal("chosen part line" "${at}" "0")

# A frame ends on the day the đề comes, whatever the payout: at 1 ăn 50 the default rule's sets (57 to 65 numbers)
# lose money on a hit, and the frame of 17/08 still ends on its hit of 19/08 (N3), so 20/08 starts a frame and its hit
# counts too.
run(frame-json backtest --dir "${DIR}" --from 2026-08-15 --to 2026-08-22 --payout 50 --frame 3 --json)
file(READ "${WORK}/frame-json.out" frameJson)
string(JSON hits GET "${frameJson}" chance hits)
string(JSON missed GET "${frameJson}" frame missed_frames)
string(JSON day19 GET "${frameJson}" rows 3 Ngay)
string(JSON frame19 GET "${frameJson}" rows 3 Khung)
string(JSON gain19 GET "${frameJson}" rows 3 ThangThua)
string(JSON frame20 GET "${frameJson}" rows 2 Khung)
string(JSON gain20 GET "${frameJson}" rows 2 ThangThua)
string(JSON chanceLine GET "${frameJson}" chance_line)
expect_equal("the frame's hit and the next frame's"
    "${day19},${frame19},${gain19},${frame20},${gain20}" "2026-08-19,N3,-15,N1,-15")
expect_equal("hits counted, no frame missed" "${hits},${missed}" "4,0")
expect_contains("chance line counts hits" "${chanceLine}" "đếm lần trúng: 4, kỳ vọng ")

# 56 rules tried by hand over this range: p and p corrected for the tries.
run(tried-json backtest --dir "${DIR}" --from 2024-01-01 --to 2026-08-22 --rules-tried 56 --json)
run(tried-table backtest --dir "${DIR}" --from 2024-01-01 --to 2026-08-22 --rules-tried 56)
file(READ "${WORK}/tried-json.out" triedJson)
string(JSON adjusted GET "${triedJson}" chance p_adjusted)
string(JSON triedLine GET "${triedJson}" chance_line)
if(adjusted STREQUAL "")
    message(SEND_ERROR "no p_adjusted: ${triedJson}")
endif()
expect_contains("tries in the chance line" "${triedLine}" "; đã thử 56 quy tắc → p sau khi tính số lần thử = ")
file(READ "${WORK}/tried-table.out" triedTable)
expect_contains("tries in the table's chance line" "${triedTable}" "${triedLine}\n")
