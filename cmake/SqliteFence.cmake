# Only the store (data/) and the updater (update/) see SQLite. The engine, the windows and the programs are built
# with a folder first on their include path that holds, for every SQLiteCpp header and for sqlite3.h, a header
# that stops the compile: SQLite's headers lie in a system folder that every target would otherwise reach.
set(MORVANEL_SQLITE_FENCE_DIR ${CMAKE_BINARY_DIR}/sqlite-fence)
set(MORVANEL_SQLITE_FENCE_MESSAGE "only the store (data/) and the updater (update/) see SQLite")
get_target_property(_sqlitecpp_includes SQLiteCpp INTERFACE_INCLUDE_DIRECTORIES)
set(_fence_headers sqlite3.h)
foreach(_dir IN LISTS _sqlitecpp_includes)
    file(GLOB _found RELATIVE ${_dir} ${_dir}/SQLiteCpp/*.h)
    list(APPEND _fence_headers ${_found})
endforeach()
# The headers Debian ships today, should the package's include folder be the implicit one and not listed.
list(APPEND _fence_headers SQLiteCpp/SQLiteCpp.h SQLiteCpp/Database.h SQLiteCpp/Statement.h SQLiteCpp/Column.h
    SQLiteCpp/Transaction.h SQLiteCpp/Exception.h SQLiteCpp/Savepoint.h SQLiteCpp/Backup.h)
list(REMOVE_DUPLICATES _fence_headers)
foreach(_header IN LISTS _fence_headers)
    file(CONFIGURE OUTPUT ${MORVANEL_SQLITE_FENCE_DIR}/${_header}
        CONTENT "#error \"${MORVANEL_SQLITE_FENCE_MESSAGE}\"\n")
endforeach()

function(morvanel_fence_sqlite target)
    target_include_directories(${target} BEFORE PRIVATE ${MORVANEL_SQLITE_FENCE_DIR})
endfunction()
