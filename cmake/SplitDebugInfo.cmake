# Run when installing (src/CMakeLists.txt): the debug information of each file of QV_SPLIT_FILES
# in QV_SPLIT_FOLDER moves into <file>.debug beside it, and the file keeps a link to it (with its
# checksum), through which gdb and a crash report's symbolizer find it. The program then maps and
# reads a fraction of the bytes at every start. A file without debug information (a Release build)
# is left as it is.
foreach(name IN LISTS QV_SPLIT_FILES)
    set(file "${QV_SPLIT_FOLDER}/${name}")
    execute_process(COMMAND "${QV_READELF}" -S --wide "${file}" OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
    if(failed OR NOT sections MATCHES "\\.debug_info")
        continue()
    endif()
    execute_process(COMMAND "${QV_OBJCOPY}" --only-keep-debug "${name}" "${name}.debug"
        WORKING_DIRECTORY "${QV_SPLIT_FOLDER}" COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD "${file}.debug" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    execute_process(COMMAND "${QV_OBJCOPY}" --strip-debug --strip-unneeded "--add-gnu-debuglink=${name}.debug" "${name}"
        WORKING_DIRECTORY "${QV_SPLIT_FOLDER}" COMMAND_ERROR_IS_FATAL ANY)
    message(STATUS "Installing: ${file}.debug (the debug information of ${name})")
endforeach()
