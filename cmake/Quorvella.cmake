# Qt's moc step of a target reruns when a file it already scanned changes, but not when a glob
# brings in a new header: a class added with Q_OBJECT would then fail to link in a build folder
# built before. So when a configure run finds the target's file list changed, it removes the moc
# step's stamp, and the next build scans the target again.
function(qv_rescan_moc_on_new_files target)
    get_target_property(files ${target} SOURCES)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
    set(old "")
    if(EXISTS ${list_file})
        file(READ ${list_file} old)
    endif()
    if(NOT old STREQUAL "${files}")
        file(WRITE ${list_file} "${files}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# Each subsystem is one static library built from every .cpp below its folder, so adding a
# source file needs no edit here. A folder can also be shared out between libraries:
#   TOP_LEVEL_FILES        the files directly in the folder,
#   SUBFOLDERS a b         everything below the named subfolders,
#   OTHER_SUBFOLDERS       everything below the subfolders not named in SUBFOLDERS,
# so a new subfolder lands in the library that takes the other subfolders.
function(qv_library target dir)
    cmake_parse_arguments(ARG "TOP_LEVEL_FILES;OTHER_SUBFOLDERS" "" "SUBFOLDERS;DEPS" ${ARGN})
    set(base ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    file(GLOB_RECURSE all CONFIGURE_DEPENDS ${base}/*.cpp ${base}/*.h)
    set(whole TRUE)
    if(ARG_TOP_LEVEL_FILES OR ARG_OTHER_SUBFOLDERS OR ARG_SUBFOLDERS)
        set(whole FALSE)
    endif()
    set(sources)
    foreach(file IN LISTS all)
        file(RELATIVE_PATH rel ${base} ${file})
        string(FIND "${rel}" "/" slash)
        if(whole)
            list(APPEND sources ${file})
        elseif(slash EQUAL -1)
            if(ARG_TOP_LEVEL_FILES)
                list(APPEND sources ${file})
            endif()
        else()
            string(SUBSTRING "${rel}" 0 ${slash} sub)
            if(sub IN_LIST ARG_SUBFOLDERS)
                if(NOT ARG_OTHER_SUBFOLDERS)
                    list(APPEND sources ${file})
                endif()
            elseif(ARG_OTHER_SUBFOLDERS)
                list(APPEND sources ${file})
            endif()
        endif()
    endforeach()
    if(NOT sources)
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        # Written only when it differs, so a new configure run rebuilds nothing.
        file(CONFIGURE OUTPUT ${stub} CONTENT "// ${dir} has no sources yet\n")
        set(sources ${stub})
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    qv_rescan_moc_on_new_files(${target})
endfunction()

# The program finds its parts beside itself and nowhere else: the .xls reader, the site library and
# resources/, in the build folder as where it is installed, so that no path of the build or the
# checkout is compiled into what ships. A folder of the build holding other programs that link the
# program's libraries (tests, benchmarks, checks) gets links to those parts beside them.
function(qv_parts_beside folder)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/resources ${folder}/resources SYMBOLIC)
    if(NOT folder STREQUAL PROJECT_BINARY_DIR)
        foreach(part quorvella-xls libquorvella-site.so)
            file(CREATE_LINK ${PROJECT_BINARY_DIR}/${part} ${folder}/${part} SYMBOLIC)
        endforeach()
    endif()
endfunction()

# How many tests that start LibreOffice may run at once, whatever the run's parallel jobs.
set(QV_OFFICE_SLOTS 3 CACHE STRING "LibreOffice tests run at once at most")

# One test program per subsystem folder under tests/, each test a CTest case of its own.
function(qv_tests name dir)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE qv_test_support ${ARG_DEPS})
    # unit_tests builds every test program and nothing else (the sanitizer build needs no more).
    if(NOT TARGET unit_tests)
        add_custom_target(unit_tests)
    endif()
    add_dependencies(unit_tests ${name})
    qv_rescan_moc_on_new_files(${name})
    # Every test case is a CTest test of its own, so they run in parallel. A test that starts
    # LibreOffice itself says so in its name ("LibreOffice") and carries the label "office", so a
    # quick run can leave those out (ctest -LE office); one that prints through a CUPS scheduler of
    # its own says "Cups" and carries "cups" besides. Each of those counts as several of the run's
    # parallel jobs (PROCESSORS): LibreOffice starts slowly on a loaded machine, and a run with as
    # many jobs as cores would otherwise start one per core and pass their time limits. The lists
    # are written once, when the program is linked: written before each ctest run instead, two runs
    # on one build folder would rewrite them at the same time and read each other's half-written
    # files.
    gtest_discover_tests(${name}
        DISCOVERY_MODE POST_BUILD
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "-*LibreOffice*:*Cups*"
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    gtest_discover_tests(${name}
        DISCOVERY_MODE POST_BUILD
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "*LibreOffice*-*Cups*"
        TEST_LIST ${name}_office_tests
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS office PROCESSORS 2)
    gtest_discover_tests(${name}
        DISCOVERY_MODE POST_BUILD
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "*Cups*"
        TEST_LIST ${name}_cups_tests
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 PROCESSORS 2)
    # Two labels do not pass through the discovery's properties (it flattens the list): they are set
    # once the discovered tests are known, by a file CTest reads after the discovery's own.
    #
    # The same file hands each LibreOffice test one of QV_OFFICE_SLOTS locks in turn, across all the
    # programs (CTest reads every program's file into one scope): however many jobs a run is given,
    # no more LibreOffice starts than that run at once. Started all together, each of them first
    # makes its fresh profile and starts again, and on a busy machine many passed their time limits.
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_cups_labels.cmake)
    file(CONFIGURE OUTPUT ${labels_file} @ONLY
        CONTENT [=[
if(@name@_cups_tests)
    set_tests_properties(${@name@_cups_tests} PROPERTIES LABELS "office;cups")
endif()
if(NOT DEFINED qv_office_slot)
    set(qv_office_slot 0)
endif()
foreach(test IN LISTS @name@_office_tests @name@_cups_tests)
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK quorvella_office_${qv_office_slot})
    math(EXPR qv_office_slot "(${qv_office_slot} + 1) % @QV_OFFICE_SLOTS@")
endforeach()
]=])
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()

# The libraries among `candidates` that `target` links, directly or through another one.
function(qv_linked_libraries target candidates result)
    set(found)
    set(pending ${target})
    while(pending)
        list(POP_FRONT pending current)
        get_target_property(links ${current} LINK_LIBRARIES)
        foreach(link IN LISTS links)
            if(link IN_LIST candidates AND NOT link IN_LIST found)
                list(APPEND found ${link})
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
    set(${result} ${found} PARENT_SCOPE)
endfunction()

# Writes `text` to `file` only when it differs, so a new configure run checks nothing again.
function(qv_write_when_changed file text)
    set(old "")
    if(EXISTS ${file})
        file(READ ${file} old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE ${file} "${text}")
    endif()
endfunction()

# A file under src/ may include the headers of its own library and of the libraries that library
# links, nothing else: a subsystem that reached sideways into another's headers (waybill into
# warehouse, the Qt-only platform part into the database) would compile today and break the
# layering the link graph promises. The rules are written from the link graph itself, so they
# follow every change of it, and the build checks every source against them
# (scripts/check-includes) whenever a source changes. A library may include the headers of a
# program or library it depends on without linking it (add_dependencies: the .xls reader program
# the workbook reader starts, the preview library the program loads by name): they hold the
# protocol both sides speak.
#
# Inside a library, FLOORS orders a folder's subfolders from the bottom up, each entry one string
# "DIR FLOOR..." ("." for the files directly in DIR): a file never includes a header of a floor
# above its own, so logic never reaches into the windows above it. ACYCLIC names folders whose
# files include no circle ("." for all of src/): a header and its source, as one unit, never
# include themselves back.
function(qv_include_check)
    cmake_parse_arguments(ARG "" "" "LIBRARIES;FLOORS;ACYCLIC" ${ARGN})
    set(rules ${CMAKE_CURRENT_BINARY_DIR}/include-rules.txt)
    set(src ${PROJECT_SOURCE_DIR}/src)
    set(text "")
    foreach(floors IN LISTS ARG_FLOORS)
        string(APPEND text "floors ${floors}\n")
    endforeach()
    foreach(folder IN LISTS ARG_ACYCLIC)
        string(APPEND text "acyclic ${folder}\n")
    endforeach()
    set(checked)
    foreach(target IN LISTS ARG_LIBRARIES)
        qv_linked_libraries(${target} "${ARG_LIBRARIES}" linked)
        get_target_property(started ${target} MANUALLY_ADDED_DEPENDENCIES)
        foreach(program IN LISTS started)
            if(program IN_LIST ARG_LIBRARIES AND NOT program IN_LIST linked)
                list(APPEND linked ${program})
            endif()
        endforeach()
        list(JOIN linked " " linked)
        string(APPEND text "library ${target} ${linked}\n")
        get_target_property(sources ${target} SOURCES)
        get_target_property(dir ${target} SOURCE_DIR)
        foreach(file IN LISTS sources)
            cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${dir} NORMALIZE)
            cmake_path(IS_PREFIX src ${file} NORMALIZE under_src)
            if(under_src)
                file(RELATIVE_PATH rel ${src} ${file})
                string(APPEND text "file ${target} ${rel}\n")
                list(APPEND checked ${file})
            endif()
        endforeach()
    endforeach()
    qv_write_when_changed(${rules} "${text}")
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/include-check.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check-includes ${src} ${rules}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${PROJECT_SOURCE_DIR}/scripts/check-includes ${rules} ${checked}
        COMMENT "Checking that every library includes only the headers of the libraries it links"
        VERBATIM)
    add_custom_target(include_check ALL DEPENDS ${stamp})
endfunction()

# The tests mirror the sources, and the include rule holds for them too: each folder under tests/
# tests a library (TESTS, each entry one string "FOLDER LIBRARY...", the libraries after the first
# being programs or libraries its tests start or load), and its files include the headers of what
# that library links, nothing above or beside it; a test that needs more tests the whole program,
# in the folder that does. The rules are the sources' (qv_include_check, which must have run) and
# these lines; the build checks every test source against them whenever one changes.
function(qv_test_include_check)
    cmake_parse_arguments(ARG "" "" "TESTS" ${ARGN})
    file(READ ${PROJECT_BINARY_DIR}/src/include-rules.txt text)
    foreach(entry IN LISTS ARG_TESTS)
        string(APPEND text "tests ${entry}\n")
    endforeach()
    set(rules ${CMAKE_CURRENT_BINARY_DIR}/test-include-rules.txt)
    qv_write_when_changed(${rules} "${text}")
    file(GLOB_RECURSE checked CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/test-include-check.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check-includes --tests ${CMAKE_CURRENT_SOURCE_DIR}
            ${PROJECT_SOURCE_DIR}/src ${rules}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${PROJECT_SOURCE_DIR}/scripts/check-includes ${rules} ${checked}
        COMMENT "Checking that every test folder includes only the headers of what the library it tests links"
        VERBATIM)
    add_custom_target(test_include_check ALL DEPENDS ${stamp})
endfunction()
