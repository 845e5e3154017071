# Runs morvanel-cli stats, sets, backtest, search, gan, result and dan against a RODA.db made in a scratch dir from the
# fixture, and checks their JSON, their stop messages and exit codes, and the CSV's byte-order mark.
# Inputs: CLI (the program), FIXTURES (tests/fixtures), WORK (a scratch dir, emptied first), EMULATOR (what runs a
# program built for another system, e.g. wine; empty otherwise).

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/db" "${WORK}/empty")

set(failures 0)
function(fail message)
    message(SEND_ERROR "${message}")
endfunction()

# Runs the CLI with the arguments; sets out, err and rc in the caller.
function(cli)
    execute_process(COMMAND ${EMULATOR} "${CLI}" ${ARGN} OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE r)
    # Windows' standard output ends lines with CR LF.
    string(REPLACE "\r\n" "\n" o "${o}")
    string(REPLACE "\r\n" "\n" e "${e}")
    string(STRIP "${o}" o)
    string(STRIP "${e}" e)
    set(out "${o}" PARENT_SCOPE)
    set(err "${e}" PARENT_SCOPE)
    set(rc "${r}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
    if(NOT "${actual}" STREQUAL "${expected}")
        fail("${what}: got [${actual}], expected [${expected}]")
    endif()
endfunction()

# A stop: exit code 1 and exactly the message on standard error.
function(expect_stop message)
    cli(${ARGN})
    expect_equal("exit code of ${ARGN}" "${rc}" "1")
    expect_equal("message of ${ARGN}" "${err}" "${message}")
endfunction()

cli(import --dir "${WORK}/db" "${FIXTURES}/stats-worked-example.csv")
expect_equal("import exit code" "${rc}" "0")
cli(init --dir "${WORK}/empty")
expect_equal("init exit code" "${rc}" "0")

# The worked example, filtered to position 7: the ratio tables are recomputed over its two matches.
cli(stats --dir "${WORK}/db" --date 2024-03-06 --days 4 --positions 7 --json)
expect_equal("stats exit code" "${rc}" "0")
string(JSON index GET "${out}" base index)
string(JSON ngay GET "${out}" base Ngay)
string(JSON label GET "${out}" lblKQ)
string(JSON rows LENGTH "${out}" ViTri)
string(JSON firstRa GET "${out}" ViTri 0 Ra)
string(JSON firstStt GET "${out}" ViTri 0 STT)
string(JSON summary GET "${out}" summary)
string(JSON head8 GET "${out}" Dau 8 GiaTri)
string(JSON head9 GET "${out}" Dau 9 GiaTri)
string(JSON touchCount LENGTH "${out}" Cham)
expect_equal("base index" "${index}" "4")
expect_equal("base Ngay" "${ngay}" "2024-03-05")
expect_equal("lblKQ" "${label}" "Kết Quả: 61")
expect_equal("visible rows" "${rows}" "40")
expect_equal("first visible Ra" "${firstRa}" "Đầu 0")
expect_equal("first visible STT" "${firstStt}" "241")
expect_equal("summary" "${summary}" "Hoàn thành! 1 vị trí, tổng 2 lần về")
expect_equal("head table order" "${head8},${head9}" "5,9")
string(FIND "${out}" "{\"GiaTri\":9,\"TyLe\":50}],\"Duoi\"" at)
if(at EQUAL -1)
    fail("head 9 ratio 50 not last in Dau: ${out}")
endif()
expect_equal("touch table rows" "${touchCount}" "10")
# The two matches beside what chance makes of the best of ten digits' ratios over them.
string(JSON sample GET "${out}" sample)
string(JSON touchChance GET "${out}" digit_chance Cham)
string(JSON candidates GET "${out}" chance_top Dau candidates)
string(JSON low GET "${out}" chance_top Dau low)
string(JSON high GET "${out}" chance_top Dau high)
string(JSON draws GET "${out}" chance_top Cham draws)
string(JSON seed GET "${out}" chance_top Cham seed)
expect_equal("sample" "${sample}" "2")
expect_equal("touch digit chance" "${touchChance}" "0.19")
expect_equal("ranked digits" "${candidates}" "10")
# Two matches: the best of ten digits has at least one of them (50 %), and at most both.
expect_equal("head best range" "${low}..${high}" "50..100")
expect_equal("simulated" "${draws}/${seed}" "1000/20050101")

# A look-back text that is not an integer counts as 30.
# A command line has nobody to tell that a typed value was replaced: a look-back that is not a number, a count of
# days below 1, a range that runs backwards, a missing option and a day without a draw are each refused by name
# with exit code 1.
expect_stop("--days: \"3O\" is not a whole number" stats --dir "${WORK}/db" --date 2024-03-06 --days 3O)
foreach(days 3O 0 -5)
    expect_stop("--days: \"${days}\" is not a whole number from 1 to 1000000"
        backtest --dir "${WORK}/db" --from 2024-03-01 --to 2024-03-06 --days ${days})
endforeach()
expect_stop("--from 2024-03-06 is after --to 2024-03-01: the range runs backwards"
    backtest --dir "${WORK}/db" --from 2024-03-06 --to 2024-03-01)
# A count that is not one is refused by name, never read as 0 picks of its kind; blanks around a count are fine.
foreach(counts "1,b,1,1" "1,-1,1,1" "1,1.5,1,1")
    string(REPLACE "," ";" pieces "${counts}")
    list(GET pieces 1 bad)
    expect_stop("--counts: \"${bad}\" in \"${counts}\" is not a whole number of at least 0"
        backtest --dir "${WORK}/db" --from 2024-03-01 --to 2024-03-06 --counts ${counts})
endforeach()
cli(backtest --dir "${WORK}/db" --from 2024-03-01 --to 2024-03-06 --counts "0, 0, 0, 1")
expect_equal("counts with blanks exit code" "${rc}" "0")
expect_stop("Ngày kết thúc 17/02/2026: Không quay (Tết), vui lòng chọn lại!"
    backtest --dir "${WORK}/db" --from 2026-02-01 --to 2026-02-17)
cli(backtest --dir "${WORK}/db" --from 2024-03-01)
expect_equal("a missing required option exits 1" "${rc}" "1")
cli(stats --dir "${WORK}/db" --date 2024-03-06 --no-such-option)
expect_equal("an unknown option exits 1" "${rc}" "1")
cli(stats --help)
expect_equal("--help exits 0" "${rc}" "0")

expect_stop("Chưa có dữ liệu RODA để thống kê!" stats --dir "${WORK}/empty" --date 2024-03-06)
expect_stop("--days 0: Số ngày thống kê phải > 0!" stats --dir "${WORK}/db" --date 2024-03-06 --days 0)
expect_stop("Không tìm thấy ngày dữ liệu phù hợp!" stats --dir "${WORK}/db" --date 2024-03-01)
expect_stop("Vị trí 1-5 không hợp lệ (1-107)" stats --dir "${WORK}/db" --date 2024-03-06 --positions "7,1-5")

cli(sets --head 59 --json)
string(JSON lay GET "${out}" DanLay)
string(JSON loai GET "${out}" DanLoai)
expect_equal("DanLay" "${lay}" "Dàn Lấy (20 Số): 50,51,52,53,54,55,56,57,58,59,90,91,92,93,94,95,96,97,98,99")
string(FIND "${loai}" "Dàn Loại (80 Số): 00,01," at)
expect_equal("DanLoai start" "${at}" "0")
cli(sets --memo "Chạm:" --json)
string(JSON lay GET "${out}" DanLay)
expect_equal("label on the memo's last line" "${lay}" "Dàn Lấy (0 Số): ")
cli(sets --memo "Chạm:
7" --json)
string(JSON lay GET "${out}" DanLay)
expect_equal("memo with a line break" "${lay}" "Dàn Lấy (19 Số): 07,17,27,37,47,57,67,70,71,72,73,74,75,76,77,78,79,87,97")

cli(backtest --dir "${WORK}/db" --from 2024-03-01 --to 2024-03-06 --mode lay --order Giảm --counts 0,0,0,1
    --json --csv "${WORK}/rows.csv")
expect_equal("backtest exit code" "${rc}" "0")
string(JSON count LENGTH "${out}" rows)
string(JSON firstDay GET "${out}" rows 0 Ngay)
string(JSON firstStt GET "${out}" rows 0 STT)
string(JSON firstRoda GET "${out}" rows 3 RODA)
string(JSON lastTotal GET "${out}" rows 5 TongCong)
string(JSON summary GET "${out}" summary)
expect_equal("backtest rows" "${count}" "6")
expect_equal("newest day first" "${firstDay},${firstStt}" "2024-03-06,1")
expect_equal("result text keeps its leading zero" "${firstRoda}" "03")
string(REGEX MATCH "^Win: [0-9]/6 - Tổng Cộng: [+-][0-9,]+$" matched "${summary}")
if(NOT matched)
    fail("backtest summary: ${summary}")
endif()
string(REGEX MATCH "[+-][0-9,]+$" signed "${summary}")
string(REPLACE "," "" signed "${signed}")
string(REPLACE "+" "" signed "${signed}")
expect_equal("summary total is the last running total" "${signed}" "${lastTotal}")
# One touch digit taken is 19 numbers a day: 0.19 expected wins a day under a fair draw.
string(JSON chanceWins GET "${out}" chance wins)
string(FIND "${out}" "\"chance\":{\"expected_wins\":1.14," at)
if(at EQUAL -1)
    fail("chance expected wins not 1.14: ${out}")
endif()
string(REGEX MATCH "^Win: ([0-9])" matched "${summary}")
expect_equal("chance wins are the summary's" "${chanceWins}" "${CMAKE_MATCH_1}")
file(READ "${WORK}/rows.csv" bom LIMIT 3 HEX)
expect_equal("CSV byte-order mark" "${bom}" "efbbbf")
file(STRINGS "${WORK}/rows.csv" csvLines)
list(LENGTH csvLines csvCount)
expect_equal("CSV lines" "${csvCount}" "7")

expect_stop("Ngày kết thúc chưa có RODA, vui lòng chọn lại!"
    backtest --dir "${WORK}/db" --from 2024-03-01 --to 2024-03-07)
expect_stop("Vị trí x không hợp lệ (1-107)"
    backtest --dir "${WORK}/db" --from 2024-03-01 --to 2024-03-06 --positions "4,x")
cli(backtest --dir "${WORK}/db" --from 2024-03-01 --to 2024-03-06 --mode both)
expect_equal("unknown mode exit code" "${rc}" "1")

# The search: six tested days, the oldest four rank the rules, the newest two score them.
cli(search --dir "${WORK}/db" --from 2024-03-01 --to 2024-03-06 --days 2 --top 3 --json)
expect_equal("search exit code" "${rc}" "0")
string(JSON olderFrom GET "${out}" older from)
string(JSON olderTo GET "${out}" older to)
string(JSON newerFrom GET "${out}" newer from)
string(JSON newerTo GET "${out}" newer to)
string(JSON ruleCount LENGTH "${out}" rules)
string(JSON countsLength LENGTH "${out}" rules 0 counts)
string(JSON newerTested GET "${out}" rules 0 newer tested)
string(JSON days GET "${out}" rules 0 days)
string(JSON newerP GET "${out}" rules 0 newer p)
expect_equal("search parts" "${olderFrom},${olderTo},${newerFrom},${newerTo}"
    "2024-03-01,2024-03-04,2024-03-05,2024-03-06")
expect_equal("search rules listed" "${ruleCount},${countsLength},${newerTested},${days}" "3,4,2,2")
if(newerP STREQUAL "")
    fail("search: no p for the newer part: ${out}")
endif()
expect_stop("Tỷ lệ chia 1.5 không hợp lệ (lớn hơn 0 và nhỏ hơn 1)"
    search --dir "${WORK}/db" --from 2024-03-01 --to 2024-03-06 --split 1.5)
expect_stop("Tỷ lệ chia 0.05 để phần cũ không có ngày nào (6 ngày test)"
    search --dir "${WORK}/db" --from 2024-03-01 --to 2024-03-06 --split 0.05)
expect_stop("--days: Số ngày TK \"x\" không hợp lệ (số nguyên 1-100000)"
    search --dir "${WORK}/db" --from 2024-03-01 --to 2024-03-06 --days 7,x)
expect_stop("Khoảng ngày trống: từ 06/03/2024 đến 01/03/2024"
    search --dir "${WORK}/db" --from 2024-03-06 --to 2024-03-01)

# gan and result on the worked example: the base day of 2024-03-06 is 2024-03-05, whose prizes all end 55 but the
# special prize (55540).
cli(gan --dir "${WORK}/db" --date 2024-03-06 --days 4 --json)
expect_equal("gan exit code" "${rc}" "0")
string(JSON ganBase GET "${out}" base)
string(JSON ganRows LENGTH "${out}" loto)
string(JSON ganSpecialRows LENGTH "${out}" special)
string(JSON gan55 GET "${out}" loto 55 number)
string(JSON seen55 GET "${out}" loto 55 seen)
string(JSON gan55Gan GET "${out}" loto 55 gan)
string(JSON special40 GET "${out}" special 40 seen)
expect_equal("gan base" "${ganBase}" "2024-03-05")
expect_equal("gan loto rows" "${ganRows}" "100")
expect_equal("gan special rows" "${ganSpecialRows}" "100")
expect_equal("gan number 55" "${gan55}" "55")
expect_equal("gan 55 seen" "${seen55}" "26")
expect_equal("gan 55 gan" "${gan55Gan}" "0")
expect_equal("gan special 40 seen" "${special40}" "1")
expect_stop("--days 0: Số ngày thống kê phải > 0!" gan --dir "${WORK}/db" --date 2024-03-06 --days 0)

cli(result --dir "${WORK}/db" --date 2024-03-05)
expect_equal("result exit code" "${rc}" "0")
string(FIND "${out}" "Kết quả ngày 05/03/2024 (T3)\nĐB  55540\n" resultAt)
expect_equal("result title and special prize" "${resultAt}" "0")
expect_stop("Không có kết quả ngày 07/03/2024 trong RODA" result --dir "${WORK}/db" --date 2024-03-07)
cli(result --dir "${WORK}/db" --date 2024-03-05 --json)
string(JSON byDau4 GET "${out}" loto_by_dau 4)
string(JSON byDau5 LENGTH "${out}" loto_by_dau 5)
expect_equal("result lô-tô by đầu 4" "${byDau4}" [=[[ "40" ]]=])
expect_equal("result lô-tô by đầu 5: 55 on 26 prizes" "${byDau5}" "26")

# Dò số: the day's numbers of a set, its nháy, and what it paid as lô and as đề.
cli(do-so --dir "${WORK}/db" --date 2024-03-06 --set "61 00 12" --payout 80 --json)
expect_equal("do-so exit code" "${rc}" "0")
string(JSON doSoNhay GET "${out}" nhay)
string(JSON doSoDe GET "${out}" de_in_set)
string(JSON doSoLo GET "${out}" lo gain)
string(JSON doSoDeGain GET "${out}" de_bet gain)
expect_equal("do-so 61 once, 00 on 26 prizes" "${doSoNhay}/${doSoDe}/${doSoLo}/${doSoDeGain}" "27/ON/2091/77")
expect_stop("Không có kết quả ngày 07/03/2024 trong RODA" do-so --dir "${WORK}/db" --date 2024-03-07 --set 12)

# Tạo dàn: filters combined by "and" by default, by "or" when asked, numbers taken out; a bad value is named.
cli(dan --dau 1 --chan-le ll --json)
expect_equal("dan exit code" "${rc}" "0")
expect_equal("dan đầu 1 and lẻ-lẻ" "${out}" [=[{"count":5,"numbers":["11","13","15","17","19"]}]=])
cli(dan --kep bang --bo 12 --or --bo-ra "00,67")
expect_equal("dan kép or bộ" "${out}" "Dàn 12 số: 11,12,17,22,33,44,55,62,66,77,88,99")
expect_stop("--kep: Kép: \"doi\" không hợp lệ (cần bang, lech hoặc am)" dan --kep doi)
expect_stop("--and and --or: give one of them" dan --dau 1 --and --or)

# Another bet and strategy: lô at 23 a điểm and 80 a nháy on a fixed set; lô rơi on the đề.
cli(backtest --dir "${WORK}/db" --from 2024-03-05 --to 2024-03-06 --bet lo --strategy set --set "55 61" --json)
expect_equal("lô replay exit code" "${rc}" "0")
string(JSON newestGain GET "${out}" rows 0 gain)
string(JSON olderGain GET "${out}" rows 1 gain)
string(JSON olderWins GET "${out}" rows 1 wins)
string(JSON olderTotal GET "${out}" rows 1 TongCong)
string(JSON numbers GET "${out}" rows 0 numbers)
expect_equal("lô: 61 once on 06/03" "${newestGain}" "34")
expect_equal("lô: 55 on 26 prizes on 05/03" "${olderWins}/${olderGain}/${olderTotal}" "26/2034/2068")
expect_equal("lô numbers played" "${numbers}" [=[[ "55", "61" ]]=])
cli(backtest --dir "${WORK}/db" --from 2024-03-06 --to 2024-03-06 --bet de --strategy roi --json)
string(JSON roiNumbers GET "${out}" rows 0 numbers)
string(JSON roiGain GET "${out}" rows 0 gain)
expect_equal("lô rơi: the day before's numbers" "${roiNumbers}/${roiGain}" [=[[ "40", "55" ]/-2]=])
expect_stop("--strategy gan needs --top M (how many of the longest gaps are played)" backtest --dir "${WORK}/db"
    --from 2024-03-05 --to 2024-03-06 --bet lo --strategy gan)
expect_stop("Lô gan cho ra số hai chữ số, không chơi được 3 càng: chọn dàn cố định hoặc file số" backtest
    --dir "${WORK}/db" --from 2024-03-05 --to 2024-03-06 --bet 3cang --strategy gan --top 3)

# Tạo dàn: filters combined by "and" by default, by "or" when asked, numbers taken out; a bad value is named.
cli(dan --dau 1 --chan-le ll --json)
expect_equal("dan exit code" "${rc}" "0")
expect_equal("dan đầu 1 and lẻ-lẻ" "${out}" [=[{"count":5,"numbers":["11","13","15","17","19"]}]=])
cli(dan --kep bang --bo 12 --or --bo-ra "00,67")
expect_equal("dan kép or bộ" "${out}" "Dàn 12 số: 11,12,17,22,33,44,55,62,66,77,88,99")
expect_stop("--kep: Kép: \"doi\" không hợp lệ (cần bang, lech hoặc am)" dan --kep doi)
expect_stop("--and and --or: give one of them" dan --dau 1 --and --or)

file(REMOVE_RECURSE "${WORK}")
