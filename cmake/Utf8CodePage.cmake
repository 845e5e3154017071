# morvanel_utf8_code_page(target): on Windows the program gets an application manifest that makes UTF-8 its
# code page, so that the narrow strings of the C runtime and of the libraries it uses carry Vietnamese letters.
function(morvanel_utf8_code_page target)
    if(NOT WIN32)
        return()
    endif()
    set(MORVANEL_UTF8_MANIFEST "${PROJECT_SOURCE_DIR}/cmake/Utf8CodePage.manifest")
    if(MSVC)
        # MSVC's linker merges a .manifest source into the manifest it embeds.
        target_sources(${target} PRIVATE "${MORVANEL_UTF8_MANIFEST}")
    else()
        configure_file("${PROJECT_SOURCE_DIR}/cmake/Utf8CodePage.rc.in" "${CMAKE_BINARY_DIR}/Utf8CodePage.rc" @ONLY)
        target_sources(${target} PRIVATE "${CMAKE_BINARY_DIR}/Utf8CodePage.rc")
    endif()
endfunction()
