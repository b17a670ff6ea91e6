# A version resource for a Windows executable: the file's properties show the program and its
# version, and the installer reads nothing else to know what it installs.
function(tarsel_windows_version target description)
    if(NOT WIN32)
        return()
    endif()
    set(TARSEL_RC_NAME ${target})
    set(TARSEL_RC_DESCRIPTION "${description}")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/windows/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()
